// The signed-in start screen: last 30 days' profit, today's trade, stock value and
// the repairs that are open, late or due today. The API computes every figure.
import type { ReactNode } from "react";
import { Link, useNavigate } from "react-router-dom";
import { LineChart } from "../charts";
import { formatMoney, signedMoney } from "../domain/money";
import { errorMessage } from "../data/errors";
import { useReadyShop, type ModuleSet } from "../data/shop";
import { cx } from "../ui/FormKit";
import { Card, KeyValue } from "../ui/pieces";
import { ErrorScreen, LoadingScreen } from "../ui/screens";
import { RepairRow } from "../repairs";
import { useDailyProfit, useSummary, type DailyProfit, type DueRepair, type HomeSummary } from "./homeData";
import { homeTexts } from "./texts";
import { dayAndMonth } from "./labels";
import { TrendBadge } from "./TrendBadge";
import "./home.css";

export function HomePage() {
  const { shopId, role, modules } = useReadyShop();
  const summary = useSummary(shopId);
  const daily = useDailyProfit(shopId, role !== "staff");

  if (summary.isError && !summary.data)
    return <ErrorScreen message={errorMessage(summary.error)} retry={() => void summary.refetch()} />;
  if (!summary.data) return <LoadingScreen />;
  const data = summary.data;
  return (
    <section className="home" data-screen="/">
      <h1 className="page-title">{homeTexts.title}</h1>
      {data.finances && data.trade && (
        <div className="home-finance-row">
          <FinanceTile finances={data.finances} daily={daily.data} modules={modules} />
          {modules.trade && (
            <div className="home-side">
              <div className="home-tiles">
                <HomeTile label={homeTexts.soldToday} value={formatMoney(data.trade.sold)} to="/deals/sale" />
                <HomeTile label={homeTexts.boughtToday} value={formatMoney(data.trade.bought)} to="/deals/purchase" />
              </div>
              <StockCard finances={data.finances} modules={modules} />
            </div>
          )}
        </div>
      )}
      {modules.repairs && (
        <>
          <div className="home-tiles home-repair-tiles">
            <HomeTile label={homeTexts.openRepairs} value={String(data.openRepairs)} to="/repairs" />
            <HomeTile
              label={homeTexts.overdue}
              value={String(data.overdue.count)}
              to="/repairs?due=overdue"
              alert={data.overdue.count > 0}
            />
            <HomeTile label={homeTexts.dueToday} value={String(data.today.count)} to="/repairs?due=today" />
          </div>
          <div className="home-due">
            <DueList kind="overdue" due={data.overdue} />
            <DueList kind="today" due={data.today} />
          </div>
        </>
      )}
    </section>
  );
}

export function HomeTile({
  label,
  value,
  to,
  alert,
}: {
  label: string;
  value: ReactNode;
  to: string;
  alert?: boolean;
}) {
  return (
    <Link to={to} className="home-tile">
      <span className="home-tile-label">{label}</span>
      <span className={cx("home-tile-value", alert && "home-alert")}>{value}</span>
    </Link>
  );
}

type Finances = NonNullable<HomeSummary["finances"]>;

export function FinanceTile({
  finances,
  daily,
  modules,
}: {
  finances: Finances;
  daily?: DailyProfit;
  modules: ModuleSet;
}) {
  const navigate = useNavigate();
  const points = daily?.daily ?? [];
  const parts = [
    modules.devices && { label: homeTexts.deviceProfit, value: finances.deviceProfit30 },
    modules.products && { label: homeTexts.productProfit, value: finances.productProfit30 },
    modules.repairs && { label: homeTexts.repairProfit, value: finances.repairProfit30 },
  ].filter(Boolean) as { label: string; value: number }[];
  return (
    <section className="home-hero" aria-label={homeTexts.net30}>
      <button
        type="button"
        className="home-hero-head"
        title={homeTexts.openAnalytics}
        onClick={() => navigate("/analytics")}
      >
        <span className="home-hero-title">{homeTexts.net30} ›</span>
        <span className={cx("home-hero-net", finances.netProfit30 < 0 && "home-hero-loss")}>
          {formatMoney(finances.netProfit30)}
        </span>
      </button>
      {daily && <TrendBadge current={finances.netProfit30} previous={daily.previousNet30} tone="hero" />}
      {daily && (
        <div className="home-sparkline">
          <LineChart
            values={points.map((p) => p.net)}
            labels={points.map((p) => dayAndMonth(p.day))}
            lastLabel={homeTexts.today}
            format={formatMoney}
            height={56}
            axis={false}
            color="var(--hero-profit)"
            tone="hero"
            label={homeTexts.net30}
          />
        </div>
      )}
      <div className="home-hero-parts">
        {parts.map((part) => (
          <div key={part.label} className="home-hero-part">
            <span className="home-hero-part-label">{part.label}</span>
            <span className="home-hero-part-value">{formatMoney(part.value)}</span>
          </div>
        ))}
        <Link className="home-hero-part home-hero-link" to="/money?kind=income">
          <span className="home-hero-part-label">{homeTexts.otherIncome} ›</span>
          <span className="home-hero-part-value">{signedMoney(finances.otherIncome30)}</span>
        </Link>
        <Link className="home-hero-part home-hero-link" to="/money?kind=expense">
          <span className="home-hero-part-label">{homeTexts.expenses} ›</span>
          <span className="home-hero-part-value">{signedMoney(-finances.expenses30)}</span>
        </Link>
      </div>
    </section>
  );
}

export function StockCard({ finances, modules }: { finances: Finances; modules: ModuleSet }) {
  const navigate = useNavigate();
  if (!modules.devices && !modules.products) return null;
  const open = () => navigate("/stock");
  const half = (title: string, count: string, cost: number, worth: number) => (
    <div className="home-stock-half">
      <span className="home-stock-title">{title}</span>
      <span className="home-stock-count">{count}</span>
      <KeyValue k={homeTexts.cost} value={formatMoney(cost)} />
      <KeyValue k={homeTexts.worth} value={formatMoney(worth)} />
    </div>
  );
  return (
    <Card title={homeTexts.stock} className="home-stock">
      <div
        className="home-stock-halves"
        role="link"
        tabIndex={0}
        onClick={open}
        onKeyDown={(event) => event.key === "Enter" && open()}
      >
        {modules.devices &&
          half(homeTexts.device, String(finances.stockCount), finances.stockCost, finances.stockWorth)}
        {modules.products &&
          half(
            homeTexts.product,
            homeTexts.units(finances.productUnits),
            finances.productStockCost,
            finances.productStockWorth,
          )}
      </div>
      {modules.devices && modules.products && (
        <div className="home-stock-totals">
          <KeyValue k={homeTexts.totalCost} value={formatMoney(finances.stockCost + finances.productStockCost)} />
          <KeyValue
            k={homeTexts.totalWorth}
            value={formatMoney(finances.stockWorth + finances.productStockWorth)}
            strong
          />
        </div>
      )}
    </Card>
  );
}

export function DueList({ kind, due }: { kind: "overdue" | "today"; due: { count: number; repairs: DueRepair[] } }) {
  const { branches, branch } = useReadyShop();
  // The branch is named only where the rows may come from several.
  const branchNameOf = (id: string) =>
    branches.length > 1 && !branch ? (branches.find((b) => b.id === id)?.name ?? null) : null;
  return (
    <Card
      title={
        <span className="home-due-head">
          {kind === "overdue" ? homeTexts.overdue : homeTexts.dueToday}
          {due.count > due.repairs.length && (
            <Link to={`/repairs?due=${kind}`} className="home-due-all">
              {homeTexts.seeAll(due.count)}
            </Link>
          )}
        </span>
      }
      className="home-due-card"
    >
      {due.repairs.length === 0 ? (
        <p className="muted">{kind === "overdue" ? homeTexts.noOverdue : homeTexts.noneToday}</p>
      ) : (
        due.repairs.map((repair) => (
          <RepairRow key={repair.id} item={repair} branchName={branchNameOf(repair.branchId)} />
        ))
      )}
    </Card>
  );
}
