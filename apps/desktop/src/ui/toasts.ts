// Short notices. The list lives for the whole page, outside any screen, so a
// notice outlives the screen that raised it.
import { firstRecordedText } from "../data/errors";
import type { AnswerWay } from "../data/idempotency";

export interface ToastAction {
  label: string;
  run: () => void;
}

export interface Toast {
  ok: boolean;
  title: string;
  body?: string;
  action?: ToastAction;
}

export interface ShownToast extends Toast {
  id: number;
}

export const TOAST_SUCCESS_MS = 6_000;
export const TOAST_FAILURE_MS = 12_000;
const KEPT_BEFORE_NEW = 3;

let toasts: readonly ShownToast[] = [];
let lastId = 0;
const subscribers = new Set<(list: readonly ShownToast[]) => void>();

function publish(next: readonly ShownToast[]): void {
  toasts = next;
  for (const subscriber of subscribers) subscriber(toasts);
}

/** Shows a notice (at most four at once, newest last) and removes it after 6 s, or 12 s for a failure. */
export function showToast(toast: Toast): number {
  lastId += 1;
  const id = lastId;
  publish([...toasts.slice(-KEPT_BEFORE_NEW), { ...toast, id }]);
  setTimeout(() => dismissToast(id), toast.ok ? TOAST_SUCCESS_MS : TOAST_FAILURE_MS);
  return id;
}

export function dismissToast(id: number): void {
  if (!toasts.some((toast) => toast.id === id)) return;
  publish(toasts.filter((toast) => toast.id !== id));
}

export function currentToasts(): readonly ShownToast[] {
  return toasts;
}

export function subscribeToasts(subscriber: (list: readonly ShownToast[]) => void): () => void {
  subscribers.add(subscriber);
  return () => {
    subscribers.delete(subscriber);
  };
}

/** After a retry that found the first press recorded: says so, over the record now shown. */
export function noteFirstRecorded(way: AnswerWay): void {
  if (way === "recorded") showToast({ ok: false, title: firstRecordedText });
}
