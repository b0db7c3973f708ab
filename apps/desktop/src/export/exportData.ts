// The shop's workbook: fetched with the API's headers but outside the API client
// (a file, not JSON; no time limit, since a large shop's file takes long; no
// sign-out on 401), then saved into Downloads by the shell or downloaded by the browser.
import { apiClient, apiHeaders } from "../data/api";
import { isShell } from "../data/bridge";

export interface ExportProgress {
  received: number;
  /** The size announced by the answer, or null when it gave none. */
  total: number | null;
}

export interface ExportOptions {
  signal?: AbortSignal;
  onProgress?: (progress: ExportProgress) => void;
  /** The clock that names the file (tests fix it). */
  now?: () => Date;
}

/** The shell could not put the file into the Downloads folder (the text is the shell's own). */
export class SaveFailure extends Error {
  override name = "SaveFailure";
}

/** How long a downloaded file's object URL stays valid: the browser reads it after the click returns. */
export const REVOKE_AFTER_MS = 60_000;

/** "tamrel-2025-03-14.xlsx": the current UTC day. */
export function exportFileName(now: Date = new Date()): string {
  return `tamrel-${now.toISOString().slice(0, 10)}.xlsx`;
}

export function exportUrl(shopId: string, nationalIds: boolean): string {
  return apiClient.v1.shops[":shopId"].export.$url({
    param: { shopId },
    query: { nationalIds: nationalIds ? "1" : "0" },
  });
}

function aborted(signal?: AbortSignal): never {
  throw signal?.reason instanceof Error ? signal.reason : new DOMException("The export was cancelled.", "AbortError");
}

const FIRST_BUFFER = 1 << 20;
/** An announced size is believed up to this much (the shell saves no larger file). */
const LARGEST_FIRST_BUFFER = 96 << 20;

/** The answer's bytes, reported as they arrive. */
async function readBytes(response: Response, options: ExportOptions): Promise<Uint8Array> {
  const length = Number(response.headers.get("content-length"));
  const total = Number.isFinite(length) && length > 0 ? length : null;
  const reader = response.body?.getReader();
  if (!reader) {
    const bytes = new Uint8Array(await response.arrayBuffer());
    options.onProgress?.({ received: bytes.length, total });
    return bytes;
  }
  // One buffer of the announced size, filled as the chunks arrive: each chunk can go
  // at once, so the file is held about once rather than as chunks plus a copy.
  let bytes = new Uint8Array(Math.min(total ?? FIRST_BUFFER, LARGEST_FIRST_BUFFER));
  let received = 0;
  const stop = () => void reader.cancel().catch(() => {});
  options.signal?.addEventListener("abort", stop, { once: true });
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (options.signal?.aborted) aborted(options.signal);
      if (done) break;
      if (received + value.length > bytes.length) {
        const larger = new Uint8Array(Math.max(bytes.length * 2, received + value.length));
        larger.set(bytes.subarray(0, received));
        bytes = larger;
      }
      bytes.set(value, received);
      received += value.length;
      options.onProgress?.({ received, total });
    }
  } finally {
    options.signal?.removeEventListener("abort", stop);
  }
  return bytes.subarray(0, received);
}

const WORKBOOK_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

/**
 * Where the shell saves a posted file into the Downloads folder. The bytes go as the
 * request body, never as a JSON message: a message of the file's size would be
 * built, sent and read whole, stopping the window meanwhile. The body is the byte
 * array itself: the shell's engine cannot hand a Blob body to the program.
 */
export const SAVE_ROUTE = "/__save_download";

interface SaveAnswer {
  ok?: unknown;
  value?: unknown;
  error?: unknown;
}

/** The saved file's path; a refusal (or no answer) raises a SaveFailure with the shell's text. */
async function saveInShell(bytes: Uint8Array, name: string): Promise<string> {
  let answer: SaveAnswer;
  try {
    const response = await fetch(`${SAVE_ROUTE}?name=${encodeURIComponent(name)}`, {
      method: "POST",
      body: bytes as BodyInit,
    });
    answer = (await response.json()) as SaveAnswer;
  } catch (error) {
    throw new SaveFailure(error instanceof Error ? error.message : String(error));
  }
  if (answer.ok === true && typeof answer.value === "string") return answer.value;
  throw new SaveFailure(typeof answer.error === "string" ? answer.error : "the file was not saved");
}

function download(bytes: Uint8Array, name: string): void {
  const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type: WORKBOOK_TYPE }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.style.display = "none";
  document.body.appendChild(link);
  link.click();
  link.remove();
  // Revoking at once can cancel the download the click just started.
  setTimeout(() => URL.revokeObjectURL(url), REVOKE_AFTER_MS);
}

/**
 * Fetches and saves the shop's workbook: the saved file's path inside the shell,
 * null when the browser took the download. A failed answer raises an Error whose
 * text is its status; a refused save raises a SaveFailure with the shell's text; a
 * cancel raises an AbortError and saves nothing.
 */
export async function exportData(
  shopId: string,
  nationalIds: boolean,
  options: ExportOptions = {},
): Promise<string | null> {
  const { signal } = options;
  const response = await fetch(exportUrl(shopId, nationalIds), { headers: await apiHeaders(), signal });
  if (!response.ok) {
    void response.body?.cancel().catch(() => {});
    throw new Error(String(response.status));
  }
  const bytes = await readBytes(response, options);
  if (signal?.aborted) aborted(signal);
  const name = exportFileName(options.now?.() ?? new Date());
  if (!isShell()) {
    download(bytes, name);
    return null;
  }
  return saveInShell(bytes, name);
}

/** Whether an export failure is the user's own cancel. */
export function isCancel(error: unknown): boolean {
  return error instanceof DOMException && error.name === "AbortError";
}
