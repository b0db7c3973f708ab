// The person's own settings: name and phone, the password, and the account's deletion.
import { useState, type FormEvent } from "react";
import { SharedSchemas, failedFields, maxLengthOf } from "../domain/schemas";
import { formatPhone } from "../domain/phone";
import { useMe, useUpdateMe, type User } from "../data/account";
import { signOut } from "../data/auth";
import { authClient } from "../data/authClient";
import { errorMessage, failedFieldOf } from "../data/errors";
import { useReadyShop } from "../data/shop";
import { Dialog } from "../ui/Dialog";
import { Button, FormError, TextField, useFocusFirstInvalid } from "../ui/FormKit";
import { Card, KeyValue } from "../ui/pieces";
import { LoadingScreen } from "../ui/screens";
import { deleteMe } from "./api";
import { passwordFormProblem, sendPasswordChange, type PasswordForm } from "./password";
import { isDeletionWord } from "./rules";
import { settingsTexts } from "./texts";

export function ProfileSection() {
  const me = useMe();
  const [deleting, setDeleting] = useState(false);
  return (
    <>
      {me.data ? <ProfileCard key={me.data.user.id} user={me.data.user} /> : <LoadingScreen />}
      <PasswordCard />
      <Card title={settingsTexts.notifications.title}>
        <p className="settings-hint">{settingsTexts.notifications.body}</p>
      </Card>
      <Card title={settingsTexts.account.title}>
        <Button kind="danger" className="settings-card-button" onClick={() => setDeleting(true)}>
          {settingsTexts.account.delete}
        </Button>
      </Card>
      <DeleteAccountDialog open={deleting} close={() => setDeleting(false)} />
    </>
  );
}

const FULL_NAME_MAX = maxLengthOf(SharedSchemas.fullName);

function ProfileCard({ user }: { user: User }) {
  const texts = settingsTexts.profile;
  const update = useUpdateMe();
  const storedPhone = user.phone ? formatPhone(user.phone) : "";
  const [name, setName] = useState(user.name);
  const [phone, setPhone] = useState(storedPhone);
  const [problems, setProblems] = useState<Set<string>>(new Set());
  const [saved, setSaved] = useState(false);
  const { formRef, refused } = useFocusFirstInvalid();
  const canSave = (name !== user.name || phone !== storedPhone) && !update.isPending;
  // A field the API refused by name is marked like one the form refused itself.
  const refusedField = update.isError ? failedFieldOf(update.error) : null;
  const wrong = (field: "fullName" | "phone") => problems.has(field) || refusedField === field;

  const typed = (field: "fullName" | "phone", set: (text: string) => void) => (text: string) => {
    set(text);
    setSaved(false);
    // A field's message goes once its value changes.
    setProblems((old) => (old.has(field) ? new Set([...old].filter((name) => name !== field)) : old));
    if (refusedField === field) update.reset();
  };
  const save = (event: FormEvent) => {
    event.preventDefault();
    if (!canSave) return;
    const checked = SharedSchemas.profile.safeParse({ fullName: name, phone });
    setProblems(checked.success ? new Set() : failedFields(checked.error));
    if (!checked.success) {
      refused();
      return;
    }
    update.mutate(checked.data, {
      onSuccess: ({ user: stored }) => {
        // Shown again as stored: the name trimmed, the phone in its national form.
        setName(stored.name);
        setPhone(stored.phone ? formatPhone(stored.phone) : "");
        setSaved(true);
      },
      onError: (error) => {
        if (failedFieldOf(error)) refused();
      },
    });
  };

  return (
    <Card title={texts.title}>
      <form ref={formRef} className="settings-stack" onSubmit={save} noValidate>
        <KeyValue k={texts.email} value={user.email} />
        <div className="settings-pair">
          <TextField
            label={texts.name}
            required
            autoComplete="name"
            maxLength={FULL_NAME_MAX}
            value={name}
            onChange={typed("fullName", setName)}
            error={wrong("fullName") ? texts.badName : null}
          />
          <TextField
            label={texts.phone}
            type="tel"
            inputMode="tel"
            autoComplete="tel"
            placeholder={texts.phonePlaceholder}
            value={phone}
            onChange={typed("phone", setPhone)}
            error={wrong("phone") ? texts.badPhone : null}
          />
        </div>
        <p className="settings-hint">{texts.hint}</p>
        <FormError text={update.isError ? errorMessage(update.error) : null} />
        <div className="settings-actions">
          <Button type="submit" disabled={!canSave}>
            {settingsTexts.save}
          </Button>
          {saved && <span className="settings-saved">{settingsTexts.saved}</span>}
        </div>
      </form>
    </Card>
  );
}

const emptyPasswords: PasswordForm = { current: "", password: "", confirm: "" };

function PasswordCard() {
  const texts = settingsTexts.password;
  const { email } = useReadyShop();
  const [form, setForm] = useState(emptyPasswords);
  const [running, setRunning] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const [done, setDone] = useState(false);
  const set = (field: keyof PasswordForm) => (text: string) => {
    setForm((old) => ({ ...old, [field]: text }));
    if (field === "current") setDone(false);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (running || form.current === "" || form.password === "") return;
    const invalid = passwordFormProblem(form);
    if (invalid) {
      setProblem(invalid);
      return;
    }
    setRunning(true);
    setProblem(null);
    const failure = await sendPasswordChange(authClient, email, form);
    setRunning(false);
    if (failure) {
      setProblem(failure);
      return;
    }
    setForm(emptyPasswords);
    setDone(true);
  };

  return (
    <Card title={texts.title}>
      <form className="settings-stack" onSubmit={(event) => void submit(event)} noValidate>
        <input
          className="settings-hidden-username"
          type="text"
          name="username"
          autoComplete="username"
          value={email}
          readOnly
          tabIndex={-1}
          aria-hidden="true"
        />
        <TextField
          label={texts.current}
          type="password"
          autoComplete="current-password"
          value={form.current}
          onChange={set("current")}
        />
        <div className="settings-pair">
          <TextField
            label={texts.next}
            type="password"
            autoComplete="new-password"
            placeholder={texts.nextPlaceholder}
            value={form.password}
            onChange={set("password")}
          />
          <TextField
            label={texts.confirm}
            type="password"
            autoComplete="new-password"
            value={form.confirm}
            onChange={set("confirm")}
          />
        </div>
        <FormError text={problem} />
        {done && <p className="settings-saved">{texts.done}</p>}
        <Button
          type="submit"
          className="settings-card-button"
          disabled={running || form.current === "" || form.password === ""}
        >
          {texts.submit}
        </Button>
      </form>
    </Card>
  );
}

/**
 * Once the API has accepted the deletion the account is gone, so the session ends on
 * this computer whatever the authentication service answers; the signed-out state
 * then drops every cached answer and shows the sign-in screen.
 */
async function endSessionAfterDeletion(): Promise<void> {
  try {
    await signOut(authClient);
  } catch {
    await authClient.signOut({ scope: "local" }).catch(() => undefined);
  }
}

function DeleteAccountDialog({ open, close }: { open: boolean; close: () => void }) {
  const texts = settingsTexts.deletion;
  const [word, setWord] = useState("");
  const [running, setRunning] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);

  const dismiss = () => {
    if (running) return;
    setWord("");
    setProblem(null);
    close();
  };
  const confirm = async () => {
    setRunning(true);
    setProblem(null);
    try {
      await deleteMe();
    } catch (error) {
      setProblem(errorMessage(error));
      setRunning(false);
      return;
    }
    await endSessionAfterDeletion();
  };

  return (
    <Dialog open={open} onClose={dismiss} title={texts.title}>
      <p className="ui-confirm-body">{texts.body}</p>
      <TextField label={texts.field} required data-autofocus value={word} onChange={setWord} autoComplete="off" />
      <FormError text={problem} />
      <div className="ui-confirm-actions">
        <Button kind="second" onClick={dismiss} disabled={running}>
          {settingsTexts.cancel}
        </Button>
        <Button kind="danger" onClick={() => void confirm()} disabled={!isDeletionWord(word, texts.word) || running}>
          {texts.confirm}
        </Button>
      </div>
    </Dialog>
  );
}
