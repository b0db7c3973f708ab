// Changes a ticket after intake: customer, device, faults and terms, and for a
// device that has left the shop its final price and warranty.
import { useQuery } from "@tanstack/react-query";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { CustomerPicker, type ContactSummary } from "../records/contacts/CustomerPicker";
import { errorMessage } from "../data/errors";
import { useReadyShop } from "../data/shop";
import { formatPhone } from "../domain/phone";
import { deviceChoiceCategory, deviceChoiceLabel, DevicePicker, emptyDeviceChoice, type DeviceChoice } from "../models";
import { Button, cx, TextField } from "../ui/FormKit";
import { ErrorScreen, LoadingScreen } from "../ui/screens";
import { Step } from "../ui/StepForm";
import { repairQuery, useUpdateRepair } from "./api";
import {
  anyFailed,
  checkHandover,
  checkRepairForm,
  handoverFromRecord,
  repairFormFromRecord,
  repairSummaryLines,
  sameForm,
  updateRepairBody,
  type HandoverForm,
  type RepairForm,
  type RepairFormCheck,
} from "./formModel";
import { isClosed, type Repair } from "../records/repairs/record";
import { RepairFormFrame } from "./RepairFormFrame";
import { formTexts } from "./texts";

export function EditRepairPage({ repairId }: { repairId: string }) {
  const { shopId } = useReadyShop();
  const query = useQuery(repairQuery(shopId, repairId));
  // The form starts from the record as it was when the page opened.
  const [start, setStart] = useState<Repair | null>(null);
  useEffect(() => {
    if (query.data && !start) setStart(query.data);
  }, [query.data, start]);
  if (query.isError && !start)
    return <ErrorScreen message={errorMessage(query.error)} retry={() => void query.refetch()} />;
  if (!start) return <LoadingScreen />;
  return <EditRepairForm repair={start} />;
}

export function EditRepairForm({ repair }: { repair: Repair }) {
  const { shopId } = useReadyShop();
  const [startForm] = useState(() => repairFormFromRecord(repair));
  const [startHandover] = useState(() => handoverFromRecord(repair));
  const [form, setForm] = useState<RepairForm>(startForm);
  const [contact, setContact] = useState<ContactSummary>(repair.contact);
  const [changingContact, setChangingContact] = useState(false);
  const [choice, setChoice] = useState<DeviceChoice | null>(null);
  const [handover, setHandover] = useState<HandoverForm>(startHandover);
  const [errors, setErrors] = useState<RepairFormCheck | null>(null);
  const [formError, setFormError] = useState<string | null>(null);
  const [saved, setSaved] = useState(false);
  const update = useUpdateRepair(shopId, repair.id);
  const sending = useRef(false);

  const category = choice ? deviceChoiceCategory(choice) : repair.category;
  const deviceText = choice ? deviceChoiceLabel(choice) : repair.device;
  const closed = isClosed(repair);
  const handoverCheck = checkHandover(repair, handover);

  const changeForm = (next: RepairForm) => {
    setForm(next);
    setErrors(null);
  };

  const save = () => {
    if (sending.current || update.isPending) return;
    const body = updateRepairBody(repair, { form, contactId: contact.id, choice, handover });
    if (!body || !category) return setFormError(formTexts.chooseDevice);
    const check = checkRepairForm(category, form);
    setErrors(check);
    if (anyFailed(check) || anyFailed(handoverCheck)) return setFormError(null);
    setFormError(null);
    sending.current = true;
    update.mutate(body, {
      onSuccess: () => setSaved(true),
      onSettled: () => {
        sending.current = false;
      },
    });
  };

  const lines = repairSummaryLines(contact.name, deviceText, category, form);
  const guarded =
    !saved &&
    (!sameForm(form, startForm) ||
      contact.id !== repair.contact.id ||
      choice !== null ||
      handover.finalText !== startHandover.finalText ||
      handover.warrantyText !== startHandover.warrantyText);
  const identifiers = repair.identifiers.map((identifier) => identifier.value).join(" · ");

  return (
    <RepairFormFrame
      title={formTexts.editTitle(repair.ticketNo)}
      guard={guarded}
      leaveTo={saved ? `/repairs/${repair.id}` : null}
      cancelTo={`/repairs/${repair.id}`}
      customer={
        <Changeable
          open={changingContact}
          picker={
            <CustomerPicker
              shopId={shopId}
              onChange={(next) => {
                if (!next) return;
                setContact(next);
                setChangingContact(false);
              }}
            />
          }
          backLabel={formTexts.cancelCustomer}
          onBack={() => setChangingContact(false)}
          onOpen={() => setChangingContact(true)}
          name={contact.name}
          sub={contact.phone && formatPhone(contact.phone)}
        />
      }
      device={
        <Changeable
          open={choice !== null}
          picker={choice && <DevicePicker shopId={shopId} contactId={contact.id} value={choice} onChange={setChoice} />}
          backLabel={formTexts.keepDevice}
          onBack={() => setChoice(null)}
          onOpen={() => setChoice(emptyDeviceChoice)}
          name={repair.device}
          sub={identifiers}
          subClass="mono"
        />
      }
      after={
        closed && (
          <Step
            id="step-handover"
            number={5}
            title={formTexts.steps.handover}
            state={anyFailed(handoverCheck) ? "bad" : "done"}
          >
            <div className="rp-card">
              <div className="rp-two">
                <TextField
                  label={formTexts.finalPrice}
                  inputMode="decimal"
                  value={handover.finalText}
                  maxLength={20}
                  error={handoverCheck.finalPrice ? formTexts.badAmount : null}
                  onChange={(finalText) => setHandover({ ...handover, finalText })}
                />
                {repair.status === "delivered" && (
                  <TextField
                    label={formTexts.warrantyDays}
                    inputMode="numeric"
                    value={handover.warrantyText}
                    maxLength={3}
                    error={handoverCheck.warranty ? formTexts.badWarranty : null}
                    onChange={(text) => setHandover({ ...handover, warrantyText: text.replace(/\D/g, "").slice(0, 3) })}
                  />
                )}
              </div>
              <p className="rp-hint">{formTexts.handoverHint}</p>
            </div>
          </Step>
        )
      }
      category={category}
      form={form}
      onForm={changeForm}
      errors={errors}
      storedLock={repair.hasPasscode}
      lines={lines}
      error={formError ?? (update.error ? errorMessage(update.error) : null)}
      action={{ label: formTexts.save, disabled: update.isPending, onClick: save }}
    />
  );
}

interface ChangeableProps {
  open: boolean;
  picker: ReactNode;
  backLabel: string;
  onBack: () => void;
  onOpen: () => void;
  name: string;
  sub: string | null;
  subClass?: string;
}

/** What the ticket holds now with the button that opens its picker, or the open picker with one that goes back. */
function Changeable({ open, picker, backLabel, onBack, onOpen, name, sub, subClass }: ChangeableProps) {
  if (open) {
    return (
      <>
        {picker}
        <Button kind="ghost" onClick={onBack}>
          {backLabel}
        </Button>
      </>
    );
  }
  return (
    <div className="rp-picked">
      <div>
        <div className="rp-picked-name">{name}</div>
        {sub && <div className={cx("rp-picked-sub", subClass)}>{sub}</div>}
      </div>
      <Button kind="ghost" onClick={onOpen}>
        {formTexts.change}
      </Button>
    </div>
  );
}
