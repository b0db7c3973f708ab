import { Link } from "react-router-dom";
import { shortDate } from "../domain/dates";
import { signedMoney } from "../domain/money";
import { moneyCategoryLabel, paymentMethodLabels } from "../domain/vocabulary";
import { Badge } from "../ui/pieces";
import { cx } from "../ui/FormKit";
import type { MoneyEntry } from "./moneyData";
import { moneyTexts } from "./texts";

/** "+₺250" for income, "−₺250" (U+2212) for expense. */
export function signedAmount(entry: Pick<MoneyEntry, "kind" | "amount">): string {
  return signedMoney(entry.kind === "income" ? entry.amount : -entry.amount);
}

export function entryLabel(entry: MoneyEntry): string {
  return moneyCategoryLabel(entry.kind, entry.category, entry.customCategory);
}

export function MoneyEntryRow({
  entry,
  active,
  showBranch,
}: {
  entry: MoneyEntry;
  active: boolean;
  showBranch: boolean;
}) {
  const voided = Boolean(entry.voidedAt);
  const facts = [
    shortDate(entry.occurredOn),
    paymentMethodLabels[entry.method],
    showBranch ? entry.branch : null,
    entry.note,
  ]
    .filter(Boolean)
    .join(" · ");
  return (
    <Link
      to={`/money/${entry.id}`}
      className={cx("ui-row money-row", active && "ui-row-on", voided && "money-row-voided")}
      aria-current={active ? "true" : undefined}
      data-entry={entry.id}
    >
      <span className="money-row-head">
        <span className={cx("money-row-label", voided && "money-struck")}>{entryLabel(entry)}</span>
        <span className={cx("money-row-amount", entry.kind === "income" && "money-income", voided && "money-struck")}>
          {signedAmount(entry)}
        </span>
      </span>
      <span className="money-row-facts">
        <span className="money-row-fact-text">{facts}</span>
        {voided && <Badge label={moneyTexts.voided} tone="red" dot />}
      </span>
    </Link>
  );
}
