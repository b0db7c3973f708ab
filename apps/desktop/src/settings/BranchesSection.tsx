// The owner's branches: view, edit, close and reopen each one, and add new ones.
import { useState } from "react";
import { formatPhone } from "../domain/phone";
import { useAddBranch, useSetBranchOpen, useUpdateBranch, type Branch } from "../data/account";
import { errorMessage } from "../data/errors";
import { useReadyShop } from "../data/shop";
import { Button, FormError, TextField } from "../ui/FormKit";
import { Badge, Card } from "../ui/pieces";
import { branchDraft, branchDraftChanged, type BranchDraft } from "./rules";
import { settingsTexts } from "./texts";

const texts = settingsTexts.branches;

export function BranchesSection() {
  const { shopId, branches, branchCount } = useReadyShop();
  return (
    <>
      {branches.map((branch) => (
        <BranchCard key={branch.id} shopId={shopId} branch={branch} branchCount={branchCount} />
      ))}
      <AddBranchCard shopId={shopId} />
    </>
  );
}

function BranchCard({ shopId, branch, branchCount }: { shopId: string; branch: Branch; branchCount: number }) {
  const [editing, setEditing] = useState(false);
  const title = (
    <span className="settings-branch-head">
      <span className="settings-branch-name">{branch.name}</span>
      {branch.closed && <Badge label={texts.closed} tone="gray" dot />}
    </span>
  );
  return (
    <Card title={title}>
      {editing ? (
        <BranchEditor shopId={shopId} branch={branch} done={() => setEditing(false)} />
      ) : (
        <BranchView shopId={shopId} branch={branch} branchCount={branchCount} edit={() => setEditing(true)} />
      )}
    </Card>
  );
}

function BranchView({
  shopId,
  branch,
  branchCount,
  edit,
}: {
  shopId: string;
  branch: Branch;
  branchCount: number;
  edit: () => void;
}) {
  const setOpen = useSetBranchOpen(shopId);
  const facts = [branch.phone ? formatPhone(branch.phone) : "", branch.address ?? ""].filter((part) => part !== "");
  const closable = !branch.closed && branchCount > 1;
  return (
    <>
      {facts.length > 0 && <p className="settings-line">{facts.join(" · ")}</p>}
      <FormError text={setOpen.isError ? errorMessage(setOpen.error) : null} />
      <div className="settings-actions">
        <Button kind="second" onClick={edit}>
          {texts.edit}
        </Button>
        {branch.closed ? (
          <Button
            kind="second"
            disabled={setOpen.isPending}
            onClick={() => setOpen.mutate({ branchId: branch.id, open: true })}
          >
            {texts.reopen}
          </Button>
        ) : (
          closable && (
            <Button
              kind="second"
              disabled={setOpen.isPending}
              onClick={() => setOpen.mutate({ branchId: branch.id, open: false })}
            >
              {texts.close}
            </Button>
          )
        )}
      </div>
    </>
  );
}

function BranchEditor({ shopId, branch, done }: { shopId: string; branch: Branch; done: () => void }) {
  const update = useUpdateBranch(shopId);
  const [draft, setDraft] = useState<BranchDraft>(() => branchDraft(branch));
  const set = (field: keyof BranchDraft) => (text: string) => setDraft((old) => ({ ...old, [field]: text }));
  const canSave = draft.name.trim() !== "" && branchDraftChanged(branch, draft) && !update.isPending;
  const save = () =>
    update.mutate(
      { branchId: branch.id, name: draft.name.trim(), phone: draft.phone.trim(), address: draft.address.trim() },
      { onSuccess: done },
    );
  const cancel = () => {
    setDraft(branchDraft(branch));
    update.reset();
    done();
  };
  return (
    <>
      <TextField label={texts.name} required maxLength={80} value={draft.name} onChange={set("name")} />
      <div className="settings-pair">
        <TextField
          label={texts.phone}
          type="tel"
          inputMode="tel"
          placeholder={texts.phonePlaceholder}
          value={draft.phone}
          onChange={set("phone")}
        />
        <TextField label={texts.address} maxLength={200} value={draft.address} onChange={set("address")} />
      </div>
      <FormError text={update.isError ? errorMessage(update.error) : null} />
      <div className="settings-actions">
        <Button kind="second" onClick={cancel}>
          {settingsTexts.cancel}
        </Button>
        <Button onClick={save} disabled={!canSave}>
          {settingsTexts.save}
        </Button>
      </div>
    </>
  );
}

function AddBranchCard({ shopId }: { shopId: string }) {
  const add = useAddBranch(shopId);
  const [name, setName] = useState("");
  const canAdd = name.trim() !== "" && !add.isPending;
  const submit = () => add.mutate({ name: name.trim() }, { onSuccess: () => setName("") });
  return (
    <Card title={texts.addTitle}>
      <TextField label={texts.newName} required maxLength={80} value={name} onChange={setName} />
      <p className="muted">{texts.addHint}</p>
      <FormError text={add.isError ? errorMessage(add.error) : null} />
      <Button className="settings-card-button" onClick={submit} disabled={!canAdd}>
        {texts.add}
      </Button>
    </Card>
  );
}
