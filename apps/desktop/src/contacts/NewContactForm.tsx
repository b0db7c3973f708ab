// A new contact. The fields go to the server as typed; it trims, normalises and
// checks them. A number another contact holds opens that contact instead.
import { useQueryClient } from "@tanstack/react-query";
import { useRef, useState } from "react";
import { ApiError, errorMessage } from "../data/errors";
import { TextField } from "../ui/FormKit";
import { showToast } from "../ui/toasts";
import { afterContactCreated, createContact, fetchContact } from "../records/contacts/api";
import { ContactFormFrame, useLeaveTo } from "./ContactFormFrame";
import { isNationalIdTextInvalid } from "../records/contacts/rules";
import { contactTexts } from "../records/contacts/texts";

export interface NewContactFormProps {
  shopId: string;
  prefillName: string;
  prefillPhone: string;
}

/** The id a contact_exists refusal names, if any. */
export function existingContactId(failure: unknown): string | null {
  if (!(failure instanceof ApiError) || failure.code !== "contact_exists") return null;
  const id = (failure.details as { contactId?: unknown } | undefined)?.contactId;
  return typeof id === "string" ? id : null;
}

export function NewContactForm({ shopId, prefillName, prefillPhone }: NewContactFormProps) {
  const queryClient = useQueryClient();
  const [name, setName] = useState(prefillName);
  const [phone, setPhone] = useState(prefillPhone);
  const [email, setEmail] = useState("");
  const [nationalId, setNationalId] = useState("");
  const [pending, setPending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [leaveTo, setLeaveTo] = useLeaveTo();
  const running = useRef(false);

  const idInvalid = isNationalIdTextInvalid(nationalId);
  const canSave = name.trim() !== "" && !idInvalid && !pending;
  const dirty = name !== prefillName || phone !== prefillPhone || email.trim() !== "" || nationalId.trim() !== "";

  const openExisting = async (contactId: string) => {
    // Say whose number it is; the rest of what was typed is not kept.
    const holder = await fetchContact(shopId, contactId).catch(() => null);
    showToast({
      ok: true,
      title: contactTexts.duplicateNotice(holder?.contact.name ?? phone.trim()),
      body: contactTexts.duplicateNoticeBody,
    });
    setLeaveTo(`/contacts/${contactId}`);
  };

  const submit = async () => {
    if (running.current || !canSave) return;
    running.current = true;
    setPending(true);
    setError(null);
    try {
      const contact = await createContact(shopId, { name, phone, email, nationalId });
      void afterContactCreated(queryClient, shopId);
      setLeaveTo(`/contacts/${contact.id}`);
    } catch (failure) {
      const existing = existingContactId(failure);
      if (existing) await openExisting(existing);
      else setError(errorMessage(failure));
    } finally {
      running.current = false;
      setPending(false);
    }
  };

  return (
    <ContactFormFrame
      heading={contactTexts.newHeading}
      name={name}
      onName={setName}
      guard={dirty && leaveTo === null}
      error={error}
      canSave={canSave}
      onSubmit={submit}
      cancelTo="/contacts"
    >
      <div className="ct-two">
        <TextField
          label={contactTexts.phone}
          type="tel"
          inputMode="tel"
          placeholder={contactTexts.phonePlaceholder}
          value={phone}
          onChange={setPhone}
        />
        <TextField label={contactTexts.email} type="email" inputMode="email" value={email} onChange={setEmail} />
      </div>
      <TextField
        label={contactTexts.nationalId}
        inputMode="numeric"
        maxLength={14}
        mono
        value={nationalId}
        error={idInvalid ? contactTexts.invalidNationalId : null}
        onChange={setNationalId}
      />
    </ContactFormFrame>
  );
}
