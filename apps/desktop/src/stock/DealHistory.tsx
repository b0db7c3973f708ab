// A device's sales, purchases and repairs, latest first, with the void of the
// latest sale or purchase and a seller's national ID on demand.
import { useEffect, useRef, useState } from "react";
import { Link } from "react-router-dom";
import { VoidDealDialog } from "../records/deals/VoidDealDialog";
import { shortDate } from "../domain/dates";
import { formatMoney } from "../domain/money";
import { registryResultLabels, type DealKind, type RegistryResult } from "../domain/vocabulary";
import { Button, cx } from "../ui/FormKit";
import { fetchPurchaseNationalId, type ItemDetail, type PurchaseEntry, type SaleEntry } from "./api";
import { historyEntries, voidOffers } from "./deviceRules";
import { historyTexts } from "./texts";

export interface DealHistoryProps {
  shopId: string;
  detail: ItemDetail;
}

function edevletText(purchase: PurchaseEntry): string | null {
  const results = purchase.edevletResults.map((r) => r.result).filter((r): r is RegistryResult => r !== null);
  const shown = results.length > 0 ? results : purchase.edevletResult ? [purchase.edevletResult] : [];
  return shown.length > 0 ? historyTexts.edevlet + shown.map((r) => registryResultLabels[r]).join(" · ") : null;
}

function voidedText(entry: { voidedAt: string | null; voidReason: string | null }): string | null {
  if (!entry.voidedAt) return null;
  return entry.voidReason ? `${historyTexts.voided} · ${entry.voidReason}` : historyTexts.voided;
}

const dealLinkText = (otherLines: number) =>
  otherLines > 0 ? `${historyTexts.basketBefore}${otherLines}${historyTexts.basketAfter}` : historyTexts.details;

/**
 * A seller's national ID, per purchase: only the purchase asked last shows its
 * number, and an answer for one asked before is dropped. Kept in this state only.
 */
function useNationalIdReveal(shopId: string) {
  const [shown, setShown] = useState<{ purchaseId: string; nationalId: string } | null>(null);
  const [pending, setPending] = useState<string | null>(null);
  const asked = useRef<{ purchaseId: string; controller: AbortController } | null>(null);
  useEffect(() => () => asked.current?.controller.abort(), []);

  const reveal = (purchaseId: string) => {
    asked.current?.controller.abort();
    const controller = new AbortController();
    asked.current = { purchaseId, controller };
    setShown(null);
    setPending(purchaseId);
    fetchPurchaseNationalId(shopId, purchaseId, controller.signal).then(
      (nationalId) => {
        if (asked.current?.controller !== controller) return;
        setShown({ purchaseId, nationalId });
        setPending(null);
      },
      () => {
        if (asked.current?.controller === controller) setPending(null);
      },
    );
  };
  return { shown, pending, reveal };
}

export function DealHistory({ shopId, detail }: DealHistoryProps) {
  const offers = voidOffers(detail);
  const ids = useNationalIdReveal(shopId);
  const [voiding, setVoiding] = useState<{ kind: DealKind; id: string } | null>(null);

  const saleCard = (sale: SaleEntry) => {
    const facts = [
      shortDate(sale.createdAt),
      sale.costSnapshot !== null ? `${historyTexts.profit}: ${formatMoney(sale.price - sale.costSnapshot)}` : null,
      sale.warrantyDays > 0 ? `${sale.warrantyDays}${historyTexts.warrantyDays}` : null,
      voidedText(sale),
    ];
    return (
      <div key={`s${sale.id}`} className={cx("ui-record", sale.voidedAt && "st-deal-voided")} data-deal={sale.id}>
        <div className="st-deal-title">
          <strong>
            {historyTexts.sale}
            {sale.buyerName ?? historyTexts.walkIn}
          </strong>
          <strong>{formatMoney(sale.price)}</strong>
        </div>
        <div className="muted">{facts.filter(Boolean).join(" · ")}</div>
        <div className="st-deal-actions">
          <Link to={`/deals/sale/${sale.id}`}>{dealLinkText(sale.otherLines)}</Link>
          {offers.saleId === sale.id && (
            <Button kind="ghost" onClick={() => setVoiding({ kind: "sale", id: sale.id })}>
              {historyTexts.voidSale}
            </Button>
          )}
        </div>
      </div>
    );
  };

  const purchaseCard = (purchase: PurchaseEntry) => {
    const facts = [shortDate(purchase.createdAt), edevletText(purchase), voidedText(purchase)];
    const number = ids.shown?.purchaseId === purchase.id ? ids.shown.nationalId : null;
    return (
      <div
        key={`p${purchase.id}`}
        className={cx("ui-record", purchase.voidedAt && "st-deal-voided")}
        data-deal={purchase.id}
      >
        <div className="st-deal-title">
          <strong>
            {historyTexts.purchase}
            {purchase.sellerName ?? historyTexts.noSeller}
          </strong>
          <strong>{formatMoney(purchase.price)}</strong>
        </div>
        <div className="muted">{facts.filter(Boolean).join(" · ")}</div>
        <div className="st-deal-actions">
          <Link to={`/deals/purchase/${purchase.id}`}>{dealLinkText(purchase.otherLines)}</Link>
          {purchase.hasNationalId &&
            (number ? (
              <strong className="mono" data-testid="seller-national-id">
                {historyTexts.idPrefix}
                {number}
              </strong>
            ) : (
              <Button kind="ghost" disabled={ids.pending === purchase.id} onClick={() => ids.reveal(purchase.id)}>
                {historyTexts.reveal}
              </Button>
            ))}
          {offers.purchaseId === purchase.id && (
            <Button kind="ghost" onClick={() => setVoiding({ kind: "purchase", id: purchase.id })}>
              {historyTexts.voidPurchase}
            </Button>
          )}
        </div>
      </div>
    );
  };

  return (
    <div className="st-history">
      {historyEntries(detail).map((entry) => {
        if (entry.kind === "sale") return saleCard(entry.entry);
        if (entry.kind === "purchase") return purchaseCard(entry.entry);
        const repair = entry.entry;
        return (
          <Link key={`r${repair.id}`} to={`/repairs/${repair.id}`} className="ui-record st-repair">
            <span>
              <span className="mono">#{repair.ticketNo}</span> · <strong>{historyTexts.repair}</strong>
            </span>
            <span className="muted">{shortDate(repair.createdAt)}</span>
          </Link>
        );
      })}
      {voiding && (
        <VoidDealDialog shopId={shopId} kind={voiding.kind} id={voiding.id} onClose={() => setVoiding(null)} />
      )}
    </div>
  );
}
