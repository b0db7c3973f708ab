import { useState } from "react";
import { Link } from "react-router-dom";
import { longDate, weekdayDateTime } from "../domain/dates";
import { paymentMethodLabels } from "../domain/vocabulary";
import { useSubmission } from "../data/idempotency";
import { useReadyShop } from "../data/shop";
import { Button, FormError, TextField, cx } from "../ui/FormKit";
import { Badge, Card, KeyValue } from "../ui/pieces";
import { entryLabel, signedAmount } from "./MoneyEntryRow";
import { useRefreshMoney, useVoidMoneyEntry, type MoneyEntry } from "./moneyData";
import { moneyTexts } from "./texts";

export function MoneyEntryDetail({ entry }: { entry: MoneyEntry }) {
  const { branches } = useReadyShop();
  const voided = Boolean(entry.voidedAt);
  return (
    <article className="money-detail" data-entry={entry.id}>
      <header className="money-detail-head">
        <div>
          <span className={cx("money-kind-tag", `money-kind-${entry.kind}`)}>{moneyTexts.kind[entry.kind]}</span>
          <h2 className="money-detail-title">{entryLabel(entry)}</h2>
          <div
            className={cx(
              "money-detail-amount",
              entry.kind === "income" && !voided && "money-income",
              voided && "money-struck",
            )}
          >
            {signedAmount(entry)}
          </div>
          {voided && <Badge label={moneyTexts.voided} tone="red" dot />}
        </div>
        <Link to="/money" className="money-detail-close" aria-label={moneyTexts.closeLabel}>
          {moneyTexts.close}
        </Link>
      </header>
      <Card>
        <KeyValue k={moneyTexts.method} value={paymentMethodLabels[entry.method]} />
        <KeyValue k={moneyTexts.date} value={longDate(entry.occurredOn)} />
        {branches.length > 1 && <KeyValue k={moneyTexts.branch} value={entry.branch} />}
        <KeyValue k={moneyTexts.by} value={entry.by} />
        <KeyValue k={moneyTexts.createdAt} value={weekdayDateTime(entry.createdAt)} />
      </Card>
      {entry.note && (
        <Card title={moneyTexts.note}>
          <p className="money-note">{entry.note}</p>
        </Card>
      )}
      {voided ? (
        <Card title={moneyTexts.voidReason}>
          <p className="money-note">{entry.voidReason}</p>
        </Card>
      ) : (
        <VoidCard entryId={entry.id} />
      )}
    </article>
  );
}

function VoidCard({ entryId }: { entryId: string }) {
  const [open, setOpen] = useState(false);
  if (!open) {
    return (
      <div>
        <Button kind="second" onClick={() => setOpen(true)}>
          {moneyTexts.voidOpen}
        </Button>
      </div>
    );
  }
  return <OpenVoidCard entryId={entryId} onClose={() => setOpen(false)} />;
}

/** Mounted per opening: one key, and after an unknown outcome the list is read again. */
function OpenVoidCard({ entryId, onClose }: { entryId: string; onClose: () => void }) {
  const { shopId } = useReadyShop();
  const [reason, setReason] = useState("");
  const voiding = useVoidMoneyEntry(shopId);
  const submission = useSubmission({ refresh: useRefreshMoney() });
  const running = submission.pending;
  return (
    <Card title={moneyTexts.voidTitle} className="money-void-card">
      <TextField label={moneyTexts.voidReason} required autoFocus maxLength={200} value={reason} onChange={setReason} />
      <p className="muted">{moneyTexts.voidHint}</p>
      <FormError text={submission.error} />
      <div className="money-actions">
        <Button kind="second" disabled={running} onClick={onClose}>
          {moneyTexts.cancel}
        </Button>
        <Button
          kind="danger"
          disabled={running || reason.trim() === ""}
          onClick={() =>
            void submission.submit((key) => voiding.mutateAsync({ id: entryId, reason: reason.trim(), key }), onClose)
          }
        >
          {moneyTexts.voidConfirm}
        </Button>
      </div>
    </Card>
  );
}
