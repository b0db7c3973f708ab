// Sales and purchases: the history by kind with the open deal beside it, and the
// entry forms, each filling the screen.
import { useEffect, useState } from "react";
import { useLocation, useNavigate, useParams } from "react-router-dom";
import { useReadyShop } from "../data/shop";
import type { DealKind } from "../domain/vocabulary";
import { Button } from "../ui/FormKit";
import { SegmentTabs } from "../ui/layout";
import { MessageScreen } from "../ui/screens";
import { DealDetail } from "./DealDetail";
import { DealList } from "./DealList";
import { ProductPurchaseForm } from "./productPurchase";
import { DevicePurchaseForm } from "./purchase/DevicePurchaseForm";
import { SalePage } from "./sale/SalePage";
import { dealsTexts as T } from "./texts";
import "./deals.css";

const isNewRecordKey = (event: KeyboardEvent) =>
  (event.metaKey || event.ctrlKey) && !event.altKey && !event.shiftKey && event.key.toLowerCase() === "n";

/** The route's first segment chooses the kind: "purchase" gives purchases, anything else sales. */
export function dealKindOf(segment: string | undefined): DealKind {
  return segment === "purchase" ? "purchase" : "sale";
}

export type DealsView =
  | { view: "saleForm" }
  | { view: "devicePurchaseForm" }
  | { view: "productPurchaseForm" }
  | { view: "list"; kind: DealKind; id: string | null };

/** What the route shows: an entry form, or the list of a kind with the open record. */
export function dealsView(segment: string | undefined, second: string | undefined): DealsView {
  const kind = dealKindOf(segment);
  if (second === "new") return kind === "sale" ? { view: "saleForm" } : { view: "devicePurchaseForm" };
  if (second === "products" && kind === "purchase") return { view: "productPurchaseForm" };
  return { view: "list", kind, id: second ?? null };
}

const kindTabs = [
  { value: "sale", label: T.sales },
  { value: "purchase", label: T.purchases },
] as const;

export function DealsPage() {
  // The frame mounts this screen under a catch-all route whose "*" holds the whole
  // path, so only the two named segments are read here.
  const { id: segment, mode: second } = useParams();
  const { modules } = useReadyShop();
  const navigate = useNavigate();
  const [noRecords, setNoRecords] = useState(false);
  const { pathname } = useLocation();
  const shown = dealsView(segment, second);

  // Anywhere under the deals screen, a new sale is one key away.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!isNewRecordKey(event)) return;
      event.preventDefault();
      if (pathname !== "/deals/sale/new") navigate("/deals/sale/new");
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [navigate, pathname]);

  if (shown.view === "saleForm") return <SalePage />;
  if (shown.view === "devicePurchaseForm" && modules.devices) return <DevicePurchaseForm />;
  if (shown.view === "productPurchaseForm" && modules.products) return <ProductPurchaseForm />;
  // A form of a module the shop does not run: the list of its kind.
  const kind = shown.view === "list" ? shown.kind : dealKindOf(segment);
  const openId = shown.view === "list" ? shown.id : null;

  return (
    <section className="ui-page" data-screen="/deals">
      <div className="ui-page-head">
        <h1 className="page-title">{T.title}</h1>
        <SegmentTabs options={kindTabs} value={kind} onChange={(k) => navigate(`/deals/${k}`)} />
        <span className="ui-spacer" />
        {modules.devices && (
          <Button kind="second" onClick={() => navigate("/deals/purchase/new")}>
            {T.buyDevice}
          </Button>
        )}
        {modules.products && (
          <Button kind="second" onClick={() => navigate("/deals/purchase/products")}>
            {T.buyProduct}
          </Button>
        )}
        <Button title={T.newSaleKeys} onClick={() => navigate("/deals/sale/new")}>
          {T.newSalePrefix}
          {T.newSale}
        </Button>
      </div>
      <div className="ui-split">
        <DealList key={kind} kind={kind} openId={openId} onNoRecords={setNoRecords} />
        <div className="dl-detail">
          {openId ? (
            <DealDetail key={`${kind}/${openId}`} kind={kind} id={openId} />
          ) : (
            <MessageScreen body={noRecords ? (kind === "sale" ? T.noSales : T.noPurchases) : T.pickDeal} />
          )}
        </div>
      </div>
    </section>
  );
}
