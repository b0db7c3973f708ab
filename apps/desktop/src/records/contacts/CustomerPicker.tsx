// The person a repair, sale or purchase belongs to: search the shop's contacts,
// pick one, or enter a new one in place. A phone number that another contact
// already holds picks that contact. The picker sits inside its host's form, so it
// has no form of its own and keeps Enter from submitting the host.
import { useInfiniteQuery, useQueryClient } from "@tanstack/react-query";
import { useRef, useState, type KeyboardEvent } from "react";
import { ApiError, codeMessage, errorMessage } from "../../data/errors";
import { titleCaseName } from "../../domain/identifiers";
import { formatPhone } from "../../domain/phone";
import { Button, FormError, TextField } from "../../ui/FormKit";
import { formStyles } from "../../ui/formStyles";
import { useDebounced } from "../../ui/listTools";
import { SearchOptions, useSearchListbox } from "../../ui/SearchListbox";
import { showToast } from "../../ui/toasts";
import { afterContactCreated, contactsQuery, createContact, fetchContact, type ContactSummary } from "./api";
import { contactTexts, pickerTexts } from "./texts";
import { pickerNewLabelQuery, pickerPrefill } from "./rules";
import "./contacts.css";

export type { ContactSummary };

export interface CustomerPickerProps {
  shopId: string;
  value?: ContactSummary | null;
  onChange: (contact: ContactSummary | null) => void;
  /**
   * Whether the search takes the focus when the form opens; a form whose first
   * field is elsewhere (the sale's basket) says no. After "Değiştir" it always does.
   */
  autoFocus?: boolean;
}

export function CustomerPicker({ shopId, value, onChange, autoFocus = true }: CustomerPickerProps) {
  const [changing, setChanging] = useState(false);
  if (value) {
    const clear = () => {
      setChanging(true);
      onChange(null);
    };
    return <PickedCustomer value={value} onChange={clear} />;
  }
  return <ChooseCustomer shopId={shopId} onChange={onChange} autoFocus={autoFocus || changing} />;
}

/** "İlk kez geliyor", "Daha önce 3 kez geldi", or nothing when the count is not known. */
export function visitText(repairCount: number | undefined): string | null {
  if (repairCount === undefined) return null;
  return repairCount === 0 ? pickerTexts.firstVisit : pickerTexts.visits(repairCount);
}

function PickedCustomer({ value, onChange }: { value: ContactSummary; onChange: (contact: null) => void }) {
  const facts = [value.phone ? formatPhone(value.phone) : null, visitText(value.repairCount)].filter(Boolean);
  return (
    <div className={formStyles.picked} data-testid="picked-customer">
      <div>
        <div className="ct-strong">{value.name}</div>
        {facts.length > 0 && <div className="muted">{facts.join(" · ")}</div>}
      </div>
      <Button kind="ghost" onClick={() => onChange(null)}>
        {pickerTexts.change}
      </Button>
    </div>
  );
}

interface ChooseCustomerProps {
  shopId: string;
  onChange: (contact: ContactSummary) => void;
  autoFocus: boolean;
}

function ChooseCustomer({ shopId, onChange, autoFocus }: ChooseCustomerProps) {
  const [search, setSearch] = useState("");
  const [entry, setEntry] = useState<{ name: string; phone: string } | null>(null);
  const q = useDebounced(search.trim());
  const list = useInfiniteQuery({ ...contactsQuery(shopId, q), enabled: entry === null });
  const rows = list.isError ? [] : (list.data?.pages.flatMap((page) => page.contacts) ?? []);
  const named = pickerNewLabelQuery(search);
  const box = useSearchListbox(rows, setSearch, onChange);

  if (entry) {
    return <NewCustomerEntry shopId={shopId} prefill={entry} onCancel={() => setEntry(null)} onPicked={onChange} />;
  }

  return (
    <div className={formStyles.stackTight}>
      <div className={formStyles.row}>
        <input
          className={formStyles.search}
          type="search"
          aria-label={pickerTexts.search}
          placeholder={pickerTexts.search}
          autoFocus={autoFocus}
          value={search}
          {...box.inputProps}
        />
        <Button kind="second" className="ct-nowrap" onClick={() => setEntry(pickerPrefill(search))}>
          {named !== null ? pickerTexts.newNamed(named) : pickerTexts.newPlain}
        </Button>
      </div>
      <SearchOptions
        box={box}
        label={pickerTexts.search}
        className={formStyles.results}
        optionClassName="ct-result"
        busy={list.isFetching}
        keyOf={(row) => row.id}
      >
        {(row) => (
          <>
            <span className="ct-strong">{row.name}</span>
            <span className="muted">{row.phone ? formatPhone(row.phone) : ""}</span>
          </>
        )}
      </SearchOptions>
      {box.shown && list.hasNextPage && (
        <Button kind="ghost" disabled={list.isFetchingNextPage} onClick={() => void list.fetchNextPage()}>
          {pickerTexts.more}
        </Button>
      )}
      {list.isSuccess && rows.length === 0 && <p className={formStyles.empty}>{pickerTexts.noMatch}</p>}
    </div>
  );
}

interface NewCustomerEntryProps {
  shopId: string;
  prefill: { name: string; phone: string };
  onCancel: () => void;
  onPicked: (contact: ContactSummary) => void;
}

function NewCustomerEntry({ shopId, prefill, onCancel, onPicked }: NewCustomerEntryProps) {
  const queryClient = useQueryClient();
  const [name, setName] = useState(prefill.name);
  const [phone, setPhone] = useState(prefill.phone);
  const [email, setEmail] = useState("");
  const [pending, setPending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const running = useRef(false);
  const canSave = name.trim() !== "" && !pending;

  /** The contact that already holds the number, picked with its visit count. */
  const pickHolder = async (details: unknown): Promise<boolean> => {
    const contactId = (details as { contactId?: unknown } | undefined)?.contactId;
    if (typeof contactId !== "string") return false;
    try {
      const answer = await fetchContact(shopId, contactId);
      const { id, name: holderName, phone: holderPhone } = answer.contact;
      showToast({ ok: true, title: contactTexts.duplicateNotice(holderName), body: pickerTexts.duplicateBody });
      onPicked({ id, name: holderName, phone: holderPhone, repairCount: answer.repairs.length });
      return true;
    } catch {
      return false;
    }
  };

  const save = async () => {
    if (running.current || name.trim() === "") return;
    running.current = true;
    setPending(true);
    setError(null);
    try {
      const contact = await createContact(shopId, { name, phone, email });
      void afterContactCreated(queryClient, shopId);
      onPicked({ id: contact.id, name: contact.name, phone: contact.phone, repairCount: 0 });
    } catch (failure) {
      if (failure instanceof ApiError && failure.code === "contact_exists") {
        if (!(await pickHolder(failure.details))) setError(codeMessage("contact_exists"));
      } else {
        setError(errorMessage(failure));
      }
    } finally {
      running.current = false;
      setPending(false);
    }
  };

  const saveOnEnter = (event: KeyboardEvent) => {
    // Ctrl+Enter saves the form around the picker, not the new customer.
    if (event.key !== "Enter" || event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    void save();
  };

  return (
    <div className={formStyles.stackTight} onKeyDown={saveOnEnter}>
      <div className="ct-two">
        <TextField
          label={pickerTexts.name}
          required
          autoFocus
          maxLength={120}
          value={name}
          onChange={(text) => setName(titleCaseName(text))}
        />
        <TextField
          label={pickerTexts.phone}
          type="tel"
          inputMode="tel"
          placeholder={pickerTexts.phonePlaceholder}
          value={phone}
          onChange={setPhone}
        />
      </div>
      <TextField label={pickerTexts.email} type="email" inputMode="email" value={email} onChange={setEmail} />
      <FormError text={error} />
      <div className={formStyles.row}>
        <Button kind="ghost" onClick={onCancel}>
          {pickerTexts.cancel}
        </Button>
        <Button disabled={!canSave} onClick={() => void save()}>
          {pickerTexts.save}
        </Button>
      </div>
    </div>
  );
}
