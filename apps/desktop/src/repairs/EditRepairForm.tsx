// Changes a ticket after intake: customer, device, faults and terms, and for a
// device that has left the shop its final price and warranty.
import { useQuery } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router-dom";
import { CustomerPicker, type ContactSummary } from "../records/contacts/CustomerPicker";
import { errorMessage } from "../data/errors";
import { useReadyShop } from "../data/shop";
import { formatPhone } from "../domain/phone";
import { deviceChoiceCategory, deviceChoiceLabel, DevicePicker, emptyDeviceChoice, type DeviceChoice } from "../models";
import { Button, TextField } from "../ui/FormKit";
import { ErrorScreen, LoadingScreen } from "../ui/screens";
import { Step, StepLayout, StepList, StepPage, StepSummary } from "../ui/StepForm";
import { UnsavedChangesGuard } from "../ui/UnsavedChangesGuard";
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
import { stepMarks } from "./NewRepairForm";
import { isClosed, type Repair } from "../records/repairs/record";
import { FaultsStep, TermsStep } from "./steps";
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
  const navigate = useNavigate();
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

  useEffect(() => {
    if (saved) navigate(`/repairs/${repair.id}`, { replace: true });
  }, [saved, navigate, repair.id]);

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
  const marks = stepMarks(lines);
  const guarded =
    !saved &&
    (!sameForm(form, startForm) ||
      contact.id !== repair.contact.id ||
      choice !== null ||
      handover.finalText !== startHandover.finalText ||
      handover.warrantyText !== startHandover.warrantyText);
  const identifiers = repair.identifiers.map((identifier) => identifier.value).join(" · ");

  return (
    <div className="rp-form">
      <UnsavedChangesGuard when={guarded} />
      <StepPage title={formTexts.editTitle(repair.ticketNo)}>
        <StepLayout>
          <StepList>
            <Step id="step-customer" number={1} title={formTexts.steps.customer} state={marks.state("step-customer")}>
              <div className="rp-card">
                {changingContact ? (
                  <>
                    <CustomerPicker
                      shopId={shopId}
                      onChange={(next) => {
                        if (!next) return;
                        setContact(next);
                        setChangingContact(false);
                      }}
                    />
                    <Button kind="ghost" onClick={() => setChangingContact(false)}>
                      {formTexts.cancelCustomer}
                    </Button>
                  </>
                ) : (
                  <div className="rp-picked">
                    <div>
                      <div className="rp-picked-name">{contact.name}</div>
                      {contact.phone && <div className="rp-picked-sub">{formatPhone(contact.phone)}</div>}
                    </div>
                    <Button kind="ghost" onClick={() => setChangingContact(true)}>
                      {formTexts.change}
                    </Button>
                  </div>
                )}
              </div>
            </Step>
            <Step id="step-device" number={2} title={formTexts.steps.device} state={marks.state("step-device")}>
              <div className="rp-card">
                {choice ? (
                  <>
                    <DevicePicker shopId={shopId} contactId={contact.id} value={choice} onChange={setChoice} />
                    <Button kind="ghost" onClick={() => setChoice(null)}>
                      {formTexts.keepDevice}
                    </Button>
                  </>
                ) : (
                  <div className="rp-picked">
                    <div>
                      <div className="rp-picked-name">{repair.device}</div>
                      {identifiers && <div className="rp-picked-sub mono">{identifiers}</div>}
                    </div>
                    <Button kind="ghost" onClick={() => setChoice(emptyDeviceChoice)}>
                      {formTexts.change}
                    </Button>
                  </div>
                )}
              </div>
            </Step>
            <Step id="step-faults" number={3} title={formTexts.steps.faults} state={marks.state("step-faults")}>
              {category ? (
                <FaultsStep category={category} form={form} onChange={changeForm} errors={errors} />
              ) : (
                <p className="rp-waiting">{formTexts.afterDevice}</p>
              )}
            </Step>
            <Step id="step-terms" number={4} title={formTexts.steps.terms} state={marks.terms}>
              {category ? (
                <TermsStep
                  category={category}
                  form={form}
                  onChange={changeForm}
                  errors={errors}
                  storedLock={repair.hasPasscode}
                />
              ) : (
                <p className="rp-waiting">{formTexts.afterDevice}</p>
              )}
            </Step>
            {closed && (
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
                        onChange={(text) =>
                          setHandover({ ...handover, warrantyText: text.replace(/\D/g, "").slice(0, 3) })
                        }
                      />
                    )}
                  </div>
                  <p className="rp-hint">{formTexts.handoverHint}</p>
                </div>
              </Step>
            )}
          </StepList>
          <StepSummary
            title={formTexts.summary}
            lines={lines}
            error={formError ?? (update.error ? errorMessage(update.error) : null)}
            note={marks.missing}
            action={{
              label: formTexts.save,
              tooltip: formTexts.saveTooltip,
              disabled: update.isPending,
              onClick: save,
            }}
            secondary={{ label: formTexts.cancel, onClick: () => navigate(`/repairs/${repair.id}`) }}
          />
        </StepLayout>
      </StepPage>
    </div>
  );
}
