// What the new-contact and edit-contact forms share: the heading and name, the footer
// with the error beside cancel and save, the unsaved-changes guard, and leaving the
// form once it has done its work.
import { useEffect, useState, type FormEvent, type ReactNode } from "react";
import { useNavigate } from "react-router-dom";
import { titleCaseName } from "../domain/identifiers";
import { Button, FormError, TextField } from "../ui/FormKit";
import { UnsavedChangesGuard } from "../ui/UnsavedChangesGuard";
import { contactTexts } from "../records/contacts/texts";

/** Where the form goes once saved; set after the guard is off, followed on the next render. */
export function useLeaveTo(): [string | null, (to: string) => void] {
  const navigate = useNavigate();
  const [leaveTo, setLeaveTo] = useState<string | null>(null);
  useEffect(() => {
    if (leaveTo) navigate(leaveTo, { replace: true });
  }, [leaveTo, navigate]);
  return [leaveTo, setLeaveTo];
}

export interface ContactFormFrameProps {
  heading: string;
  name: string;
  onName: (name: string) => void;
  /** Typed changes that leaving would lose (the guard asks first). */
  guard: boolean;
  error: string | null;
  canSave: boolean;
  onSubmit: () => Promise<void>;
  /** Where cancel goes. */
  cancelTo: string;
  /** Before the error in the footer (e.g. deleting the contact). */
  footerStart?: ReactNode;
  children: ReactNode;
}

export function ContactFormFrame({
  heading,
  name,
  onName,
  guard,
  error,
  canSave,
  onSubmit,
  cancelTo,
  footerStart,
  children,
}: ContactFormFrameProps) {
  const navigate = useNavigate();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void onSubmit();
  };
  return (
    <form className="ct-form" onSubmit={submit} noValidate>
      <UnsavedChangesGuard when={guard} />
      <h2>{heading}</h2>
      <TextField
        label={contactTexts.name}
        required
        autoFocus
        maxLength={120}
        value={name}
        onChange={(text) => onName(titleCaseName(text))}
      />
      {children}
      <div className="fs-footer">
        {footerStart}
        <div className="ct-footer-error">
          <FormError text={error} />
        </div>
        <Button kind="ghost" onClick={() => navigate(cancelTo)}>
          {contactTexts.cancel}
        </Button>
        <Button type="submit" disabled={!canSave}>
          {contactTexts.save}
        </Button>
      </div>
    </form>
  );
}
