// A signed-in person's first shop, or joining one by invitation code; also the
// "add a shop" screen for someone who already has shops.
import { useState } from "react";
import { acceptInvitation, createShop } from "../data/account";
import { signOut } from "../data/auth";
import { authClient } from "../data/authClient";
import { errorMessage, failedFieldOf, networkText } from "../data/errors";
import { usePickShop } from "../data/shop";
import {
  BUSINESS_MODULES,
  BUSINESS_TYPES,
  businessModuleLabels,
  businessTypeLabels,
  type BusinessModule,
  type BusinessType,
} from "../domain/vocabulary";
import { maxLengthOf, SharedSchemas } from "../domain/schemas";
import { Button, ChoiceGroup, FormError, TextField, Toggle, useFocusFirstInvalid } from "../ui/FormKit";
import { AuthCard } from "./AuthCard";
import { onboardingTexts as texts } from "./texts";

type Mode = "create" | "join";

export const DEFAULT_BRANCH_NAME = "Merkez";

const SHOP_NAME_MAX = maxLengthOf(SharedSchemas.shopCreate.shape.name);

/**
 * The code field's text: blanks removed first (a pasted code often carries some),
 * then upper-cased and cut to the code's eight characters. The field has no
 * maxLength of its own, since the browser would cut a paste before the blanks go.
 */
export function invitationCodeInput(text: string): string {
  return text.replace(/\s+/g, "").toLocaleUpperCase("en-US").slice(0, 8);
}

export function OnboardingScreen({ addMode }: { addMode?: { done: () => void } }) {
  const pickShop = usePickShop();
  const [mode, setMode] = useState<Mode>("create");
  const [name, setName] = useState("");
  const [businessType, setBusinessType] = useState<BusinessType>("phone");
  const [modules, setModules] = useState<BusinessModule[]>([...BUSINESS_MODULES]);
  const [code, setCode] = useState("");
  const [running, setRunning] = useState(false);
  const [requestError, setRequestError] = useState<Partial<Record<Mode, unknown>>>({});
  const [switchFailed, setSwitchFailed] = useState(false);
  // A shop created or joined whose switch failed: the next submit only switches,
  // so a second press never makes a second shop.
  const [madeShop, setMadeShop] = useState<Partial<Record<Mode, string>>>({});
  const { formRef, refused } = useFocusFirstInvalid();

  const complete = mode === "create" ? name.trim() !== "" && modules.length > 0 : code.length === 8;

  const toggleModule = (module: BusinessModule, on: boolean) =>
    setModules((list) => (on ? [...list.filter((m) => m !== module), module] : list.filter((m) => m !== module)));

  const submit = async () => {
    if (!complete || running) return;
    setRunning(true);
    setRequestError((errors) => ({ ...errors, [mode]: undefined }));
    try {
      let shopId = madeShop[mode];
      if (!shopId) {
        try {
          shopId =
            mode === "create"
              ? await createShop({ name, businessType, branchName: DEFAULT_BRANCH_NAME, modules })
              : await acceptInvitation(code);
        } catch (error) {
          setRequestError((errors) => ({ ...errors, [mode]: error }));
          if (failedFieldOf(error)) refused();
          return;
        }
        setMadeShop((made) => ({ ...made, [mode]: shopId }));
      }
      setSwitchFailed(false);
      try {
        await pickShop(shopId);
      } catch {
        setSwitchFailed(true);
        return;
      }
      setMadeShop({});
      addMode?.done();
    } finally {
      setRunning(false);
    }
  };

  const failure = requestError[mode];
  const errorText = failure !== undefined ? errorMessage(failure) : switchFailed ? networkText : null;
  // The field a refusal names is marked until it is changed.
  const refusedField = failure !== undefined ? failedFieldOf(failure) : null;
  const editField = (apiField: string, set: (text: string) => void) => (text: string) => {
    set(text);
    if (refusedField === apiField) setRequestError((errors) => ({ ...errors, [mode]: undefined }));
  };

  return (
    <AuthCard wide title={addMode ? texts.addTitle : texts.title} formRef={formRef} onSubmit={() => void submit()}>
      <ChoiceGroup<Mode>
        options={[
          { value: "create", label: texts.create },
          { value: "join", label: texts.join },
        ]}
        value={mode}
        onChange={setMode}
      />
      {mode === "create" ? (
        <>
          <TextField
            label={texts.shopName}
            required
            autoFocus
            placeholder={texts.shopNamePlaceholder}
            maxLength={SHOP_NAME_MAX}
            value={name}
            onChange={editField("name", setName)}
            invalid={refusedField === "name"}
          />
          <ChoiceGroup<BusinessType>
            label={texts.businessType}
            options={BUSINESS_TYPES.map((type) => ({ value: type, label: businessTypeLabels[type] }))}
            value={businessType}
            onChange={setBusinessType}
          />
          <fieldset className="auth-fieldset">
            <legend className="auth-legend">{texts.modules}</legend>
            {BUSINESS_MODULES.map((module) => (
              <Toggle
                key={module}
                title={businessModuleLabels[module].name}
                sub={businessModuleLabels[module].description}
                on={modules.includes(module)}
                onChange={(on) => toggleModule(module, on)}
              />
            ))}
            <p className={modules.length === 0 ? "auth-hint auth-hint-warn" : "auth-hint"}>
              {modules.length === 0 ? texts.modulesNone : texts.modulesHint}
            </p>
          </fieldset>
        </>
      ) : (
        <TextField
          label={texts.code}
          required
          autoFocus
          mono
          autoComplete="off"
          placeholder={texts.codePlaceholder}
          value={code}
          onChange={editField("code", (text) => setCode(invitationCodeInput(text)))}
          invalid={refusedField === "code"}
        />
      )}
      <FormError text={errorText} />
      <Button type="submit" disabled={running || !complete}>
        {mode === "create" ? texts.submitCreate : texts.submitJoin}
      </Button>
      {addMode ? (
        <Button kind="ghost" onClick={addMode.done}>
          {texts.cancel}
        </Button>
      ) : (
        <Button kind="ghost" onClick={() => void signOut(authClient)}>
          {texts.signOut}
        </Button>
      )}
    </AuthCard>
  );
}
