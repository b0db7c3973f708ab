// The chosen model's storage, colour and identifiers.
import { useState } from "react";
import { deviceCategoryLabels } from "../domain/vocabulary";
import { Button, TextField } from "../ui/FormKit";
import type { DeviceModel } from "./api";
import { ChoiceChips } from "./ChoiceChips";
import {
  choiceOfDevice,
  deviceChoiceLabel,
  emptyDeviceChoice,
  storageLabel,
  type DeviceChoice,
  type NewDeviceChoice,
} from "./deviceChoice";
import { IdentifiersInput } from "./IdentifiersInput";
import { pickerTexts } from "./texts";

export interface ModelVariantChoiceProps {
  shopId: string;
  value: NewDeviceChoice;
  model: DeviceModel;
  onChange: (choice: DeviceChoice) => void;
}

const OTHER = "\u0000other";

export function ModelVariantChoice({ shopId, value, model, onChange }: ModelVariantChoiceProps) {
  const hasColors = model.colorOptions.length > 0;
  const [freeColor, setFreeColor] = useState(
    !hasColors || (value.color !== "" && !model.colorOptions.includes(value.color)),
  );
  const colorChip = freeColor ? OTHER : model.colorOptions.includes(value.color) ? value.color : OTHER;

  return (
    <div className="md-variant">
      <div className="md-variant-summary">
        <strong>{deviceChoiceLabel(value)}</strong>
        <span className="muted">{deviceCategoryLabels[model.category]}</span>
        <Button kind="ghost" onClick={() => onChange(emptyDeviceChoice)}>
          {pickerTexts.change}
        </Button>
      </div>
      {model.storageOptions.length > 1 && (
        <ChoiceChips
          label={pickerTexts.storage}
          options={model.storageOptions.map((gb) => ({ value: gb, label: storageLabel(gb) }))}
          value={value.storageGb}
          onChange={(gb) => onChange({ ...value, storageGb: gb })}
        />
      )}
      {hasColors && (
        <ChoiceChips
          label={pickerTexts.color}
          options={[
            ...model.colorOptions.map((c) => ({ value: c, label: c })),
            { value: OTHER, label: pickerTexts.otherColor },
          ]}
          value={colorChip}
          onChange={(chip) => {
            if (chip === OTHER) {
              setFreeColor(true);
              onChange({ ...value, color: "" });
            } else {
              setFreeColor(false);
              onChange({ ...value, color: chip });
            }
          }}
        />
      )}
      {freeColor &&
        (hasColors ? (
          <input
            className="ui-input"
            aria-label={pickerTexts.color}
            placeholder={pickerTexts.colorPlaceholder}
            maxLength={30}
            value={value.color}
            onChange={(e) => onChange({ ...value, color: e.target.value })}
          />
        ) : (
          <TextField
            label={pickerTexts.color}
            placeholder={pickerTexts.colorPlaceholder}
            maxLength={30}
            value={value.color}
            onChange={(color) => onChange({ ...value, color })}
          />
        ))}
      <IdentifiersInput
        key={model.id}
        shopId={shopId}
        category={model.category}
        identifiers={value.identifiers}
        onChange={(identifiers) => onChange({ ...value, identifiers })}
        onKnown={(device) => onChange(choiceOfDevice(device))}
      />
    </div>
  );
}
