// The chosen ticket beside the list: its status road, customer and device, the
// print row, money and parts, intake facts, lock code and history.
import { useQuery } from "@tanstack/react-query";
import { useState, type FormEvent, type ReactNode } from "react";
import { Link } from "react-router-dom";
import { useShop } from "../data/account";
import { errorMessage } from "../data/errors";
import { useReadyShop } from "../data/shop";
import { longDate, promisedWindow, weekdayDateTime } from "../domain/dates";
import { formatMoney, parseMoney } from "../domain/money";
import { formatPhone } from "../domain/phone";
import { PrintMenu } from "../printing";
import { repairPrice } from "../domain/repairs";
import { accessoryLabel, repairStatusLabels } from "../domain/vocabulary";
import { Dialog } from "../ui/Dialog";
import { Button, cx, FormError, TextField } from "../ui/FormKit";
import { ShieldCheckIcon, CalendarIcon, ShopIcon } from "../ui/icons";
import { Badge, Card, FactChip, InfoBlock, KeyValue } from "../ui/pieces";
import { ErrorScreen, LoadingScreen } from "../ui/screens";
import { repairQuery, useAddRepairPart, useRemoveRepairPart } from "./api";
import { PasscodeCard } from "./PasscodeCard";
import { faultLabel, isClosed, STATUS_ROAD, type Repair } from "../records/repairs/record";
import { DeliverDialog, RepairPaymentsCard } from "./RepairMoney";
import { RepairStatusFlow } from "./RepairStatusFlow";
import { detailTexts } from "./texts";
import { TrackingLinkDialog } from "./TrackingLinkDialog";

export const DEFAULT_PICKUP_DAYS = 15;
export const DEFAULT_REPAIR_WARRANTY_DAYS = 180;

export function RepairDetail({ repairId }: { repairId: string }) {
  const { shopId, shopName, branches } = useReadyShop();
  const shop = useShop(shopId);
  const query = useQuery(repairQuery(shopId, repairId));
  const [delivering, setDelivering] = useState(false);
  const [tracking, setTracking] = useState(false);
  if (!query.data) {
    if (query.isError) return <ErrorScreen message={errorMessage(query.error)} retry={() => void query.refetch()} />;
    return <LoadingScreen />;
  }
  const repair = query.data;
  const pickupDays = shop.data?.shop.pickupDays || DEFAULT_PICKUP_DAYS;
  const warrantyDays = shop.data?.shop.repairWarrantyDays || DEFAULT_REPAIR_WARRANTY_DAYS;
  const branchName = branches.find((b) => b.id === repair.branchId)?.name ?? "";

  return (
    <section className="rp-detail" aria-label={`#${repair.ticketNo}`}>
      <DetailHeader repair={repair} branchName={branches.length > 1 ? branchName : ""} />
      <RepairStatusFlow
        shopId={shopId}
        repair={repair}
        shopName={shopName}
        pickupDays={pickupDays}
        onDeliver={() => setDelivering(true)}
      />
      <div className="rp-two">
        <Card title={detailTexts.customer}>
          <strong>{repair.contact.name}</strong>
          {repair.contact.phone && <span>{formatPhone(repair.contact.phone)}</span>}
        </Card>
        <Card title={detailTexts.device}>
          <strong>{repair.device}</strong>
          {repair.identifiers.map((identifier) => (
            <span key={`${identifier.kind}-${identifier.value}`} className="mono">
              {identifier.kind === "imei" ? detailTexts.imei : detailTexts.serial} {identifier.value}
            </span>
          ))}
        </Card>
      </div>
      <RepairPrintRow repair={repair} shopName={shopName} branchName={branchName} pickupDays={pickupDays}>
        <Button kind="second" onClick={() => setTracking(true)}>
          {detailTexts.trackingButton}
        </Button>
      </RepairPrintRow>
      <div className="rp-two">
        <RepairPaymentsCard shopId={shopId} repair={repair} />
        <PartsCard shopId={shopId} repair={repair} />
      </div>
      <FactsCard repair={repair} />
      {repair.hasPasscode && <PasscodeCard shopId={shopId} repairId={repair.id} storedKind={repair.passcodeKind} />}
      <HistoryCard repair={repair} />
      {delivering && (
        <DeliverDialog
          shopId={shopId}
          repair={repair}
          defaultWarrantyDays={warrantyDays}
          onClose={() => setDelivering(false)}
        />
      )}
      {tracking && <TrackingLinkDialog shopId={shopId} repair={repair} onClose={() => setTracking(false)} />}
    </section>
  );
}

function DetailHeader({ repair, branchName }: { repair: Repair; branchName: string }) {
  const closed = isClosed(repair);
  return (
    <header className="rp-detail-head">
      <div className="rp-detail-title">
        <h2>
          <span className="mono">#{repair.ticketNo}</span> · {repair.device}
        </h2>
        <div className="rp-facts">
          <Badge dot tone={STATUS_ROAD[repair.status].tone} label={repairStatusLabels[repair.status]} />
          {repair.warrantyOfTicketNo !== null && (
            <FactChip
              icon={<ShieldCheckIcon />}
              title={detailTexts.warrantyTitle}
              label={detailTexts.coveredBy(repair.warrantyOfTicketNo)}
            />
          )}
          {closed && repair.deliveredAt && (
            <>
              <FactChip
                icon={<CalendarIcon />}
                title={detailTexts.deliveredTitle}
                label={detailTexts.deliveredOn(longDate(repair.deliveredAt))}
              />
              <FactChip
                icon={<ShieldCheckIcon />}
                title={detailTexts.warrantyTitle}
                label={
                  repair.warrantyUntil
                    ? detailTexts.warrantyUntil(longDate(repair.warrantyUntil))
                    : detailTexts.noWarranty
                }
              />
            </>
          )}
          {branchName && <FactChip icon={<ShopIcon />} title={detailTexts.branchTitle} label={branchName} />}
        </div>
      </div>
      <div className="rp-detail-actions">
        <Link className="ui-button ui-button-second" to={`/repairs/${repair.id}/edit`}>
          {detailTexts.edit}
        </Link>
        <Link className="ui-button ui-button-ghost" to="/repairs" aria-label={detailTexts.close}>
          ✕
        </Link>
      </div>
    </header>
  );
}

export interface RepairPrintRowProps {
  repair: Repair;
  shopName: string;
  /** Empty when the repair's branch is not among the shop's branches. */
  branchName: string;
  pickupDays: number;
  children?: ReactNode;
}

/** The print menu between the device cards and the money cards, with the detail's own buttons in it. */
export function RepairPrintRow({ repair, shopName, branchName, pickupDays, children }: RepairPrintRowProps) {
  return (
    <PrintMenu repair={repair} shopName={shopName} branchName={branchName} pickupDays={pickupDays}>
      {children}
    </PrintMenu>
  );
}

function FactsCard({ repair }: { repair: Repair }) {
  const estimate =
    repair.estimate === null
      ? null
      : repair.estimateMax !== null
        ? `${formatMoney(repair.estimate)} – ${formatMoney(repair.estimateMax)}`
        : formatMoney(repair.estimate);
  const facts: [string, string | null][] = [
    [detailTexts.facts.faults, repair.faults.map(faultLabel).join(", ") || null],
    [detailTexts.facts.note, repair.faultNote],
    [detailTexts.facts.accessories, repair.accessories.map(accessoryLabel).join(", ") || null],
    [detailTexts.facts.damage, repair.preexistingDamage],
    [
      detailTexts.facts.promised,
      repair.promisedAt ? promisedWindow(repair.promisedAt, repair.promisedUntil, repair.promisedAllDay) : null,
    ],
    [detailTexts.facts.estimate, estimate],
    [detailTexts.facts.created, longDate(repair.createdAt)],
  ];
  return (
    <Card className="rp-facts-card">
      {facts
        .filter(([, value]) => value)
        .map(([key, value]) => (
          <InfoBlock key={key} k={key}>
            {value}
          </InfoBlock>
        ))}
    </Card>
  );
}

function HistoryCard({ repair }: { repair: Repair }) {
  if (repair.events.length === 0) return null;
  const events = [...repair.events].reverse();
  return (
    <Card title={detailTexts.history}>
      <ol className="rp-history">
        {events.map((event, index) => (
          <li key={event.id} className={cx("rp-history-line", index === 0 && "rp-history-latest")}>
            <strong>{repairStatusLabels[event.toStatus]}</strong>
            <span className="rp-hint">
              {weekdayDateTime(event.createdAt)} · {event.by}
            </span>
            {event.note && <span>{event.note}</span>}
          </li>
        ))}
      </ol>
    </Card>
  );
}

function PartsCard({ shopId, repair }: { shopId: string; repair: Repair }) {
  const [adding, setAdding] = useState(false);
  const remove = useRemoveRepairPart(shopId, repair.id);
  const closed = isClosed(repair);
  const total = repair.parts.reduce((sum, part) => sum + (part.unitCost ?? 0) * part.qty, 0);
  const price = repairPrice(repair);
  return (
    <Card title={detailTexts.parts}>
      {repair.parts.length === 0 ? (
        <p className="rp-hint">{detailTexts.noParts}</p>
      ) : (
        <ul className="rp-lines">
          {repair.parts.map((part) => {
            const cost = (part.unitCost ?? 0) * part.qty;
            return (
              <li key={part.id} className="rp-line">
                <span className="rp-line-text">{part.qty > 1 ? `${part.qty} × ${part.name}` : part.name}</span>
                {cost !== 0 && <strong>{formatMoney(cost)}</strong>}
                {!closed && (
                  <button
                    type="button"
                    className="rp-x"
                    aria-label={detailTexts.remove}
                    title={detailTexts.remove}
                    disabled={remove.isPending}
                    onClick={() => remove.mutate(part.id)}
                  >
                    ✕
                  </button>
                )}
              </li>
            );
          })}
        </ul>
      )}
      {total > 0 && <KeyValue k={detailTexts.partsCost} value={formatMoney(total)} />}
      {total > 0 && price !== null && <KeyValue k={detailTexts.profit} value={formatMoney(price - total)} />}
      {remove.error && <FormError text={errorMessage(remove.error)} />}
      {!closed && (
        <Button kind="ghost" onClick={() => setAdding(true)}>
          + {detailTexts.addPart}
        </Button>
      )}
      {adding && <AddPartDialog shopId={shopId} repairId={repair.id} onClose={() => setAdding(false)} />}
    </Card>
  );
}

function AddPartDialog({ shopId, repairId, onClose }: { shopId: string; repairId: string; onClose: () => void }) {
  const add = useAddRepairPart(shopId, repairId);
  const [name, setName] = useState("");
  const [qtyText, setQtyText] = useState("1");
  const [costText, setCostText] = useState("");
  const cost = costText.trim() === "" ? null : parseMoney(costText);
  const costError = costText.trim() !== "" && cost === null;
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (name.trim() === "" || costError || add.isPending) return;
    const qty = Number(qtyText) || 1;
    add.mutate({ name: name.trim(), qty, ...(cost !== null ? { unitCost: cost } : {}) }, { onSuccess: onClose });
  };
  return (
    <Dialog open onClose={() => !add.isPending && onClose()} title={detailTexts.addPart}>
      <form className="rp-deliver" onSubmit={submit} noValidate>
        <TextField
          label={detailTexts.partName}
          required
          data-autofocus
          value={name}
          maxLength={80}
          onChange={setName}
        />
        <div className="rp-two">
          <TextField
            label={detailTexts.qty}
            required
            inputMode="numeric"
            value={qtyText}
            maxLength={3}
            onChange={(text) => setQtyText(text.replace(/\D/g, "").slice(0, 3))}
          />
          <TextField
            label={detailTexts.unitCost}
            inputMode="decimal"
            value={costText}
            maxLength={20}
            error={costError ? detailTexts.badAmount : null}
            onChange={setCostText}
          />
        </div>
        {add.error && <FormError text={errorMessage(add.error)} />}
        <Button type="submit" disabled={name.trim() === "" || costError || add.isPending}>
          {detailTexts.addPart}
        </Button>
      </form>
    </Dialog>
  );
}
