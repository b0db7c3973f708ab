// Buying a second-hand device into a branch's stock: the seller and their national
// ID, the device, the e-Devlet check of each IMEI, its details, and the price.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { flushSync } from "react-dom";
import { useNavigate, useSearchParams } from "react-router-dom";
import { formatMoney } from "../../domain/money";
import { useBranchChoice } from "../../data/branchChoice";
import { BranchBar, branchSummaryLines } from "../../ui/BranchBar";
import { useSubmission } from "../../data/idempotency";
import { useReadyShop } from "../../data/shop";
import { ConfirmDialog } from "../../ui/Dialog";
import { Button, TextField } from "../../ui/FormKit";
import { initialPaymentChoice } from "../../ui/payment";
import { Step, StepLayout, StepList, StepPage, StepSummary } from "../../ui/StepForm";
import { UnsavedChangesGuard } from "../../ui/UnsavedChangesGuard";
import { noteFirstRecorded } from "../../ui/toasts";
import { contactQuery } from "../../records/contacts/api";
import { CustomerPicker, type ContactSummary } from "../../records/contacts/CustomerPicker";
import { NationalIdReveal } from "../../records/contacts/NationalIdReveal";
import { deviceChoiceCategory, DevicePicker, emptyDeviceChoice, type DeviceChoice } from "../../models";
import { anyStolen, ImeiRegistryCheck, useImeiRegistry, type RegistryEntry } from "../../registry";
import { itemQuery } from "../../stock";
import { refreshAfterStockChange } from "../../records/stock";
import { createDevicePurchase } from "./api";
import { DeviceDetailsStep } from "./DeviceDetailsStep";
import { checkDeviceDetails, emptyDeviceDetails, type DetailsErrors, type DeviceDetailsInput } from "./deviceDetails";
import { PurchasePriceStep } from "./PurchasePriceStep";
import {
  checkPurchasePrices,
  devicePurchaseBody,
  estimatedProfit,
  missingNote,
  purchaseSummaryLines,
  readNationalId,
  type PriceErrors,
  type PriceInput,
} from "./purchaseForm";
import { purchaseTexts as T } from "./texts";

const emptyPrices = (): PriceInput => ({ buy: "", list: "", min: "", payment: initialPaymentChoice });

const imeisOfChoice = (choice: DeviceChoice) =>
  choice.kind === "new" ? choice.identifiers.filter((i) => i.kind === "imei").map((i) => i.value) : [];

function keepOnly<T>(map: Record<string, T>, keys: readonly string[]): Record<string, T> {
  return Object.fromEntries(Object.entries(map).filter(([key]) => keys.includes(key)));
}

export function DevicePurchaseForm() {
  const { shopId } = useReadyShop();
  const [search] = useSearchParams();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const branch = useBranchChoice();
  // One key for this form: a retried save cannot record the purchase twice.
  const submission = useSubmission<Awaited<ReturnType<typeof createDevicePurchase>>>({
    refresh: () => refreshAfterStockChange(queryClient),
  });

  // Seller: undefined until the user picks or clears one; the preselected contact stands in.
  const presetId = search.get("contactId");
  const [pickedSeller, setPickedSeller] = useState<ContactSummary | null | undefined>(undefined);
  const preset = useQuery({
    ...contactQuery(shopId, presetId),
    enabled: Boolean(presetId) && pickedSeller === undefined,
  });
  const seller =
    pickedSeller !== undefined
      ? pickedSeller
      : preset.data
        ? { id: preset.data.contact.id, name: preset.data.contact.name, phone: preset.data.contact.phone }
        : null;
  const sellerRecord = useQuery(contactQuery(shopId, seller?.id));
  const storedIdTail = sellerRecord.data?.contact.nationalIdTail ?? null;
  const [noSeller, setNoSeller] = useState(false);
  const [askNoSeller, setAskNoSeller] = useState(false);
  const [idText, setIdText] = useState("");
  const [idFlag, setIdFlag] = useState(false);

  const [pick, setPick] = useState<DeviceChoice>(emptyDeviceChoice);
  const known = useQuery({
    ...itemQuery(shopId, pick.kind === "existing" ? pick.itemId : ""),
    enabled: pick.kind === "existing",
  });
  const [details, setDetails] = useState<DeviceDetailsInput>(emptyDeviceDetails);
  const [detailErrors, setDetailErrors] = useState<DetailsErrors>({});
  const [prices, setPrices] = useState<PriceInput>(emptyPrices);
  const [priceErrors, setPriceErrors] = useState<PriceErrors>({});
  const saving = submission.pending;
  const [saved, setSaved] = useState(false);

  const category = deviceChoiceCategory(pick);
  const imeis =
    pick.kind === "existing"
      ? (known.data?.item.identifiers.filter((i) => i.kind === "imei").map((i) => i.value) ?? [])
      : imeisOfChoice(pick);
  const registry = useImeiRegistry(shopId, branch.branchId, imeis, (imei, outcome) =>
    setDetails((old) => ({ ...old, edevlet: { ...old.edevlet, [imei]: outcome } })),
  );

  const nationalId = seller && !storedIdTail ? readNationalId(idText) : { valid: null, invalid: false };
  const stolen = anyStolen(imeis, details.edevlet, registry.views);
  const lines = purchaseSummaryLines({
    sellerName: seller?.name ?? null,
    noSeller,
    nationalIdInvalid: nationalId.invalid,
    pick,
    knownDeviceName: known.data?.item.device ?? null,
    details,
    imeis,
    pending: registry.pending,
    stolen,
    buy: prices.buy,
  });
  const profit = estimatedProfit(prices.buy, prices.list);
  const canSave =
    Boolean(branch.branchId) &&
    (Boolean(seller) || noSeller) &&
    category !== null &&
    !stolen &&
    !registry.pending &&
    !saving;
  const dirty =
    !saved &&
    (Boolean(seller) ||
      pick.kind === "existing" ||
      (pick.kind === "new" && pick.model !== null) ||
      prices.buy.trim() !== "");

  const chooseSeller = (contact: ContactSummary | null) => {
    setPickedSeller(contact);
    setIdText("");
    setIdFlag(false);
    if (contact) setNoSeller(false);
  };

  const changePick = (next: DeviceChoice) => {
    setPick(next);
    const keep = imeisOfChoice(next);
    setDetails((old) => ({ ...old, edevlet: keepOnly(old.edevlet, keep), sim: keepOnly(old.sim, keep) }));
  };

  const save = async () => {
    if (!canSave || !branch.branchId || !category) return;
    const detailCheck = checkDeviceDetails(details, category, imeis);
    const priceCheck = checkPurchasePrices(prices);
    setDetailErrors("errors" in detailCheck ? detailCheck.errors : {});
    setPriceErrors("errors" in priceCheck ? priceCheck.errors : {});
    if (nationalId.invalid) setIdFlag(true);
    const body = devicePurchaseBody(pick, details, prices, imeis, nationalId.valid);
    if (!body || nationalId.invalid) return;
    const purchase = { ...body, branchId: branch.branchId, ...(seller ? { contactId: seller.id } : {}) };
    await submission.submit(
      (idempotencyKey) => createDevicePurchase(shopId, purchase, idempotencyKey),
      async (answer, way) => {
        noteFirstRecorded(way);
        // The leave guard must know the form is saved before the navigation below: the
        // refresh can settle within the same task when nothing on screen shows stock.
        flushSync(() => setSaved(true));
        await refreshAfterStockChange(queryClient);
        navigate(answer.itemId ? `/stock/devices/${answer.itemId}` : `/deals/purchase/${answer.purchaseId}`, {
          replace: true,
        });
      },
    );
  };

  const summary = (
    <StepSummary
      title={T.summary}
      lines={[...branchSummaryLines(branch), ...lines]}
      extra={
        profit !== null && (
          <p className={profit < 0 ? "purchase-profit purchase-profit-loss" : "purchase-profit"}>
            {T.estimatedProfit} <strong>{formatMoney(profit)}</strong>
          </p>
        )
      }
      error={stolen ? T.stolenBlock : submission.error}
      note={registry.pending ? T.waitForCheck : missingNote(lines)}
      action={{ label: T.save, disabled: !canSave, onClick: () => void save() }}
    />
  );

  return (
    <StepPage title={T.title}>
      <UnsavedChangesGuard when={dirty} />
      <StepLayout>
        <StepList>
          <BranchBar choice={branch} />
          <Step id="step-seller" number={1} title={T.seller} state={lines[0].state}>
            {noSeller ? (
              <div className="purchase-row">
                <span>{T.sellerNotKept}</span>
                <Button kind="ghost" onClick={() => setNoSeller(false)}>
                  {T.pickSeller}
                </Button>
              </div>
            ) : (
              <>
                <CustomerPicker shopId={shopId} value={seller} onChange={chooseSeller} />
                {!seller && (
                  <Button kind="ghost" onClick={() => setAskNoSeller(true)}>
                    {T.noSeller}
                  </Button>
                )}
                {seller && storedIdTail && (
                  <NationalIdReveal shopId={shopId} contactId={seller.id} tail={storedIdTail} />
                )}
                {seller && !storedIdTail && sellerRecord.isSuccess && (
                  <TextField
                    label={T.nationalId}
                    inputMode="numeric"
                    maxLength={14}
                    value={idText}
                    error={idFlag ? T.nationalIdInvalid : null}
                    onChange={(text) => {
                      setIdText(text);
                      setIdFlag(false);
                    }}
                  />
                )}
              </>
            )}
          </Step>
          <Step id="step-device" number={2} title={T.device} state={lines[1].state}>
            <DevicePicker shopId={shopId} contactId={seller?.id ?? null} value={pick} onChange={changePick} />
          </Step>
          <Step id="step-edevlet" number={3} title={T.edevlet} state={lines[2].state}>
            {category ? (
              <ImeiRegistryCheck
                imeis={imeis}
                value={details.edevlet as Record<string, RegistryEntry>}
                onChange={(edevlet) => setDetails((old) => ({ ...old, edevlet }))}
                queries={registry}
              />
            ) : (
              <p className="purchase-hint">{T.afterDevice}</p>
            )}
          </Step>
          <Step id="step-details" number={4} title={T.details} state={lines[3].state}>
            {category ? (
              <DeviceDetailsStep
                value={details}
                onChange={(next) => {
                  setDetails(next);
                  setDetailErrors({});
                }}
                errors={detailErrors}
                category={category}
                imeis={imeis}
              />
            ) : (
              <p className="purchase-hint">{T.afterDevice}</p>
            )}
          </Step>
          <Step id="step-price" number={5} title={T.price} state={lines[4].state}>
            <PurchasePriceStep
              value={prices}
              onChange={(next) => {
                setPrices(next);
                setPriceErrors({});
              }}
              errors={priceErrors}
            />
          </Step>
        </StepList>
        {summary}
      </StepLayout>
      <ConfirmDialog
        open={askNoSeller}
        title={T.noSellerTitle}
        body={T.noSellerBody}
        actionLabel={T.noSellerConfirm}
        cancelLabel={T.pickSeller}
        onConfirm={() => {
          setAskNoSeller(false);
          chooseSeller(null);
          setNoSeller(true);
        }}
        onCancel={() => setAskNoSeller(false)}
      />
    </StepPage>
  );
}
