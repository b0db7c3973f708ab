// One IMEI's lookup in the national registry through e-Devlet's mobile API: a short
// polling conversation that keeps e-Devlet's session cookie between its requests.
import { SharedSchemas } from "../domain/schemas";
import { eDevletMobileApi } from "../domain/sites";
import type { RegistryResult } from "../domain/vocabulary";
import { invokeCommand } from "../data/bridge";

export const LOOKUP_UNAVAILABLE = "imei_query_unavailable";
export const LOOKUP_MAX_REQUESTS = 11;
export const LOOKUP_LIMIT_MS = 10_000;
export const LOOKUP_PAUSE_MS = 900;

export interface RegistryLookup {
  statusText: string;
  model: string | null;
  source: string | null;
  providerDate: string | null;
}

export interface TransportResponse {
  status: number;
  ok: boolean;
  json(): Promise<unknown>;
}

export type Transport = (url: string, init: RequestInit) => Promise<TransportResponse>;

const pageFetch: Transport = (url, init) => fetch(url, init);

function lookupUrl(imei: string, attempt: number): string {
  return `${eDevletMobileApi}?p=imei-sorgulama&txtImei=${encodeURIComponent(imei)}${attempt > 0 ? "&async=1" : ""}`;
}

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** What one answer means: the finished lookup, "again" (still running), or a stop. */
function readAnswer(body: unknown, imei: string): { done: RegistryLookup } | { again: string } | null {
  const answer = SharedSchemas.imeiRegistryAnswer.safeParse(body);
  if (!answer.success) return null;
  const { TURKIYESESSIONID: session, data } = answer.data;
  if (!answer.data.return || answer.data.login !== 0 || !data) return null;
  if (data.asyncFinished) {
    const statusText = data.durum ?? "";
    if (data.resultCode !== 0 || data.imei !== imei || statusText.trim() === "") return null;
    return {
      done: {
        statusText,
        model: data.markaModel ?? null,
        source: data.kaynak ?? null,
        providerDate: data.sorguTarihi ?? null,
      },
    };
  }
  return data.resultCode === 4 ? { again: session } : null;
}

/**
 * Looks one 15-digit IMEI up. At most 11 requests within one 10-second limit; any
 * way of stopping other than a clear finished answer for this IMEI fails with
 * "imei_query_unavailable".
 */
export async function queryImeiRegistry(imei: string, transport: Transport = pageFetch): Promise<RegistryLookup> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), LOOKUP_LIMIT_MS);
  let session: string | null = null;
  try {
    for (let attempt = 0; attempt < LOOKUP_MAX_REQUESTS && !controller.signal.aborted; attempt += 1) {
      const headers: Record<string, string> = { accept: "application/json" };
      if (session !== null) headers.cookie = `TURKIYESESSIONID=${session}`;
      const response = await transport(lookupUrl(imei, attempt), {
        signal: controller.signal,
        redirect: "manual",
        credentials: "omit",
        headers,
      });
      if (!response.ok) break;
      const step = readAnswer(await response.json(), imei);
      if (step === null) break;
      if ("done" in step) return step.done;
      session = step.again;
      await pause(LOOKUP_PAUSE_MS);
    }
  } catch {
    // a failed request, an abort or a body that is not JSON: the lookup is unavailable
  } finally {
    clearTimeout(timer);
  }
  throw new Error(LOOKUP_UNAVAILABLE);
}

interface RelayAnswer {
  status: number;
  body: string;
}

/** The session id of a `cookie` header: the run of token characters after "TURKIYESESSIONID=". */
export function sessionOfCookie(cookie: string | undefined): string | null {
  return cookie?.match(/TURKIYESESSIONID=([A-Za-z0-9_-]+)/)?.[1] ?? null;
}

/**
 * The transport inside the desktop program: every request goes through the native
 * relay, which alone may reach e-Devlet. Statuses outside 200..599 read as 502.
 */
export const edevletTransport: Transport = async (url, init) => {
  if (init.signal?.aborted) throw new DOMException("aborted", "AbortError");
  const cookie = (init.headers as Record<string, string> | undefined)?.cookie;
  const answer = await invokeCommand<RelayAnswer>("edevlet_get", { url, session: sessionOfCookie(cookie) });
  const status = answer.status < 200 || answer.status > 599 ? 502 : answer.status;
  return {
    status,
    ok: status >= 200 && status <= 299,
    json: async () => JSON.parse(answer.body) as unknown,
  };
};

const REGISTRY_TEXTS: Record<RegistryResult, readonly string[]> = {
  registered: [
    "IMEI NUMARASI KAYITLI",
    "ITHALAT YOLUYLA KAYDEDILEN IMEI",
    "IMALAT YOLUYLA KAYDEDILEN IMEI",
    "YOLCU BERABERINDE KAYDEDILEN CIHAZ",
  ],
  unregistered: ["KAYITDISI OLDUGU TESPIT EDILEN IMEI", "KAYIT BULUNAMADI", "IMEI NUMARASI KAYITLI DEGIL"],
  stolen: ["CALINTI IMEI", "KAYIP IMEI", "CALINTI OLARAK IHBAR EDILEN IMEI", "KAYIP OLARAK IHBAR EDILEN IMEI"],
};

/** The registry's status text, without accents, dotless i or case, blanks collapsed. */
export function normaliseStatusText(text: string): string {
  return text
    .normalize("NFKD")
    .replace(/[\u0300-\u036f]/g, "")
    .replace(/ı/g, "i")
    .toUpperCase()
    .trim()
    .replace(/\s+/g, " ");
}

/** The class of a registry status text; null when it needs a person to read it. */
export function classifyRegistryStatus(text: string): RegistryResult | null {
  const normal = normaliseStatusText(text);
  for (const [result, texts] of Object.entries(REGISTRY_TEXTS) as [RegistryResult, readonly string[]][]) {
    if (texts.includes(normal)) return result;
  }
  return null;
}
