// The basket's lines: warranty or quantity, price, amount, removal and the notes
// that tell the seller what to watch for.
import { Fragment, useState } from "react";
import { formatMoney } from "../../domain/money";
import { WARRANTY_PRESETS } from "../../domain/vocabulary";
import { cx } from "../../ui/FormKit";
import {
  lineAmount,
  lineNotes,
  priceInvalid,
  settledQuantity,
  typedQuantity,
  warrantyLabel,
  type BasketLine,
  type ProductBasketLine,
} from "./basket";
import type { WarrantyDays } from "./saleWarrantyMemory";
import { basketTexts as T } from "./texts";

export interface BasketTableProps {
  lines: readonly BasketLine[];
  onChange: (index: number, line: BasketLine) => void;
  onRemove: (index: number) => void;
}

export function BasketTable({ lines, onChange, onRemove }: BasketTableProps) {
  if (lines.length === 0) return <p className="muted">{T.empty}</p>;
  return (
    <table className="sl-table">
      <thead>
        <tr>
          <th>{T.headProduct}</th>
          <th>{T.headQty}</th>
          <th>{T.headPrice}</th>
          <th className="sl-num">{T.headAmount}</th>
          <th aria-hidden="true" />
        </tr>
      </thead>
      <tbody>
        {lines.map((line, index) => {
          const amount = lineAmount(line);
          const notes = lineNotes(line);
          const invalid = line.price.trim() === "" || priceInvalid(line.price);
          return (
            <Fragment key={`${line.kind}${line.id}`}>
              <tr className="sl-line" data-line={line.id}>
                <td>
                  <strong>{line.label}</strong>
                  {line.kind === "device" && line.ident && <div className="mono sl-ident">{line.ident}</div>}
                </td>
                <td>
                  {line.kind === "device" ? (
                    <select
                      className="ui-input sl-warranty"
                      aria-label={T.warranty}
                      value={line.warrantyDays}
                      onChange={(e) =>
                        onChange(index, { ...line, warrantyDays: Number(e.target.value) as WarrantyDays })
                      }
                    >
                      {WARRANTY_PRESETS.map((days) => (
                        <option key={days} value={days}>
                          {warrantyLabel(days)}
                        </option>
                      ))}
                    </select>
                  ) : (
                    <QuantityStepper line={line} onChange={(qty) => onChange(index, { ...line, qty })} />
                  )}
                </td>
                <td>
                  <span className="sl-price">
                    <input
                      className={"ui-input sl-price-input"}
                      inputMode="decimal"
                      placeholder="0"
                      aria-label={T.price}
                      aria-invalid={invalid}
                      value={line.price}
                      onChange={(e) => onChange(index, { ...line, price: e.target.value })}
                    />
                    <span>{T.currency}</span>
                  </span>
                </td>
                <td className="sl-num">
                  <strong>{amount === null ? T.noAmount : formatMoney(amount)}</strong>
                </td>
                <td>
                  <button
                    type="button"
                    className="sl-remove"
                    aria-label={`${line.label}${T.removeJoin}${T.remove}`}
                    title={T.remove}
                    onClick={() => onRemove(index)}
                  >
                    ✕
                  </button>
                </td>
              </tr>
              {notes.length > 0 && (
                <tr className="sl-notes-row">
                  <td colSpan={5}>
                    {notes.map((note) => (
                      <p
                        key={note.text}
                        className={cx("sl-note", note.tone === "danger" ? "sl-note-danger" : "sl-note-notice")}
                      >
                        {note.text}
                      </p>
                    ))}
                  </td>
                </tr>
              )}
            </Fragment>
          );
        })}
      </tbody>
    </table>
  );
}

/** The product's quantity: the field keeps what is typed until it is left, then an empty or 0 reads 1. */
function QuantityStepper({ line, onChange }: { line: ProductBasketLine; onChange: (qty: number) => void }) {
  const [draft, setDraft] = useState<string | null>(null);
  const shown = draft ?? String(line.qty);
  return (
    <div className="sl-stepper">
      <div className="sl-stepper-row">
        <button type="button" className="sl-step" disabled={line.qty <= 1} onClick={() => onChange(line.qty - 1)}>
          {T.less}
        </button>
        <input
          className="ui-input sl-qty"
          inputMode="numeric"
          aria-label={T.quantity}
          value={shown}
          onChange={(e) => {
            const typed = typedQuantity(e.target.value, line.max);
            setDraft(typed.text);
            if (typed.qty !== null) onChange(typed.qty);
          }}
          onBlur={() => {
            if (draft !== null) onChange(settledQuantity(draft, line.max));
            setDraft(null);
          }}
        />
        <button
          type="button"
          className="sl-step"
          disabled={line.qty >= line.max}
          onClick={() => onChange(line.qty + 1)}
        >
          {T.more}
        </button>
      </div>
      <span className="muted sl-stock">
        {T.inStock} {line.max}
      </span>
    </div>
  );
}
