// Chooses the device a repair or purchase concerns: one the person brought or sold
// before, one found by its IMEI or serial, or a new one described by its model.
import { useQuery } from "@tanstack/react-query";
import { contactQuery } from "../records/contacts/api";
import { deviceCategoryLabels } from "../domain/vocabulary";
import { shortDate } from "../domain/dates";
import { cx } from "../ui/FormKit";
import { Badge } from "../ui/pieces";
import { choiceOfDevice, choiceOfModel, emptyDeviceChoice, type DeviceChoice } from "./deviceChoice";
import type { DeviceSummary } from "./api";
import { ModelPicker } from "./ModelPicker";
import { ModelVariantChoice } from "./ModelVariantChoice";
import { pickerTexts } from "./texts";
import "./models.css";

export interface DevicePickerProps {
  shopId: string;
  /** The chosen person, whose devices on record are offered first. */
  contactId?: string | null;
  value: DeviceChoice;
  onChange: (choice: DeviceChoice) => void;
}

/** The known devices, with a device found by its identifier first when it is not among them. */
export function knownDeviceCards(known: readonly DeviceSummary[], value: DeviceChoice): DeviceSummary[] {
  if (value.kind !== "existing" || known.some((d) => d.id === value.itemId)) return [...known];
  return [{ id: value.itemId, device: value.device, category: value.category, warranty: value.warranty }, ...known];
}

const noDevices: readonly DeviceSummary[] = [];

export function DevicePicker({ shopId, contactId, value, onChange }: DevicePickerProps) {
  const contact = useQuery(contactQuery(shopId, contactId));
  const knownDevices = (contactId && contact.data?.items) || noDevices;
  if (value.kind === "new" && value.model) {
    return <ModelVariantChoice shopId={shopId} value={value} model={value.model} onChange={onChange} />;
  }
  const cards = knownDeviceCards(knownDevices, value);
  const chosenId = value.kind === "existing" ? value.itemId : null;
  return (
    <div className="md-device-picker">
      {cards.length > 0 && (
        <>
          <div className="ui-choice-label">{pickerTexts.knownDevices}</div>
          <div className="md-device-cards">
            {cards.map((device) => (
              <button
                key={device.id}
                type="button"
                aria-pressed={device.id === chosenId}
                className={cx("md-device-card", device.id === chosenId && "md-device-card-on")}
                onClick={() => onChange(device.id === chosenId ? emptyDeviceChoice : choiceOfDevice(device))}
              >
                <strong>{device.device}</strong>
                <span className="muted">{deviceCategoryLabels[device.category]}</span>
                {(device.identifiers ?? []).map((identifier) => (
                  <span key={`${identifier.kind}${identifier.value}`} className="mono md-device-id">
                    {identifier.kind === "imei" ? pickerTexts.imeiTag : pickerTexts.serialTag}: {identifier.value}
                  </span>
                ))}
                {device.warranty && (
                  <Badge
                    tone="green"
                    label={`${pickerTexts.warrantyBefore}${shortDate(device.warranty.until)}${pickerTexts.warrantyAfter}`}
                  />
                )}
              </button>
            ))}
          </div>
        </>
      )}
      {chosenId === null && (
        <>
          {cards.length > 0 && <div className="ui-choice-label">{pickerTexts.orNew}</div>}
          <ModelPicker shopId={shopId} onPick={(model) => onChange(choiceOfModel(model))} />
        </>
      )}
    </div>
  );
}
