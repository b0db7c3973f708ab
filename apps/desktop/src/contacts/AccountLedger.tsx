// A contact's account, line by line, newest first, with the balance after each
// line and the void of a mistaken payment on the user's own branches.
import { useInfiniteQuery, useQueryClient } from "@tanstack/react-query";
import { useMemo, useState, type FormEvent } from "react";
import { Link } from "react-router-dom";
import { errorMessage } from "../data/errors";
import { useSubmission } from "../data/idempotency";
import { useReadyShop } from "../data/shop";
import { shortDate } from "../domain/dates";
import { formatMoney } from "../domain/money";
import { Button, FormError, TextField, cx } from "../ui/FormKit";
import { Card } from "../ui/pieces";
import { afterVoid, voidPayment } from "../records/payments";
import { ledgerQuery, type LedgerEntry } from "../records/contacts/api";
import {
  balanceText,
  canVoidEntry,
  ledgerEntryContext,
  ledgerEntryTitle,
  signedAmount,
} from "../records/contacts/rules";
import { ledgerTexts } from "../records/contacts/texts";

export function AccountLedger({ contactId }: { contactId: string }) {
  const { shopId, branches, modules } = useReadyShop();
  const ownBranches = useMemo(() => new Set(branches.map((b) => b.id)), [branches]);
  const ledger = useInfiniteQuery(ledgerQuery(shopId, contactId));
  const entries = ledger.data?.pages.flatMap((page) => page.entries) ?? [];
  const [voiding, setVoiding] = useState<string | null>(null);

  return (
    <Card>
      <div className="ct-lines" aria-busy={ledger.isFetching} data-testid="ledger">
        {entries.map((entry) => (
          <LedgerLine
            key={entry.id}
            shopId={shopId}
            entry={entry}
            linkRepair={modules.repairs && entry.branchId !== null && ownBranches.has(entry.branchId)}
            voidable={canVoidEntry(entry, ownBranches)}
            panelOpen={voiding === entry.id}
            onOpenPanel={(open) => setVoiding(open ? entry.id : null)}
          />
        ))}
      </div>
      {ledger.isSuccess && entries.length === 0 && <p className="muted">{ledgerTexts.empty}</p>}
      {ledger.isError && <FormError text={errorMessage(ledger.error)} />}
      {ledger.hasNextPage && (
        <Button kind="ghost" disabled={ledger.isFetchingNextPage} onClick={() => void ledger.fetchNextPage()}>
          {ledgerTexts.more}
        </Button>
      )}
    </Card>
  );
}

interface LedgerLineProps {
  shopId: string;
  entry: LedgerEntry;
  /** Own lines link their repair, while the shop has the repair screens. */
  linkRepair: boolean;
  voidable: boolean;
  panelOpen: boolean;
  onOpenPanel: (open: boolean) => void;
}

function LedgerLine({ shopId, entry, linkRepair, voidable, panelOpen, onOpenPanel }: LedgerLineProps) {
  const title = ledgerEntryTitle(entry);
  const voided = entry.source === "payment" && entry.voidedAt !== null;
  const tone = entry.amount > 0 ? "payable" : "profit";
  const sub = [shortDate(entry.createdAt), ledgerEntryContext(entry), entry.branch, entry.by]
    .filter(Boolean)
    .join(" · ");
  return (
    <div className="ct-line" data-testid="ledger-line">
      <div className="ct-line-top">
        <span className={cx(voided && "ct-struck")}>
          {linkRepair && entry.repairId ? (
            <Link className="ct-link" to={`/repairs/${entry.repairId}`}>
              {title}
            </Link>
          ) : (
            title
          )}
        </span>
        <span className={cx(`ct-${tone}`, voided && "ct-struck")}>{signedAmount(entry.amount)}</span>
      </div>
      <div className="ct-line-sub">{sub}</div>
      {voided && (
        <div className="ct-void-note">
          {entry.voidReason ? ledgerTexts.voidedWith + entry.voidReason : ledgerTexts.voided}
        </div>
      )}
      <div className="ct-line-actions">
        <span className="ct-line-balance">
          {ledgerTexts.balance}: {balanceText(entry.balance)}
        </span>
        {voidable && !panelOpen && (
          <Button kind="ghost" onClick={() => onOpenPanel(true)}>
            {ledgerTexts.voidButton}
          </Button>
        )}
      </div>
      {voidable && panelOpen && <VoidPanel shopId={shopId} entry={entry} onClose={() => onOpenPanel(false)} />}
    </div>
  );
}

function VoidPanel({ shopId, entry, onClose }: { shopId: string; entry: LedgerEntry; onClose: () => void }) {
  const queryClient = useQueryClient();
  const [reason, setReason] = useState("");
  // One key for this opening of the panel; after an unknown outcome the ledger is read again.
  const submission = useSubmission({ refresh: () => afterVoid(queryClient) });
  const { pending, error } = submission;
  const paymentId = entry.paymentId;

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!paymentId) return;
    void submission.submit(
      (key) => voidPayment(shopId, paymentId, reason, key),
      () => {
        onClose();
        void afterVoid(queryClient);
      },
    );
  };

  return (
    <form className="ct-void-panel" onSubmit={submit} noValidate>
      <p>{formatMoney(Math.abs(entry.amount)) + ledgerTexts.voidQuestion}</p>
      <TextField label={ledgerTexts.voidReason} autoFocus maxLength={200} value={reason} onChange={setReason} />
      <FormError text={error} />
      <div className="ct-line-actions">
        <Button kind="ghost" disabled={pending} onClick={onClose}>
          {ledgerTexts.cancel}
        </Button>
        <Button type="submit" kind="danger" disabled={pending}>
          {ledgerTexts.voidButton}
        </Button>
      </div>
    </form>
  );
}
