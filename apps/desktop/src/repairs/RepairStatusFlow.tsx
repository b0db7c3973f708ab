// The status card: the road with its nodes, the next-step buttons, the move form,
// and the dialog after a change that can undo it.
import { useState, type FormEvent, type KeyboardEvent } from "react";
import { errorMessage } from "../data/errors";
import { amountToInput, parseMoney } from "../domain/money";
import { repairStatusLabels, type RepairStatus } from "../domain/vocabulary";
import { ConfirmDialog, Dialog } from "../ui/Dialog";
import { Button, cx, FormError, TextField } from "../ui/FormKit";
import { CheckIcon, PauseIcon, ReturnIcon } from "../ui/icons";
import { Card } from "../ui/pieces";
import { useChangeRepairStatus, useUndoRepairStatus, type StatusChangeBody } from "./api";
import { CustomerNotify } from "./CustomerNotify";
import { mainRoad, nextTarget, sideRoad } from "./detailRules";
import { isClosed, STATUS_ROAD, type Repair } from "../records/repairs/record";
import { detailTexts } from "./texts";

export interface RepairStatusFlowProps {
  shopId: string;
  repair: Repair;
  shopName: string;
  pickupDays: number;
  onDeliver: () => void;
}

export function RepairStatusFlow({ shopId, repair, shopName, pickupDays, onDeliver }: RepairStatusFlowProps) {
  const [target, setTarget] = useState<RepairStatus | null>(null);
  const [declining, setDeclining] = useState(false);
  const [changed, setChanged] = useState<{ eventId: string } | null>(null);
  const change = useChangeRepairStatus(shopId, repair.id);
  const undo = useUndoRepairStatus(shopId, repair.id);
  const closed = isClosed(repair);
  const busy = change.isPending || undo.isPending;
  const canPick = !closed && !busy;
  const canDeliver = !closed && (repair.status === "ready" || repair.status === "returned_unrepaired");

  const send = (body: StatusChangeBody) => {
    change.mutate(body, {
      onSuccess: (answer) => {
        setTarget(null);
        setDeclining(false);
        undo.reset();
        setChanged({ eventId: answer.eventId });
      },
    });
  };

  const pick = (status: RepairStatus) => {
    if (status === "delivered") return onDeliver();
    change.reset();
    setTarget((current) => (current === status ? null : status));
  };

  const quickStep = (to: RepairStatus) => {
    change.reset();
    if (to === "awaiting_approval") return setTarget(to);
    send({ to: to as StatusChangeBody["to"] });
  };

  const next = nextTarget(repair.status);
  const stepButtons = () => {
    if (repair.status === "awaiting_approval") {
      return (
        <>
          <Button kind="second" disabled={busy} onClick={() => setDeclining(true)}>
            {detailTexts.declined}
          </Button>
          <Button disabled={busy} onClick={() => quickStep("in_repair")}>
            {detailTexts.approved}
          </Button>
        </>
      );
    }
    if (repair.status === "ready" || repair.status === "returned_unrepaired") {
      return (
        <Button disabled={busy} onClick={onDeliver}>
          {STATUS_ROAD[repair.status].steps[0].label}
        </Button>
      );
    }
    if (next) {
      return (
        <Button disabled={busy} onClick={() => quickStep(next)}>
          {STATUS_ROAD[repair.status].steps[0].label}
        </Button>
      );
    }
    return null;
  };

  return (
    <Card className="rp-flow">
      <StatusRoad
        status={repair.status}
        closed={closed}
        picked={target}
        onPick={canPick ? pick : undefined}
        canDeliver={canDeliver}
      />
      {target && (
        <StatusMoveForm
          repair={repair}
          target={target}
          pending={change.isPending}
          error={change.error ? errorMessage(change.error) : null}
          onCancel={() => setTarget(null)}
          onSubmit={send}
        />
      )}
      {!closed && !target && <div className="rp-steps">{stepButtons()}</div>}
      {!target && !change.isPending && change.error && <FormError text={errorMessage(change.error)} />}
      {!(closed && repair.status === "returned_unrepaired") && (
        <CustomerNotify repair={repair} shopName={shopName} pickupDays={pickupDays} disabled={change.isPending} />
      )}
      <ConfirmDialog
        open={declining}
        title={detailTexts.declined}
        body={detailTexts.declineBody}
        actionLabel={detailTexts.declined}
        pending={change.isPending}
        onCancel={() => setDeclining(false)}
        onConfirm={() => quickStep("returned_unrepaired")}
      />
      <Dialog
        open={changed !== null}
        onClose={() => !undo.isPending && setChanged(null)}
        title={detailTexts.changedTitle}
      >
        <p className="rp-changed-status">
          <strong>{repairStatusLabels[repair.status]}</strong>
        </p>
        <CustomerNotify repair={repair} shopName={shopName} pickupDays={pickupDays} disabled={undo.isPending} />
        <p className="rp-hint">{detailTexts.changedHint}</p>
        {undo.error && <FormError text={errorMessage(undo.error)} />}
        <div className="ui-confirm-actions">
          <Button
            kind="second"
            disabled={undo.isPending}
            onClick={() => changed && undo.mutate(changed.eventId, { onSuccess: () => setChanged(null) })}
          >
            {detailTexts.undo}
          </Button>
          <Button data-autofocus disabled={undo.isPending} onClick={() => setChanged(null)}>
            {detailTexts.ok}
          </Button>
        </div>
      </Dialog>
    </Card>
  );
}

export interface StatusRoadProps {
  status: RepairStatus;
  closed: boolean;
  picked: RepairStatus | null;
  onPick?: (status: RepairStatus) => void;
  canDeliver: boolean;
}

export function StatusRoad({ status, closed, picked, onPick, canDeliver }: StatusRoadProps) {
  const nodeButton = (node: RepairStatus, state: string, mark: React.ReactNode, tone: string) => {
    const current = state === "current";
    const disabled = !onPick || current || (node === "delivered" && !canDeliver);
    return (
      <button
        key={node}
        type="button"
        className={cx("rp-node", `rp-node-${state}`, `rp-tone-${tone}`, picked === node && "rp-node-picked")}
        aria-current={current ? "step" : undefined}
        aria-pressed={picked === node ? true : undefined}
        disabled={disabled}
        onClick={() => onPick?.(node)}
      >
        <span className="rp-node-mark" aria-hidden="true">
          {mark}
        </span>
        <span className="rp-node-label">{repairStatusLabels[node]}</span>
      </button>
    );
  };

  return (
    <div className="rp-road">
      <div className="rp-road-main">
        {mainRoad(status, closed).map((node, k) => (
          <div key={node.status} className="rp-road-step">
            {k > 0 && (
              <span className={cx("rp-link", node.litBefore && "rp-link-lit")} aria-hidden="true">
                {node.pausedBefore && <PauseIcon />}
              </span>
            )}
            {nodeButton(
              node.status,
              node.state,
              node.state === "past" || (node.status === "delivered" && node.state === "current") ? (
                <CheckIcon />
              ) : (
                k + 1
              ),
              node.status === "delivered" ? "done" : "main",
            )}
          </div>
        ))}
      </div>
      <div className="rp-road-side" role="group" aria-label={detailTexts.sideGroup}>
        <span className="rp-road-side-label">{detailTexts.sideGroup}</span>
        {sideRoad(status).map((node) =>
          nodeButton(
            node.status,
            node.state,
            node.status === "returned_unrepaired" ? <ReturnIcon /> : <PauseIcon />,
            node.status === "returned_unrepaired" ? "bad" : "wait",
          ),
        )}
      </div>
    </div>
  );
}

export interface StatusMoveFormProps {
  repair: Repair;
  target: RepairStatus;
  pending: boolean;
  error: string | null;
  onCancel: () => void;
  onSubmit: (body: StatusChangeBody) => void;
}

export function StatusMoveForm({ repair, target, pending, error, onCancel, onSubmit }: StatusMoveFormProps) {
  const asksPrice = target === "awaiting_approval";
  const [priceText, setPriceText] = useState(() =>
    repair.estimate === null ? "" : amountToInput(repair.estimate) || "0",
  );
  const [note, setNote] = useState("");
  const price = parseMoney(priceText);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (pending || (asksPrice && price === null)) return;
    const body: StatusChangeBody = { to: target as StatusChangeBody["to"] };
    const trimmed = note.trim();
    if (trimmed) body.note = trimmed;
    if (asksPrice && price !== null) body.price = price;
    onSubmit(body);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    onCancel();
  };

  return (
    <form className="rp-move" onSubmit={submit} onKeyDown={onKeyDown}>
      <div className="rp-move-head">{detailTexts.moveHead(repairStatusLabels[target])}</div>
      {asksPrice && (
        <TextField
          label={detailTexts.price}
          required
          autoFocus
          inputMode="decimal"
          value={priceText}
          maxLength={20}
          onChange={setPriceText}
        />
      )}
      <TextField label={detailTexts.note} autoFocus={!asksPrice} value={note} maxLength={500} onChange={setNote} />
      <FormError text={error} />
      <div className="ui-confirm-actions">
        <Button kind="ghost" disabled={pending} onClick={onCancel}>
          {detailTexts.cancel}
        </Button>
        <Button type="submit" disabled={pending || (asksPrice && price === null)}>
          {detailTexts.move}
        </Button>
      </div>
    </form>
  );
}
