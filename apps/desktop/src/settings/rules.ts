// The settings screens' rules, kept apart from the components so they can be
// checked on their own.
import type { BusinessModule, MemberRole } from "../domain/vocabulary";
import { DAY_MS } from "../domain/dates";

const HOUR_MS = 3_600_000;
import { formatPhone } from "../domain/phone";
import type { Branch } from "../data/account";

// Sections -----------------------------------------------------------------------

export const SETTINGS_SECTIONS = ["shop", "branches", "team", "profile", "computer"] as const;
export type SettingsSection = (typeof SETTINGS_SECTIONS)[number];

const offeredByRole: Record<MemberRole, readonly SettingsSection[]> = {
  owner: SETTINGS_SECTIONS,
  manager: ["team", "profile", "computer"],
  staff: ["profile", "computer"],
};

export function offeredSections(role: MemberRole): readonly SettingsSection[] {
  return offeredByRole[role];
}

/** The section the route names when it is offered, else the first offered. */
export function shownSection(role: MemberRole, routeId: string | undefined): SettingsSection {
  const offered = offeredSections(role);
  return offered.find((section) => section === routeId) ?? offered[0];
}

// Modules and days -------------------------------------------------------------------

export function sameModuleSet(a: readonly BusinessModule[], b: readonly BusinessModule[]): boolean {
  const left = new Set(a);
  const right = new Set(b);
  return left.size === right.size && [...left].every((module) => right.has(module));
}

/** Switching a module on adds it at the end; off removes it. */
export function switchModule(list: readonly BusinessModule[], module: BusinessModule, on: boolean): BusinessModule[] {
  const without = list.filter((m) => m !== module);
  return on ? [...without, module] : without;
}

export const DAYS_MAX_LENGTH = 3;

/** What the days field keeps of a typed text: digits only, at most three. */
export function daysFieldText(typed: string): string {
  return typed.replace(/\D/g, "").slice(0, DAYS_MAX_LENGTH);
}

/** The number of a days text when it lies in the range, else null. */
export function daysValue(text: string, min: number, max: number): number | null {
  if (!/^\d+$/.test(text)) return null;
  const value = Number(text);
  return value >= min && value <= max ? value : null;
}

// Branches --------------------------------------------------------------------------

export interface BranchDraft {
  name: string;
  phone: string;
  address: string;
}

/** The edit form's texts for a stored branch: the phone in its national form. */
export function branchDraft(branch: Pick<Branch, "name" | "phone" | "address">): BranchDraft {
  return { name: branch.name, phone: branch.phone ? formatPhone(branch.phone) : "", address: branch.address ?? "" };
}

/** Whether any trimmed text differs from the stored branch's form. */
export function branchDraftChanged(branch: Pick<Branch, "name" | "phone" | "address">, draft: BranchDraft): boolean {
  const stored = branchDraft(branch);
  return (["name", "phone", "address"] as const).some((field) => draft[field].trim() !== stored[field].trim());
}

// Team ------------------------------------------------------------------------------

export interface Viewer {
  role: MemberRole;
  /** Empty until the user has loaded. */
  userId: string;
  /** The branches the shop context lists for the viewer. */
  branchIds: readonly string[];
}

export interface MemberLike {
  userId: string;
  role: MemberRole;
  branchIds: readonly string[];
}

export function canEditMember(viewer: Viewer, member: MemberLike): boolean {
  if (member.userId === viewer.userId || member.role === "owner") return false;
  if (viewer.role === "owner") return true;
  return (
    viewer.role === "manager" &&
    member.role === "staff" &&
    member.branchIds.every((id) => viewer.branchIds.includes(id))
  );
}

export type LockReason = "owner" | "self" | "managerLimit";

/** Why a member's row is disabled, or null when it can be edited. */
export function lockReason(viewer: Viewer, member: MemberLike): LockReason | null {
  if (canEditMember(viewer, member)) return null;
  if (member.role === "owner") return "owner";
  if (member.userId === viewer.userId) return "self";
  return "managerLimit";
}

/** The member's branches the viewer cannot see: never shown, always kept in what is sent. */
export function heldBackBranches(memberBranchIds: readonly string[], visibleIds: readonly string[]): string[] {
  return memberBranchIds.filter((id) => !visibleIds.includes(id));
}

/** The branch list to send: the chosen ones, then the held-back ones, without repeats. */
export function mergedBranches(chosen: readonly string[], heldBack: readonly string[]): string[] {
  return [...new Set([...chosen, ...heldBack])];
}

export function sameIdSet(a: readonly string[], b: readonly string[]): boolean {
  const left = new Set(a);
  const right = new Set(b);
  return left.size === right.size && [...left].every((id) => right.has(id));
}

/** Days an invitation has left from the moment its list was loaded. */
export function daysLeft(expiresAt: string, loadedAt: number): number {
  return Math.ceil((Date.parse(expiresAt) - loadedAt) / DAY_MS);
}

/** Under two days an invitation counts its hours, else its days. */
export function invitationTimeLeft(expiresAt: string, loadedAt: number): { hours: number } | { days: number } {
  const left = Date.parse(expiresAt) - loadedAt;
  if (left < 2 * DAY_MS) return { hours: Math.max(1, Math.ceil(left / HOUR_MS)) };
  return { days: daysLeft(expiresAt, loadedAt) };
}

/** The branches new people may be invited to: closed ones take no one. */
export function invitableBranches<B extends Pick<Branch, "closed" | "locked">>(branches: readonly B[]): B[] {
  return branches.filter((branch) => !branch.closed && !branch.locked);
}

export function invitationShareText(shopName: string, code: string): string {
  return `${shopName} sizi Tamrel'e davet ediyor. Uygulamayı açıp "Davet kodum var" deyin ve bu kodu girin: ${code}`;
}

// Account ---------------------------------------------------------------------------

/** The deletion is confirmed by typing SİL; Turkish casing makes "sil" count and "SIL" not. */
export function isDeletionWord(text: string, word = "SİL"): boolean {
  return text.trim().toLocaleUpperCase("tr-TR") === word;
}
