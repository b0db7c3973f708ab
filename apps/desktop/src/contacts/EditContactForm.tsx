// Changes to a contact, and its deletion for owners and managers. The stored
// national id is never loaded into the form: it can be shown, replaced or removed.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useRef, useState } from "react";
import { useNavigate } from "react-router-dom";
import { errorMessage } from "../data/errors";
import { useReadyShop } from "../data/shop";
import { formatPhone } from "../domain/phone";
import { ConfirmDialog } from "../ui/Dialog";
import { Button, TextField } from "../ui/FormKit";
import { ErrorScreen, LoadingScreen } from "../ui/screens";
import {
  afterContactDeleted,
  afterContactUpdated,
  contactQuery,
  deleteContact,
  updateContact,
  type Contact,
} from "../records/contacts/api";
import { ContactFormFrame, useLeaveTo } from "./ContactFormFrame";
import { existingContactId } from "./NewContactForm";
import { NationalIdReveal } from "../records/contacts/NationalIdReveal";
import { contactUpdateBody, isNationalIdTextInvalid } from "../records/contacts/rules";
import { contactTexts } from "../records/contacts/texts";

export function EditContactForm({ shopId, contactId }: { shopId: string; contactId: string }) {
  const query = useQuery(contactQuery(shopId, contactId));
  // A failed refresh must not take the typed fields away.
  if (query.data) return <ContactEditor shopId={shopId} contact={query.data.contact} />;
  if (query.isError) return <ErrorScreen message={errorMessage(query.error)} retry={() => void query.refetch()} />;
  return <LoadingScreen />;
}

function ContactEditor({ shopId, contact }: { shopId: string; contact: Contact }) {
  const queryClient = useQueryClient();
  const navigate = useNavigate();
  const { role } = useReadyShop();
  const [initial] = useState(() => ({
    name: contact.name,
    phone: contact.phone ? formatPhone(contact.phone) : "",
    email: contact.email ?? "",
  }));
  const [name, setName] = useState(initial.name);
  const [phone, setPhone] = useState(initial.phone);
  const [email, setEmail] = useState(initial.email);
  const [newId, setNewId] = useState("");
  const [removeId, setRemoveId] = useState(false);
  const [pending, setPending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [takenBy, setTakenBy] = useState<string | null>(null);
  const [asking, setAsking] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const [leaveTo, setLeaveTo] = useLeaveTo();
  const running = useRef(false);

  const idInvalid = isNationalIdTextInvalid(newId);
  const canSave = name.trim() !== "" && !idInvalid && !pending;
  const dirty =
    name !== initial.name || phone !== initial.phone || email !== initial.email || newId.trim() !== "" || removeId;

  const submit = async () => {
    if (running.current || !canSave) return;
    running.current = true;
    setPending(true);
    setError(null);
    setTakenBy(null);
    try {
      const body = contactUpdateBody(
        { name, phone, email },
        removeId ? { kind: "remove" } : { kind: "set", text: newId },
      );
      await updateContact(shopId, contact.id, body);
      void afterContactUpdated(queryClient, shopId, contact.id);
      setLeaveTo(`/contacts/${contact.id}`);
    } catch (failure) {
      const other = existingContactId(failure);
      if (other) setTakenBy(other);
      else setError(errorMessage(failure));
    } finally {
      running.current = false;
      setPending(false);
    }
  };

  const confirmDelete = async () => {
    if (running.current) return;
    running.current = true;
    setDeleting(true);
    setError(null);
    try {
      await deleteContact(shopId, contact.id);
      setAsking(false);
      void afterContactDeleted(queryClient, shopId);
      setLeaveTo("/contacts");
    } catch (failure) {
      setAsking(false);
      setError(errorMessage(failure));
    } finally {
      running.current = false;
      setDeleting(false);
    }
  };

  return (
    <ContactFormFrame
      heading={contactTexts.editHeading}
      name={name}
      onName={setName}
      guard={dirty && leaveTo === null}
      error={error}
      canSave={canSave}
      onSubmit={submit}
      cancelTo={`/contacts/${contact.id}`}
      footerStart={
        role !== "staff" && (
          <Button kind="ghost" className="ct-danger-link" onClick={() => setAsking(true)}>
            {contactTexts.delete}
          </Button>
        )
      }
    >
      <div className="ct-two">
        <div>
          <TextField
            label={contactTexts.phone}
            type="tel"
            inputMode="tel"
            placeholder={contactTexts.phonePlaceholder}
            value={phone}
            error={takenBy ? contactTexts.phoneTaken : null}
            onChange={(text) => {
              setPhone(text);
              setTakenBy(null);
            }}
          />
          {takenBy && (
            <Button kind="ghost" onClick={() => navigate(`/contacts/${takenBy}`)}>
              {contactTexts.openOther}
            </Button>
          )}
        </div>
        <TextField label={contactTexts.email} type="email" inputMode="email" value={email} onChange={setEmail} />
      </div>
      <p className="fs-hint ct-hint-tight">{contactTexts.emptyRemoves}</p>
      <NationalIdFields
        shopId={shopId}
        contact={contact}
        value={newId}
        invalid={idInvalid}
        removed={removeId}
        onChange={setNewId}
        onRemove={() => {
          setRemoveId(true);
          setNewId("");
        }}
        onUndo={() => setRemoveId(false)}
      />
      <ConfirmDialog
        open={asking}
        title={contactTexts.delete}
        body={contactTexts.deleteBody(contact.name)}
        actionLabel={contactTexts.delete}
        pending={deleting}
        onCancel={() => !deleting && setAsking(false)}
        onConfirm={() => void confirmDelete()}
      />
    </ContactFormFrame>
  );
}

interface NationalIdFieldsProps {
  shopId: string;
  contact: Contact;
  value: string;
  invalid: boolean;
  removed: boolean;
  onChange: (text: string) => void;
  onRemove: () => void;
  onUndo: () => void;
}

/** No number stored, a number stored, or the stored number marked for removal. */
function NationalIdFields({
  shopId,
  contact,
  value,
  invalid,
  removed,
  onChange,
  onRemove,
  onUndo,
}: NationalIdFieldsProps) {
  if (removed) {
    return (
      <div className="ct-id-removed">
        <span>{contactTexts.nationalIdRemoved}</span>
        <Button kind="ghost" onClick={onUndo}>
          {contactTexts.undo}
        </Button>
      </div>
    );
  }
  const stored = contact.nationalIdTail !== null;
  return (
    <>
      {stored && <NationalIdReveal shopId={shopId} contactId={contact.id} tail={contact.nationalIdTail as string} />}
      <TextField
        label={stored ? contactTexts.newNationalId : contactTexts.nationalId}
        inputMode="numeric"
        maxLength={14}
        mono
        value={value}
        error={invalid ? contactTexts.invalidNationalId : null}
        onChange={onChange}
      />
      {stored && (
        <Button kind="ghost" className="ct-danger-link" onClick={onRemove}>
          {contactTexts.removeNationalId}
        </Button>
      )}
    </>
  );
}
