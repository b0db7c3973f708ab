// The analytics cards, each a Card with a head of title and subtitle.
import { useState, type ReactNode } from "react";
import { useNavigate } from "react-router-dom";
import { BarChart, ChartLegend, HorizontalBars, LineChart, type ChartSeries } from "../charts";
import { formatMoney, signedMoney } from "../domain/money";
import { faultLabels, type AnalyticsRange } from "../domain/vocabulary";
import type { ModuleSet } from "../data/shop";
import { cx } from "../ui/FormKit";
import { dayAndMonth, TrendBadge } from "../home";
import { periodLabel, type AgeBucket, type AnalyticsReport } from "./analyticsData";
import { busiestCell, maxCount, shownHours, twoDigits } from "./heatGrid";
import { ageBucketLabels, analyticsTexts as t, rangeTexts } from "./texts";

export function CardHead({ title, sub }: { title: ReactNode; sub?: ReactNode }) {
  return (
    <header className="an-card-head">
      <h3 className="an-card-title">{title}</h3>
      {sub && <span className="an-card-sub">{sub}</span>}
    </header>
  );
}

function AnCard({
  title,
  sub,
  wide,
  children,
  name,
}: {
  title: ReactNode;
  sub?: ReactNode;
  wide?: boolean;
  children?: ReactNode;
  name: string;
}) {
  return (
    <section className={cx("ui-card an-card", wide && "an-wide")} data-card={name}>
      <CardHead title={title} sub={sub} />
      {children}
    </section>
  );
}

const bucketColor = (bucket: AgeBucket) => (bucket === "90+" ? "var(--danger)" : "var(--chart-device)");

export function ProfitCard({ report }: { report: AnalyticsReport }) {
  const range = report.range;
  const yearly = range === "12m";
  return (
    <AnCard name="profit" title={t.netProfit} sub={rangeTexts[range].line} wide>
      <div className={cx("an-big", report.total.net < 0 && "an-loss")}>{formatMoney(report.total.net)}</div>
      <TrendBadge current={report.total.net} previous={report.previousNet} comparison={rangeTexts[range].comparison} />
      <LineChart
        values={report.line.map((p) => p.net)}
        labels={report.line.map((p) => (yearly ? periodLabel(range, p.start) : dayAndMonth(p.start)))}
        lastLabel={yearly ? t.thisMonth + t.ongoing : t.today}
        dashLast={yearly}
        format={formatMoney}
        height={180}
        label={t.netProfit}
      />
    </AnCard>
  );
}

export function SourcesCard({ report, modules }: { report: AnalyticsReport; modules: ModuleSet }) {
  const [selected, setSelected] = useState<number | null>(null);
  const range = report.range;
  const series: ChartSeries[] = [
    { key: "device", label: t.device, color: "var(--chart-device)" },
    { key: "product", label: t.product, color: "var(--chart-product)" },
    { key: "repair", label: t.repair, color: "var(--chart-repair)" },
  ];
  const chosen = selected !== null ? report.buckets[selected] : undefined;
  const figures = chosen ?? report.total;
  return (
    <AnCard
      name="sources"
      title={t.sources}
      sub={chosen ? periodLabel(range, chosen.start) : rangeTexts[range].bars}
      wide
    >
      <div className="an-sources">
        <div className="an-sources-chart">
          <BarChart
            bars={report.buckets}
            series={series}
            labels={report.buckets.map((b) => (range === "12m" ? periodLabel(range, b.start) : dayAndMonth(b.start)))}
            selected={selected}
            onSelect={setSelected}
            title={(i) => periodLabel(range, report.buckets[i]?.start ?? "")}
            format={formatMoney}
          />
          <ChartLegend series={series} />
        </div>
        <div className="an-sources-table">
          {modules.devices && <Row k={t.device} v={formatMoney(figures.device)} />}
          {modules.products && <Row k={t.product} v={formatMoney(figures.product)} />}
          {modules.repairs && <Row k={t.repair} v={formatMoney(figures.repair)} />}
          <Row k={t.otherIncome} v={signedMoney(figures.income)} />
          <Row k={t.expense} v={signedMoney(-figures.expense)} />
          <hr className="an-rule" />
          <Row k={t.netProfit} v={formatMoney(figures.net)} strong danger={figures.net < 0} />
        </div>
      </div>
    </AnCard>
  );
}

function Row({ k, v, strong, danger }: { k: string; v: string; strong?: boolean; danger?: boolean }) {
  return (
    <div className={cx("ui-kv", strong && "ui-kv-strong", danger && "ui-text-danger")}>
      <span className="ui-kv-key">{k}</span>
      <span className="ui-kv-value">{v}</span>
    </div>
  );
}

function Figure({ label, value, sub }: { label: string; value: ReactNode; sub?: ReactNode }) {
  return (
    <div className="an-figure">
      <span className="an-figure-label">{label}</span>
      <span className="an-figure-value">{value}</span>
      {sub && <span className="an-figure-sub">{sub}</span>}
    </div>
  );
}

const numberFormat = new Intl.NumberFormat("tr-TR", { maximumFractionDigits: 1 });

export function RepairsCard({ repairs }: { repairs: AnalyticsReport["repairs"] }) {
  const { onTime } = repairs;
  const faults = repairs.faults.slice(0, 6);
  return (
    <AnCard name="repairs" title={t.repairs}>
      <div className="an-figures">
        <Figure label={t.received} value={repairs.received} />
        <Figure label={t.delivered} value={repairs.delivered} />
        <Figure
          label={t.avgDuration}
          value={repairs.avgDays === null ? "—" : t.days(numberFormat.format(repairs.avgDays))}
        />
        <Figure
          label={t.onTime}
          value={onTime.promised > 0 ? `%${Math.round((onTime.kept / onTime.promised) * 100)}` : "—"}
          sub={onTime.promised > 0 ? t.promisedKept(onTime.promised, onTime.kept) : undefined}
        />
      </div>
      {faults.length > 0 && (
        <>
          <h4 className="an-subhead">{t.faults}</h4>
          <HorizontalBars
            rows={faults.map((f) => ({
              key: f.code,
              label: (faultLabels as Record<string, string>)[f.code] ?? f.code,
              caption: String(f.count),
              value: f.count,
              color: "var(--chart-repair)",
            }))}
          />
        </>
      )}
      {faults.length === 0 && repairs.received === 0 && <p className="muted">{t.noRepairs}</p>}
    </AnCard>
  );
}

export function TradeCard({ trade }: { trade: AnalyticsReport["trade"] }) {
  return (
    <AnCard name="trade" title={t.trade}>
      <div className="an-figures">
        <Figure label={t.sold} value={formatMoney(trade.sold.revenue)} sub={t.units(trade.sold.count)} />
        <Figure label={t.bought} value={formatMoney(trade.bought.amount)} sub={t.units(trade.bought.count)} />
        <Figure
          label={t.sellTime}
          value={trade.avgDaysToSell === null ? "—" : t.days(numberFormat.format(trade.avgDaysToSell))}
          sub={t.sellTimeSub}
        />
      </div>
      {trade.topModels.length > 0 ? (
        <>
          <h4 className="an-subhead">{t.topModels}</h4>
          <HorizontalBars
            rows={trade.topModels.map((m) => ({
              key: m.name,
              label: m.name,
              caption: t.modelCaption(m.count, formatMoney(m.profit)),
              value: m.count,
              color: "var(--chart-device)",
            }))}
          />
        </>
      ) : (
        <p className="muted">{t.noSales}</p>
      )}
    </AnCard>
  );
}

export function ReceivablesCard({ receivables }: { receivables: AnalyticsReport["receivables"] }) {
  const navigate = useNavigate();
  return (
    <AnCard name="receivables" title={t.receivables} sub={t.receivablesSub}>
      {receivables.total !== 0 ? (
        <>
          <div className="an-medium">{formatMoney(receivables.total)}</div>
          <HorizontalBars
            rows={receivables.buckets.map((b) => ({
              key: b.bucket,
              label: ageBucketLabels[b.bucket],
              caption: formatMoney(b.amount),
              value: b.amount,
              color: bucketColor(b.bucket),
            }))}
          />
          <h4 className="an-subhead">{t.topDebtors}</h4>
          <div className="an-debtors">
            {receivables.top.map((d) => (
              <button
                key={d.contactId}
                type="button"
                className="an-debtor"
                onClick={() => navigate(`/contacts/${d.contactId}`)}
              >
                <span className="an-debtor-text">
                  <span className="an-debtor-name">{d.name}</span>
                  <span className={cx("an-debtor-sub", d.days >= 90 && "an-loss")}>
                    {d.days < 1 ? t.todaysDebt : t.waitingDebt(d.days)}
                  </span>
                </span>
                <span className="an-debtor-balance">{formatMoney(d.balance)}</span>
              </button>
            ))}
          </div>
        </>
      ) : (
        <p className="muted">{t.noDebts}</p>
      )}
    </AnCard>
  );
}

export function HeatGrid({ grid }: { grid: number[][] }) {
  const [hover, setHover] = useState<{ day: number; hour: number } | null>(null);
  const max = maxCount(grid);
  const hours = shownHours(grid);
  const busiest = busiestCell(grid);
  const readout = hover
    ? t.cellReadout(t.dayNames[hover.day], twoDigits(hover.hour), grid[hover.day]?.[hover.hour] ?? 0)
    : busiest
      ? t.busiest(t.dayNames[busiest.day], twoDigits(busiest.hour))
      : "";
  const columns = `36px repeat(${hours.length}, minmax(0, 1fr))`;
  return (
    <AnCard name="heat" title={t.heat} sub={t.heatSub}>
      {max === 0 ? (
        <p className="muted">{t.noActivity}</p>
      ) : (
        <>
          <p className="an-readout" aria-live="polite">
            {readout}
          </p>
          <div className="an-heat" style={{ gridTemplateColumns: columns }} onPointerLeave={() => setHover(null)}>
            {t.dayShort.map((name, day) => (
              <HeatRow key={name} name={name}>
                {hours.map((hour) => {
                  const count = grid[day]?.[hour] ?? 0;
                  const on = hover?.day === day && hover.hour === hour;
                  return (
                    <span
                      key={hour}
                      className={cx("an-heat-cell", on && "an-heat-on")}
                      data-cell={`${day}-${hour}`}
                      style={
                        count > 0
                          ? { background: "var(--primary)", opacity: 0.18 + (0.82 * count) / max }
                          : { background: "var(--track)" }
                      }
                      onPointerEnter={() => setHover({ day, hour })}
                    />
                  );
                })}
              </HeatRow>
            ))}
            <span />
            {hours.map((hour) => (
              <span key={hour} className="an-heat-hour">
                {hour % 2 === 0 ? twoDigits(hour) : ""}
              </span>
            ))}
          </div>
        </>
      )}
    </AnCard>
  );
}

function HeatRow({ name, children }: { name: string; children: ReactNode }) {
  return (
    <>
      <span className="an-heat-day">{name}</span>
      {children}
    </>
  );
}

export function BranchesCard({ branches }: { branches: NonNullable<AnalyticsReport["branches"]> }) {
  return (
    <AnCard name="branches" title={t.branches} sub={t.branchesSub}>
      <HorizontalBars
        rows={branches.map((b) => ({
          key: b.id,
          label: b.name,
          caption: formatMoney(b.net),
          value: Math.abs(b.net),
          color: b.net < 0 ? "var(--danger)" : "var(--chart-device)",
        }))}
      />
    </AnCard>
  );
}

export function StockAgeCard({ stockAge }: { stockAge: AnalyticsReport["stockAge"] }) {
  const navigate = useNavigate();
  const stale = stockAge.find((b) => b.bucket === "90+");
  return (
    <AnCard name="stock-age" title={t.stockAge} sub={t.stockAgeSub}>
      <HorizontalBars
        rows={stockAge.map((b) => ({
          key: b.bucket,
          label: ageBucketLabels[b.bucket],
          caption: t.stockAgeCaption(b.count, formatMoney(b.cost)),
          value: b.cost,
          color: bucketColor(b.bucket),
          onClick: () => navigate("/stock/devices"),
        }))}
      />
      {stale && stale.count > 0 && (
        <p className="an-loss an-stale">{t.staleStock(stale.count, formatMoney(stale.cost))}</p>
      )}
    </AnCard>
  );
}

export type { AnalyticsRange };
