// The new ticket, filled in at the counter while the customer waits.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { useSearchParams } from "react-router-dom";
import { contactQuery } from "../records/contacts/api";
import { CustomerPicker, type ContactSummary } from "../records/contacts/CustomerPicker";
import { useBranchChoice } from "../data/branchChoice";
import { BranchBar, branchSummaryLines } from "../ui/BranchBar";
import { useSubmission } from "../data/idempotency";
import { useReadyShop } from "../data/shop";
import { shortDate } from "../domain/dates";
import { deviceChoiceCategory, deviceChoiceLabel, DevicePicker, emptyDeviceChoice, type DeviceChoice } from "../models";
import { ChoiceGroup } from "../ui/FormKit";
import { ShieldCheckIcon } from "../ui/icons";
import { noteFirstRecorded } from "../ui/toasts";
import { afterCreate, useCreateRepair } from "./api";
import {
  anyFailed,
  checkRepairForm,
  createRepairBody,
  emptyRepairForm,
  repairSummaryLines,
  sameForm,
  type RepairForm,
  type RepairFormCheck,
} from "./formModel";
import { faultLabel, type Repair } from "../records/repairs/record";
import { RepairFormFrame } from "./RepairFormFrame";
import { formTexts } from "./texts";

type WarrantyAnswer = "yes" | "no" | null;

export function NewRepairForm() {
  const { shopId } = useReadyShop();
  const queryClient = useQueryClient();
  const branch = useBranchChoice();
  const [address] = useSearchParams();
  const presetId = address.get("contactId");

  const [customer, setCustomer] = useState<ContactSummary | null>(null);
  const [choice, setChoice] = useState<DeviceChoice>(emptyDeviceChoice);
  const [form, setForm] = useState<RepairForm>(emptyRepairForm);
  const [covered, setCovered] = useState<WarrantyAnswer>(null);
  const [errors, setErrors] = useState<RepairFormCheck | null>(null);
  const [formError, setFormError] = useState<string | null>(null);
  const [createdId, setCreatedId] = useState<string | null>(null);
  const create = useCreateRepair(shopId);
  // One key for this opening of the form: a retry after a lost answer cannot open a second ticket.
  const submission = useSubmission<Repair>({ refresh: () => afterCreate(queryClient) });

  // The customer named by the address is taken once, with their visit count.
  const preset = useQuery(contactQuery(shopId, presetId));
  const presetTaken = useRef(false);
  useEffect(() => {
    if (presetTaken.current || !preset.data) return;
    presetTaken.current = true;
    const { id, name, phone } = preset.data.contact;
    setCustomer({ id, name, phone, repairCount: preset.data.repairs.length });
  }, [preset.data]);

  const category = deviceChoiceCategory(choice);
  const deviceText = deviceChoiceLabel(choice);

  const chooseCustomer = (next: ContactSummary | null) => {
    if (next && next.id !== customer?.id) setChoice(emptyDeviceChoice);
    setCustomer(next);
  };
  const chooseDevice = (next: DeviceChoice) => {
    setChoice(next);
    setCovered(null);
  };
  const changeForm = (next: RepairForm) => {
    setForm(next);
    setErrors(null);
  };

  const save = () => {
    if (submission.pending) return;
    if (!customer) return setFormError(formTexts.chooseCustomer);
    if (!category) return setFormError(formTexts.chooseDevice);
    const check = checkRepairForm(category, form);
    setErrors(check);
    if (anyFailed(check)) return setFormError(null);
    if (!branch.branchId) return setFormError(formTexts.chooseBranch);
    const body = createRepairBody(branch.branchId, customer.id, choice, form, covered === "yes");
    if (!body) return setFormError(formTexts.chooseDevice);
    setFormError(null);
    void submission.submit(
      (idempotencyKey) => create.mutateAsync({ body, idempotencyKey }),
      (repair, way) => {
        noteFirstRecorded(way);
        setCreatedId(repair.id);
      },
    );
  };

  const lines = [...branchSummaryLines(branch), ...repairSummaryLines(customer?.name, deviceText, category, form)];
  const guarded = !createdId && ((customer !== null && customer.id !== presetId) || !sameForm(form, emptyRepairForm));
  const warranty = choice.kind === "existing" ? choice.warranty : null;

  return (
    <RepairFormFrame
      title={formTexts.newTitle}
      guard={guarded}
      leaveTo={createdId && `/repairs/${createdId}`}
      cancelTo="/repairs"
      before={<BranchBar choice={branch} />}
      customer={<CustomerPicker shopId={shopId} value={customer} onChange={chooseCustomer} />}
      device={
        customer ? (
          <DevicePicker shopId={shopId} contactId={customer.id} value={choice} onChange={chooseDevice} />
        ) : (
          <p className="rp-waiting">{formTexts.customerFirst}</p>
        )
      }
      faultsLead={
        warranty && (
          <div className="rp-warranty">
            <span>
              {formTexts.warrantyQuestion(
                Number(warranty.ticketNo),
                warranty.faults.map(faultLabel).join(", "),
                shortDate(warranty.until),
              )}
            </span>
            <ChoiceGroup<"yes" | "no">
              options={[
                { value: "yes", label: formTexts.warrantyYes },
                { value: "no", label: formTexts.warrantyNo },
              ]}
              value={covered}
              onChange={setCovered}
            />
          </div>
        )
      }
      category={category}
      form={form}
      onForm={changeForm}
      errors={errors}
      lines={lines}
      extra={
        covered === "yes" ? (
          <span className="rp-covered">
            <ShieldCheckIcon /> {formTexts.covered}
          </span>
        ) : null
      }
      error={formError ?? submission.error}
      action={{
        label: formTexts.create,
        disabled: submission.pending || !customer || !category,
        onClick: save,
      }}
    />
  );
}
