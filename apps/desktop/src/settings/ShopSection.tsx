// The owner's shop section: the business modules, the repair defaults and the data export.
import { useState } from "react";
import { BUSINESS_MODULES, businessModuleLabels, type BusinessModule } from "../domain/vocabulary";
import { useShop, useUpdateShop, type Shop } from "../data/account";
import { errorMessage } from "../data/errors";
import { useReadyShop } from "../data/shop";
import { Button, ChoiceGroup, FormError, TextField, Toggle } from "../ui/FormKit";
import { Card } from "../ui/pieces";
import { ErrorScreen, LoadingScreen } from "../ui/screens";
import { DataCard } from "./DataCard";
import { DAYS_MAX_LENGTH, daysFieldText, daysValue, sameModuleSet, switchModule } from "./rules";
import { settingsTexts } from "./texts";

export function ShopSection() {
  const { shopId } = useReadyShop();
  const shop = useShop(shopId);
  if (shop.isPending) return <LoadingScreen />;
  if (shop.isError) return <ErrorScreen message={errorMessage(shop.error)} retry={() => void shop.refetch()} />;
  const stored = shop.data.shop;
  return (
    <>
      <ModulesCard shopId={shopId} stored={stored.modules} />
      {stored.modules.includes("repairs") && (
        <>
          <DaysSettingCard
            shopId={shopId}
            title={settingsTexts.warranty.title}
            hint={settingsTexts.warranty.hint}
            presets={[30, 90, 180, 365]}
            min={0}
            max={730}
            stored={stored.repairWarrantyDays}
            field="repairWarrantyDays"
          />
          <DaysSettingCard
            shopId={shopId}
            title={settingsTexts.pickup.title}
            hint={settingsTexts.pickup.hint}
            presets={[7, 15, 30, 60]}
            min={1}
            max={365}
            stored={stored.pickupDays}
            field="pickupDays"
          />
        </>
      )}
      <DataCard />
    </>
  );
}

/**
 * Follows a stored value without being rebuilt: when the stored value changes (its
 * own save among others) the draft takes it, and whatever else the card holds, such
 * as its saved mark, stays.
 */
function useFollowedDraft<T>(stored: T, same: (a: T, b: T) => boolean) {
  const [draft, setDraft] = useState(stored);
  const [seen, setSeen] = useState(stored);
  if (!same(seen, stored)) {
    setSeen(stored);
    setDraft(stored);
  }
  return [draft, setDraft] as const;
}

function ModulesCard({ shopId, stored }: { shopId: string; stored: BusinessModule[] }) {
  const texts = settingsTexts.modules;
  const update = useUpdateShop(shopId);
  const [chosen, setChosen] = useFollowedDraft(stored, sameModuleSet);
  const [saved, setSaved] = useState(false);

  const toggle = (module: BusinessModule, on: boolean) => {
    setChosen(switchModule(chosen, module, on));
    setSaved(false);
  };
  const save = () => update.mutate({ modules: chosen }, { onSuccess: () => setSaved(true) });
  const problem = update.isError ? errorMessage(update.error) : chosen.length === 0 ? texts.noneOn : null;
  const canSave = !sameModuleSet(chosen, stored) && chosen.length > 0 && !update.isPending;

  return (
    <Card title={texts.title}>
      <p className="settings-hint">{texts.hint}</p>
      {BUSINESS_MODULES.map((module) => (
        <Toggle
          key={module}
          title={businessModuleLabels[module].name}
          sub={businessModuleLabels[module].description}
          on={chosen.includes(module)}
          onChange={(on) => toggle(module, on)}
        />
      ))}
      <FormError text={problem} />
      <div className="settings-actions">
        <Button onClick={save} disabled={!canSave}>
          {settingsTexts.save}
        </Button>
        {saved && <span className="settings-saved">{texts.saved}</span>}
      </div>
    </Card>
  );
}

type DaysField = keyof Pick<Shop, "repairWarrantyDays" | "pickupDays">;

interface DaysSettingCardProps {
  shopId: string;
  title: string;
  hint: string;
  presets: readonly number[];
  min: number;
  max: number;
  stored: number;
  field: DaysField;
}

function DaysSettingCard({ shopId, title, hint, presets, min, max, stored, field }: DaysSettingCardProps) {
  const update = useUpdateShop(shopId);
  const [text, setText] = useFollowedDraft(String(stored), (a, b) => a === b);
  const [saved, setSaved] = useState(false);
  const value = daysValue(text, min, max);

  const change = (next: string) => {
    if (next !== text) setSaved(false);
    setText(next);
  };
  const save = () => {
    if (value === null) return;
    update.mutate({ [field]: value }, { onSuccess: () => setSaved(true) });
  };
  const canSave = value !== null && value !== stored && !update.isPending;
  const presetChosen = presets.find((preset) => text !== "" && preset === Number(text));

  return (
    <Card title={title}>
      <p className="settings-hint">{hint}</p>
      <ChoiceGroup
        options={presets.map((preset) => ({ value: String(preset), label: settingsTexts.days.preset(preset) }))}
        value={presetChosen === undefined ? null : String(presetChosen)}
        onChange={change}
      />
      <TextField
        className="settings-days-field"
        label={settingsTexts.days.field}
        inputMode="numeric"
        maxLength={DAYS_MAX_LENGTH}
        value={text}
        onChange={(typed) => change(daysFieldText(typed))}
        error={text !== "" && value === null ? settingsTexts.days.range(min, max) : null}
      />
      <FormError text={update.isError ? errorMessage(update.error) : null} />
      <div className="settings-actions">
        <Button onClick={save} disabled={!canSave}>
          {settingsTexts.save}
        </Button>
        {saved && <span className="settings-saved">{settingsTexts.saved}</span>}
      </div>
    </Card>
  );
}
