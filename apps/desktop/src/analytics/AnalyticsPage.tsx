// Where the profit came from, how repairs and trade went, who owes the shop, when
// it is busiest, how branches compare and how long devices wait: one report per range.
import { useState } from "react";
import { Navigate } from "react-router-dom";
import { ANALYTICS_RANGES, DEFAULT_ANALYTICS_RANGE, type AnalyticsRange } from "../domain/vocabulary";
import { errorMessage } from "../data/errors";
import { useReadyShop } from "../data/shop";
import { ExportDialog } from "../export";
import { Button } from "../ui/FormKit";
import { SegmentTabs } from "../ui/layout";
import { ErrorScreen, LoadingScreen } from "../ui/screens";
import { useAnalyticsReport } from "./analyticsData";
import {
  BranchesCard,
  HeatGrid,
  ProfitCard,
  ReceivablesCard,
  RepairsCard,
  SourcesCard,
  StockAgeCard,
  TradeCard,
} from "./cards";
import { analyticsTexts, rangeTexts } from "./texts";
import "./analytics.css";

// The range last chosen during this run of the program; nothing survives a restart.
let rememberedRange: AnalyticsRange = DEFAULT_ANALYTICS_RANGE;

export function AnalyticsPage() {
  const { role } = useReadyShop();
  if (role === "staff") return <Navigate to="/" replace />;
  return <AnalyticsReportScreen />;
}

function AnalyticsReportScreen() {
  const { shopId, role, modules } = useReadyShop();
  const [range, setRange] = useState<AnalyticsRange>(rememberedRange);
  const [exporting, setExporting] = useState(false);
  const report = useAnalyticsReport(shopId, range);
  const choose = (next: AnalyticsRange) => {
    rememberedRange = next;
    setRange(next);
  };
  const data = report.data;

  return (
    <section className="an-page" data-screen="/analytics">
      <header className="an-top">
        <h1 className="page-title">{analyticsTexts.title}</h1>
        <SegmentTabs
          look="pills"
          options={ANALYTICS_RANGES.map((value) => ({ value, label: rangeTexts[value].tab }))}
          value={range}
          onChange={choose}
        />
        {role === "owner" && (
          <Button kind="second" className="an-export" onClick={() => setExporting(true)}>
            {analyticsTexts.export}
          </Button>
        )}
      </header>
      {data ? (
        <div className="an-grid" style={{ opacity: report.isPlaceholderData ? 0.5 : 1 }} data-range={data.range}>
          <ProfitCard key={`profit-${data.range}`} report={data} />
          <SourcesCard key={`sources-${data.range}`} report={data} modules={modules} />
          {modules.repairs && <RepairsCard repairs={data.repairs} />}
          {modules.trade && <TradeCard trade={data.trade} />}
          <ReceivablesCard receivables={data.receivables} />
          <HeatGrid grid={data.heatmap} />
          {data.branches && <BranchesCard branches={data.branches} />}
          {modules.devices && <StockAgeCard stockAge={data.stockAge} />}
        </div>
      ) : report.isError ? (
        <ErrorScreen message={errorMessage(report.error)} retry={() => void report.refetch()} />
      ) : (
        <LoadingScreen />
      )}
      {exporting && <ExportDialog onClose={() => setExporting(false)} />}
    </section>
  );
}
