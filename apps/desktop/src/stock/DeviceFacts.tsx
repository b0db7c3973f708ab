// The fact chips of a device: condition, origin, and the branch that holds it.
import { deviceConditionLabels, type DeviceCondition, type DeviceOrigin } from "../domain/vocabulary";
import { GlobeIcon, PhoneIcon, ShopIcon, TurkishFlagIcon } from "../ui/icons";
import { FactChip } from "../ui/pieces";
import { factTexts } from "./texts";

export interface DeviceFactsProps {
  condition: DeviceCondition | null;
  refurbished: boolean;
  origin: DeviceOrigin | null;
  branchName?: string | null;
  compact?: boolean;
}

export function DeviceFacts({ condition, refurbished, origin, branchName, compact = false }: DeviceFactsProps) {
  if (!condition && !origin && !branchName) return null;
  return (
    <span className="st-facts">
      {condition && (
        <FactChip
          icon={<PhoneIcon />}
          title={factTexts.condition}
          label={
            refurbished
              ? `${factTexts.refurbished}${deviceConditionLabels[condition]}`
              : deviceConditionLabels[condition]
          }
          tone={condition === "faulty" ? "danger" : undefined}
        />
      )}
      {origin === "abroad" && <FactChip icon={<GlobeIcon />} title={factTexts.origin} label={factTexts.abroad} />}
      {origin === "tr" &&
        (compact ? (
          <FactChip icon={<TurkishFlagIcon />} title={`${factTexts.origin}: ${factTexts.turkey}`} />
        ) : (
          <FactChip icon={<TurkishFlagIcon />} title={factTexts.origin} label={factTexts.turkey} />
        ))}
      {branchName && <FactChip icon={<ShopIcon />} title={factTexts.branch} label={branchName} />}
    </span>
  );
}
