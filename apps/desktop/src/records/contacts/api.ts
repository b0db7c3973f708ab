// Contacts and their accounts: the answer shapes, the API operations, the query
// options and what each change does to the cache.
import { infiniteQueryOptions, queryOptions, type QueryClient } from "@tanstack/react-query";
import { z } from "../../domain/zod";
import { apiClient, readAnswer } from "../../data/api";
import { idempotencyHeader } from "../../data/idempotency";
import { getNextPageParam, initialPageParam, offsetQuery } from "../../data/paging";
import { contactKeys, contactListKeys } from "../../data/queryKeys";
import {
  DEVICE_CATEGORIES,
  PAYMENT_DIRECTIONS,
  PAYMENT_METHODS,
  type ContactSort,
  type PaymentDirection,
  type PaymentMethod,
} from "../../domain/vocabulary";

export type { ContactSort };

// --- answer shapes ---------------------------------------------------------------

const nextOffset = z.number().int().nullable().optional();

const contactRecord = z.object({
  id: z.string(),
  name: z.string(),
  phone: z.string().nullable(),
  email: z.string().nullable(),
  nationalIdTail: z.string().nullable(),
  balance: z.number().int(),
  repairCount: z.number().int().nonnegative(),
});
export type Contact = z.output<typeof contactRecord>;

/** The picked value of CustomerPicker; a list row serves as one unchanged. */
export interface ContactSummary {
  id: string;
  name: string;
  phone: string | null;
  /** Number of the contact's repairs; absent when not known. */
  repairCount?: number;
}

export const contactPageAnswer = z.object({ contacts: z.array(contactRecord), next: nextOffset });
export type ContactPage = z.output<typeof contactPageAnswer>;

const dealSummary = z.object({
  id: z.string(),
  device: z.string(),
  price: z.number().int(),
  createdAt: z.string(),
  voidedAt: z.string().nullable(),
});
export type DealSummary = z.output<typeof dealSummary>;

const identifier = z.object({ kind: z.enum(["imei", "serial"]), value: z.string() });

const knownDevice = z.object({
  id: z.string(),
  device: z.string(),
  category: z.enum(DEVICE_CATEGORIES),
  warranty: z
    .object({ repairId: z.string(), ticketNo: z.number().int(), faults: z.array(z.string()), until: z.string() })
    .nullable(),
  identifiers: z.array(identifier),
});
export type KnownDevice = z.output<typeof knownDevice>;

export const contactAnswer = z.object({
  contact: contactRecord,
  balance: z.number().int(),
  repairs: z.array(z.unknown()),
  purchases: z.array(dealSummary),
  sales: z.array(dealSummary),
  items: z.array(knownDevice),
});
export type ContactAnswer = z.output<typeof contactAnswer>;

const contactChangeAnswer = z.object({ contact: contactRecord });

export const nationalIdAnswer = z.object({ nationalId: z.string() });

const ledgerEntry = z.object({
  id: z.string(),
  source: z.enum(["sale", "purchase", "repair", "payment", "adjustment"]),
  amount: z.number().int(),
  balance: z.number().int(),
  method: z.enum(PAYMENT_METHODS).nullable(),
  direction: z.enum(PAYMENT_DIRECTIONS),
  paymentId: z.string().nullable(),
  saleId: z.string().nullable(),
  purchaseId: z.string().nullable(),
  repairId: z.string().nullable(),
  ticketNo: z.number().int().nullable(),
  branchId: z.string().nullable(),
  branch: z.string().nullable(),
  by: z.string().nullable(),
  createdAt: z.string(),
  voidedAt: z.string().nullable(),
  voidReason: z.string().nullable(),
});
export type LedgerEntry = z.output<typeof ledgerEntry>;

export const ledgerPageAnswer = z.object({ entries: z.array(ledgerEntry), next: nextOffset });
export type LedgerPage = z.output<typeof ledgerPageAnswer>;

const payment = z.object({
  id: z.string(),
  amount: z.number().int(),
  method: z.enum(PAYMENT_METHODS),
  direction: z.enum(PAYMENT_DIRECTIONS),
});
const paymentAnswer = z.object({ payment });

// --- request bodies --------------------------------------------------------------

/** The create body, fields as typed; the picker takes no national id. */
export interface NewContactBody {
  name: string;
  phone: string;
  email: string;
  nationalId?: string;
}

/** The edit body: `nationalId` null removes the stored number, absent leaves it. */
export interface ContactUpdateBody {
  name: string;
  phone: string;
  email: string;
  nationalId?: string | null;
}

export interface PaymentBody {
  amount: number;
  method: PaymentMethod;
  direction: PaymentDirection;
  branchId: string;
}

// --- operations ------------------------------------------------------------------

const shops = apiClient.v1.shops[":shopId"];
const contactRoute = shops.contacts[":contactId"];

export function fetchContacts(shopId: string, q: string, sort: ContactSort | undefined, offset: number) {
  const query = { ...(q ? { q } : {}), ...(sort ? { sort } : {}), ...offsetQuery(offset) };
  return readAnswer(contactPageAnswer, shops.contacts.$get({ param: { shopId }, query }));
}

export const fetchContact = (shopId: string, contactId: string) =>
  readAnswer(contactAnswer, contactRoute.$get({ param: { shopId, contactId } }));

export const createContact = (shopId: string, body: NewContactBody) =>
  readAnswer(contactChangeAnswer, shops.contacts.$post({ param: { shopId }, json: body })).then((a) => a.contact);

export const updateContact = (shopId: string, contactId: string, body: ContactUpdateBody) =>
  readAnswer(contactChangeAnswer, contactRoute.$patch({ param: { shopId, contactId }, json: body })).then(
    (a) => a.contact,
  );

export const deleteContact = (shopId: string, contactId: string) =>
  readAnswer(z.unknown(), contactRoute.$delete({ param: { shopId, contactId } })).then(() => undefined);

/**
 * The whole national identity number. Never cached, not even by the browser: the
 * caller keeps it in its own state only.
 */
export const fetchNationalId = (shopId: string, contactId: string) =>
  readAnswer(
    nationalIdAnswer,
    contactRoute["national-id"].$get({ param: { shopId, contactId } }, { cache: "no-store" }),
  ).then((a) => a.nationalId);

export const fetchLedger = (shopId: string, contactId: string, offset: number) =>
  readAnswer(ledgerPageAnswer, contactRoute.ledger.$get({ param: { shopId, contactId }, query: offsetQuery(offset) }));

export const payOnAccount = (shopId: string, contactId: string, body: PaymentBody, idempotencyKey: string) =>
  readAnswer(
    paymentAnswer,
    contactRoute.payments.$post(
      { param: { shopId, contactId }, json: body },
      { headers: idempotencyHeader(idempotencyKey) },
    ),
  ).then((a) => a.payment);

// --- queries ---------------------------------------------------------------------

export const contactsQuery = (shopId: string, q: string, sort?: ContactSort) =>
  infiniteQueryOptions({
    queryKey: contactListKeys.pages(shopId, q, sort),
    queryFn: ({ pageParam }) => fetchContacts(shopId, q, sort, pageParam),
    initialPageParam,
    getNextPageParam,
  });

export const contactQuery = (shopId: string, contactId: string | null | undefined) =>
  queryOptions({
    queryKey: contactKeys.detail(shopId, contactId ?? ""),
    queryFn: () => fetchContact(shopId, contactId as string),
    enabled: Boolean(contactId),
  });

export const ledgerQuery = (shopId: string, contactId: string) =>
  infiniteQueryOptions({
    queryKey: contactKeys.ledger(shopId, contactId),
    queryFn: ({ pageParam }) => fetchLedger(shopId, contactId, pageParam),
    initialPageParam,
    getNextPageParam,
  });

// --- cache effects ---------------------------------------------------------------

const invalidateFirst = (queryClient: QueryClient, ...firsts: string[]) =>
  Promise.all(firsts.map((first) => queryClient.invalidateQueries({ queryKey: [first] })));

export const afterContactCreated = (queryClient: QueryClient, shopId: string) =>
  queryClient.invalidateQueries({ queryKey: contactListKeys.shop(shopId) });

export const afterContactUpdated = (queryClient: QueryClient, shopId: string, contactId: string) =>
  Promise.all([
    queryClient.invalidateQueries({ queryKey: contactListKeys.shop(shopId) }),
    queryClient.invalidateQueries({ queryKey: contactKeys.detail(shopId, contactId) }),
    invalidateFirst(queryClient, "repairs"),
  ]);

export const afterContactDeleted = (queryClient: QueryClient, shopId: string) =>
  queryClient.invalidateQueries({ queryKey: contactListKeys.shop(shopId) });

/** After a payment on account, and after a payment's outcome is unknown. */
export const afterAccountPayment = (queryClient: QueryClient) =>
  invalidateFirst(queryClient, "contact", "contacts", "repair", "summary");
