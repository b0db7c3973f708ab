// The team: members with their roles and branches, the member editor, and joining
// codes for new people.
import { useEffect, useRef, useState } from "react";
import { instantDate } from "../domain/dates";
import { memberRoleLabels, type MemberRole } from "../domain/vocabulary";
import {
  useCreateInvitation,
  useInvitations,
  useMe,
  useRevokeInvitation,
  type Branch,
  type Invitation,
} from "../data/account";
import { errorMessage } from "../data/errors";
import { useReadyShop, type ReadyShop } from "../data/shop";
import { ChipPicker } from "../ui/ChipPicker";
import { ConfirmDialog } from "../ui/Dialog";
import { Button, ChoiceGroup, FormError, cx } from "../ui/FormKit";
import { Badge, Card, type BadgeTone } from "../ui/pieces";
import { ErrorScreen, LoadingScreen } from "../ui/screens";
import type { Member } from "../data/account";
import { useMembers, useRemoveMember, useUpdateMember } from "./api";
import {
  canEditMember,
  heldBackBranches,
  invitableBranches,
  invitationShareText,
  invitationTimeLeft,
  lockReason,
  mergedBranches,
  sameIdSet,
  type LockReason,
  type Viewer,
} from "./rules";
import { settingsTexts } from "./texts";
import { kitTexts } from "../ui/texts";

const texts = settingsTexts.team;
const roleTones: Record<MemberRole, BadgeTone> = { owner: "blue", manager: "green", staff: "gray" };
const lockTexts: Record<LockReason, string> = {
  owner: texts.ownerLocked,
  self: texts.selfLocked,
  managerLimit: texts.managerLimit,
};
type InvitedRole = Invitation["role"];

export function TeamSection() {
  const shop = useReadyShop();
  const me = useMe();
  const members = useMembers(shop.shopId);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const viewer: Viewer = {
    role: shop.role,
    userId: me.data?.user.id ?? "",
    branchIds: shop.branches.map((branch) => branch.id),
  };

  if (members.isPending) return <LoadingScreen />;
  if (members.isError)
    return <ErrorScreen message={errorMessage(members.error)} retry={() => void members.refetch()} />;
  // A member removed, or gone from the list after a change, falls back to the invitation panel.
  const selected = members.data.find((member) => member.id === selectedId && canEditMember(viewer, member)) ?? null;

  return (
    <div className="settings-team">
      <div className="settings-members">
        {members.data.map((member) => (
          <MemberRow
            key={member.id}
            member={member}
            viewer={viewer}
            shop={shop}
            selected={member.id === selected?.id}
            select={() => setSelectedId(member.id)}
          />
        ))}
        {selected && (
          <Button kind="ghost" className="settings-card-button" onClick={() => setSelectedId(null)}>
            + {texts.invite}
          </Button>
        )}
      </div>
      <div className="settings-team-side">
        {selected ? (
          <MemberEditor
            key={selected.id}
            member={selected}
            viewer={viewer}
            shop={shop}
            close={() => setSelectedId(null)}
          />
        ) : (
          <InvitationPanel shop={shop} />
        )}
      </div>
    </div>
  );
}

/** Where a member works, as the viewer may know it. */
function workplaces(member: Member, branches: readonly Branch[]): string {
  if (member.role === "owner") return texts.everywhere;
  const seen = branches.filter((branch) => member.branchIds.includes(branch.id)).map((branch) => branch.name);
  const others = member.branchIds.filter((id) => !branches.some((branch) => branch.id === id)).length;
  return [seen.join(", "), others > 0 ? texts.otherBranches(others) : ""].filter((part) => part !== "").join(" · ");
}

interface MemberRowProps {
  member: Member;
  viewer: Viewer;
  shop: ReadyShop;
  selected: boolean;
  select: () => void;
}

function MemberRow({ member, viewer, shop, selected, select }: MemberRowProps) {
  const lock = lockReason(viewer, member);
  const isViewer = member.userId === viewer.userId;
  return (
    <button
      type="button"
      className={cx("settings-member", selected && "settings-member-selected")}
      disabled={lock !== null}
      title={lock ? lockTexts[lock] : undefined}
      aria-pressed={selected}
      onClick={select}
    >
      <span className="settings-member-head">
        <span className="settings-member-name">
          {member.name}
          {isViewer && ` ${texts.you}`}
        </span>
        <Badge label={memberRoleLabels[member.role]} tone={roleTones[member.role]} dot />
      </span>
      <span className="settings-member-sub">{member.email}</span>
      {shop.branchCount > 1 && <span className="settings-member-sub">{workplaces(member, shop.branches)}</span>}
    </button>
  );
}

function branchOptions(branches: readonly Branch[]) {
  return branches.map((branch) => ({ value: branch.id, label: branch.name }));
}

interface MemberEditorProps {
  member: Member;
  viewer: Viewer;
  shop: ReadyShop;
  close: () => void;
}

function MemberEditor({ member, viewer, shop, close }: MemberEditorProps) {
  const update = useUpdateMember(shop.shopId);
  const remove = useRemoveMember(shop.shopId);
  const visibleIds = shop.branches.map((branch) => branch.id);
  const heldBack = heldBackBranches(member.branchIds, visibleIds);
  const [role, setRole] = useState<InvitedRole>(member.role === "manager" ? "manager" : "staff");
  const [chosen, setChosen] = useState(() => member.branchIds.filter((id) => visibleIds.includes(id)));
  const [confirming, setConfirming] = useState(false);
  const isOwner = viewer.role === "owner";
  const branchIds = mergedBranches(chosen, heldBack);
  const roleChanged = isOwner && role !== member.role;
  const canSave = (roleChanged || !sameIdSet(branchIds, member.branchIds)) && branchIds.length > 0 && !update.isPending;
  const failure = update.error ?? remove.error;

  const save = () => {
    remove.reset();
    update.mutate(
      { memberId: member.id, change: roleChanged ? { branchIds, role } : { branchIds } },
      { onSuccess: close },
    );
  };
  const confirmRemoval = () => {
    update.reset();
    remove.mutate(member.id, { onSuccess: close, onSettled: () => setConfirming(false) });
  };

  return (
    <Card>
      <div className="settings-editor-head">
        <div>
          <h3 className="ui-card-title">{member.name}</h3>
          <span className="muted">{member.email}</span>
        </div>
        <Button kind="ghost" aria-label={texts.closeEditor} onClick={close}>
          ✕
        </Button>
      </div>
      {viewer.role === "manager" && <p className="settings-hint">{texts.managerLimit}</p>}
      {isOwner && (
        <ChoiceGroup
          label={texts.role}
          options={(["staff", "manager"] as const).map((value) => ({ value, label: memberRoleLabels[value] }))}
          value={role}
          onChange={setRole}
        />
      )}
      {(shop.branches.length > 1 || shop.branchCount > 1) && (
        <>
          <ChipPicker
            label={texts.memberBranches}
            options={branchOptions(shop.branches)}
            selected={chosen}
            onChange={setChosen}
          />
          <p className="muted">{texts.memberBranchesHint}</p>
        </>
      )}
      <FormError text={failure ? errorMessage(failure) : null} />
      <div className="settings-actions">
        <Button onClick={save} disabled={!canSave}>
          {settingsTexts.save}
        </Button>
        <Button kind="danger" onClick={() => setConfirming(true)} disabled={remove.isPending}>
          {texts.remove}
        </Button>
      </div>
      <ConfirmDialog
        open={confirming}
        title={texts.remove}
        body={texts.removeBody(member.name)}
        actionLabel={texts.remove}
        cancelLabel={settingsTexts.cancel}
        pending={remove.isPending}
        onCancel={() => !remove.isPending && setConfirming(false)}
        onConfirm={confirmRemoval}
      />
    </Card>
  );
}

function InvitationPanel({ shop }: { shop: ReadyShop }) {
  const create = useCreateInvitation(shop.shopId);
  const [role, setRole] = useState<InvitedRole>("staff");
  const [chosen, setChosen] = useState<string[]>([]);
  const [made, setMade] = useState<Invitation | null>(null);
  const isOwner = shop.role === "owner";
  const open = invitableBranches(shop.branches);
  const several = open.length > 1;
  const branchIds = several ? chosen : open.map((branch) => branch.id);

  const makeCode = () =>
    create.mutate({ role: isOwner ? role : "staff", branchIds }, { onSuccess: (invitation) => setMade(invitation) });
  const startOver = () => {
    setMade(null);
    setChosen([]);
    create.reset();
  };

  return (
    <>
      <Card title={texts.inviteTitle}>
        {made ? (
          <>
            <span className="muted">{texts.codeLabel}</span>
            <p className="settings-code" data-testid="invitation-code">
              {made.code}
            </p>
            <p className="muted">{texts.validUntil(instantDate(made.expiresAt))}</p>
            <div className="settings-actions">
              <CopyButton text={invitationShareText(shop.shopName, made.code)} />
              <Button kind="second" onClick={startOver}>
                {texts.newCode}
              </Button>
            </div>
          </>
        ) : (
          <>
            {isOwner && (
              <ChoiceGroup
                label={texts.role}
                options={(["staff", "manager"] as const).map((value) => ({ value, label: memberRoleLabels[value] }))}
                value={role}
                onChange={setRole}
              />
            )}
            {several && (
              <ChipPicker
                label={texts.inviteBranches}
                options={branchOptions(open)}
                selected={chosen}
                onChange={setChosen}
              />
            )}
            <FormError text={create.isError ? errorMessage(create.error) : null} />
            <Button
              className="settings-card-button"
              onClick={makeCode}
              disabled={branchIds.length === 0 || create.isPending}
            >
              {texts.makeCode}
            </Button>
          </>
        )}
      </Card>
      <PendingInvitations shop={shop} />
    </>
  );
}

function PendingInvitations({ shop }: { shop: ReadyShop }) {
  const invitations = useInvitations(shop.shopId);
  const revoke = useRevokeInvitation(shop.shopId);
  const [asked, setAsked] = useState<Invitation | null>(null);
  const loadedAt = invitations.dataUpdatedAt;
  const several = shop.branches.length > 1;

  const describe = (invitation: Invitation) => {
    const left = invitationTimeLeft(invitation.expiresAt, loadedAt);
    const names = several
      ? shop.branches
          .filter((branch) => invitation.branchIds.includes(branch.id))
          .map((branch) => branch.name)
          .join(", ")
      : "";
    return [
      memberRoleLabels[invitation.role],
      names,
      "hours" in left ? texts.hoursLeft(left.hours) : texts.daysLeft(left.days),
    ]
      .filter((part) => part !== "")
      .join(" · ");
  };
  const confirmRevoke = () => {
    if (!asked) return;
    revoke.mutate(asked.id, { onSettled: () => setAsked(null) });
  };

  let body;
  if (invitations.isPending) body = <p className="muted">{kitTexts.loading}</p>;
  else if (invitations.isError) body = <FormError text={errorMessage(invitations.error)} />;
  else if (invitations.data.invitations.length === 0) body = <p className="muted">{texts.noPending}</p>;
  else {
    body = invitations.data.invitations.map((invitation) => (
      <div key={invitation.id} className="settings-invitation" data-testid="pending-invitation">
        <div className="settings-invitation-text">
          <strong>{invitation.code}</strong>
          <span className="muted">{describe(invitation)}</span>
        </div>
        <CopyButton text={invitationShareText(shop.shopName, invitation.code)} />
        <Button kind="danger" onClick={() => setAsked(invitation)}>
          {texts.revoke}
        </Button>
      </div>
    ));
  }

  return (
    <Card title={texts.pendingTitle}>
      {body}
      <FormError text={revoke.isError ? errorMessage(revoke.error) : null} />
      <ConfirmDialog
        open={asked !== null}
        title={texts.revoke}
        body={asked ? texts.revokeBody(asked.code) : ""}
        actionLabel={texts.revoke}
        cancelLabel={settingsTexts.cancel}
        pending={revoke.isPending}
        onCancel={() => !revoke.isPending && setAsked(null)}
        onConfirm={confirmRevoke}
      />
    </Card>
  );
}

export const COPIED_MS = 1_500;

/** Writes its text to the clipboard; says "Kopyalandı" only once the text is there. */
export function CopyButton({ text }: { text: string }) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const copy = async () => {
    if (!(await writeClipboard(text))) return;
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };
  return (
    <Button kind="second" onClick={() => void copy()}>
      {copied ? texts.copied : texts.copy}
    </Button>
  );
}

/**
 * The asynchronous clipboard where the page may use it, else the editing command on
 * a selected text; true only when one of them reported the text written.
 */
async function writeClipboard(text: string): Promise<boolean> {
  try {
    if (navigator.clipboard?.writeText) {
      await navigator.clipboard.writeText(text);
      return true;
    }
  } catch {
    // refused: try the editing command below
  }
  const area = document.createElement("textarea");
  area.value = text;
  area.setAttribute("readonly", "");
  area.style.position = "fixed";
  area.style.opacity = "0";
  document.body.append(area);
  area.select();
  try {
    return document.execCommand("copy");
  } catch {
    return false;
  } finally {
    area.remove();
  }
}
