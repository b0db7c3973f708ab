// The repair route family: every operation, its answer check, and what each change
// does to the query cache.
import {
  infiniteQueryOptions,
  keepPreviousData,
  queryOptions,
  useMutation,
  useQueryClient,
  type QueryClient,
} from "@tanstack/react-query";
import { z } from "../domain/zod";
import { apiClient, readAnswer } from "../data/api";
import { idempotencyHeader } from "../data/idempotency";
import { getNextPageParam, initialPageParam, offsetQuery } from "../data/paging";
import { repairKeys, repairListKeys } from "../data/queryKeys";
import type {
  DeliveryOutcome,
  FaultCode,
  AccessoryCode,
  PasscodeKind,
  PaymentDirection,
  PaymentMethod,
  RepairDueFilter,
  RepairSort,
  RepairStatus,
  RepairView,
} from "../domain/vocabulary";
import { PASSCODE_KINDS } from "../domain/vocabulary";
import { afterVoid, voidPayment } from "../records/payments";
import { getRepair, repairAnswerSchema } from "../records/repairs/api";
import { repairListPageSchema, repairSchema, type Repair, type RepairListPage } from "../records/repairs/record";

// Bodies ------------------------------------------------------------------------------

export type ItemInput =
  | { itemId: string }
  | {
      modelId?: string;
      customName?: string;
      category: string;
      attributes?: { storageGb?: number; color?: string };
      identifiers?: { kind: "imei" | "serial"; value: string }[];
    };

export interface PasscodeBody {
  kind: PasscodeKind;
  value: string;
}

/** The intake fields shared by the create and update bodies. */
export interface RepairFieldsBody {
  faults: FaultCode[];
  customFaults: string[];
  faultNote?: string | null;
  accessories: AccessoryCode[];
  customAccessories: string[];
  preexistingDamage?: string | null;
  passcode?: PasscodeBody | null;
  promisedAt?: string | null;
  promisedUntil?: string | null;
  promisedAllDay: boolean;
  estimate?: number | null;
  estimateMax?: number | null;
}

export interface CreateRepairBody extends RepairFieldsBody {
  branchId: string;
  contactId: string;
  item: ItemInput;
  warrantyOfRepairId?: string;
}

export interface UpdateRepairBody extends RepairFieldsBody {
  contactId?: string;
  item?: ItemInput;
  finalPrice?: number;
  warrantyDays?: number;
}

export interface StatusChangeBody {
  to: Exclude<RepairStatus, "delivered">;
  note?: string;
  price?: number;
}

export interface PartBody {
  name: string;
  qty: number;
  unitCost?: number;
}

export interface PaymentBody {
  amount: number;
  method: PaymentMethod;
  direction?: PaymentDirection;
}

export interface DeliverBody {
  outcome: DeliveryOutcome;
  finalPrice: number;
  warrantyDays?: number;
  payments: PaymentBody[];
}

/** The list query; each entry only when set. */
export interface RepairListFilter {
  status?: RepairView | "open" | RepairStatus;
  q?: string;
  sort?: RepairSort;
  contactId?: string;
  due?: RepairDueFilter;
}

// Answers ------------------------------------------------------------------------------

const statusAnswerSchema = z.object({ repair: repairSchema, eventId: z.string().min(1) });
const passcodeAnswerSchema = z.object({ kind: z.enum(PASSCODE_KINDS), value: z.string() });

export type StatusChangeAnswer = z.output<typeof statusAnswerSchema>;
export type PasscodeAnswer = z.output<typeof passcodeAnswerSchema>;

const checked = readAnswer;

const shopRoute = () => apiClient.v1.shops[":shopId"];
const repairRoute = () => shopRoute().repairs[":repairId"];

// Operations -------------------------------------------------------------------------------

export function listRepairs(shopId: string, filter: RepairListFilter, offset = 0): Promise<RepairListPage> {
  const query: Record<string, string | undefined> = {
    status: filter.status,
    q: filter.q,
    sort: filter.sort,
    contactId: filter.contactId,
    due: filter.due,
    ...offsetQuery(offset),
  };
  for (const key of Object.keys(query)) if (query[key] === undefined || query[key] === "") delete query[key];
  return checked(repairListPageSchema, shopRoute().repairs.$get({ param: { shopId }, query }));
}

export async function createRepair(shopId: string, body: CreateRepairBody, idempotencyKey: string): Promise<Repair> {
  const pending = shopRoute().repairs.$post(
    { param: { shopId }, json: body },
    { headers: idempotencyHeader(idempotencyKey) },
  );
  return (await checked(repairAnswerSchema, pending)).repair;
}

export async function updateRepair(shopId: string, repairId: string, body: UpdateRepairBody): Promise<Repair> {
  return (await checked(repairAnswerSchema, repairRoute().$patch({ param: { shopId, repairId }, json: body }))).repair;
}

export function changeRepairStatus(
  shopId: string,
  repairId: string,
  body: StatusChangeBody,
): Promise<StatusChangeAnswer> {
  return checked(statusAnswerSchema, repairRoute().status.$post({ param: { shopId, repairId }, json: body }));
}

export async function undoRepairStatus(shopId: string, repairId: string, eventId: string): Promise<Repair> {
  const pending = repairRoute().status.undo.$post({ param: { shopId, repairId }, json: { eventId } });
  return (await checked(repairAnswerSchema, pending)).repair;
}

export async function addRepairPart(shopId: string, repairId: string, body: PartBody): Promise<Repair> {
  return (await checked(repairAnswerSchema, repairRoute().parts.$post({ param: { shopId, repairId }, json: body })))
    .repair;
}

export async function removeRepairPart(shopId: string, repairId: string, partId: string): Promise<Repair> {
  const pending = repairRoute().parts[":partId"].$delete({ param: { shopId, repairId, partId } });
  return (await checked(repairAnswerSchema, pending)).repair;
}

export async function addRepairPayment(
  shopId: string,
  repairId: string,
  body: PaymentBody,
  idempotencyKey: string,
): Promise<Repair> {
  const pending = repairRoute().payments.$post(
    { param: { shopId, repairId }, json: body },
    { headers: idempotencyHeader(idempotencyKey) },
  );
  return (await checked(repairAnswerSchema, pending)).repair;
}

export async function deliverRepair(
  shopId: string,
  repairId: string,
  body: DeliverBody,
  idempotencyKey: string,
): Promise<Repair> {
  const pending = repairRoute().deliver.$post(
    { param: { shopId, repairId }, json: body },
    { headers: idempotencyHeader(idempotencyKey) },
  );
  return (await checked(repairAnswerSchema, pending)).repair;
}

export async function renewTrackCode(shopId: string, repairId: string): Promise<Repair> {
  return (await checked(repairAnswerSchema, repairRoute()["track-code"].$post({ param: { shopId, repairId } }))).repair;
}

/** Read on demand only; the value is never put in the cache. */
export function revealPasscode(shopId: string, repairId: string): Promise<PasscodeAnswer> {
  return checked(passcodeAnswerSchema, repairRoute().passcode.$get({ param: { shopId, repairId } }));
}

// Queries -----------------------------------------------------------------------------------

/** Pages from offset 0 by `next`; while a new filter loads, the previous rows stay shown. */
export function repairListQuery(shopId: string, filter: RepairListFilter) {
  return infiniteQueryOptions({
    queryKey: repairListKeys.list(shopId, filter),
    queryFn: ({ pageParam }) => listRepairs(shopId, filter, pageParam),
    initialPageParam,
    getNextPageParam,
    placeholderData: keepPreviousData,
  });
}

export function repairQuery(shopId: string, repairId: string) {
  return queryOptions({
    queryKey: repairKeys.detail(shopId, repairId),
    queryFn: () => getRepair(shopId, repairId),
  });
}

// Cache effects -------------------------------------------------------------------------------

function invalidate(queryClient: QueryClient, firsts: readonly string[]): Promise<unknown> {
  return Promise.all(firsts.map((first) => queryClient.invalidateQueries({ queryKey: [first] })));
}

export function afterCreate(queryClient: QueryClient): Promise<unknown> {
  return invalidate(queryClient, ["repairs", "summary", "contact", "contacts"]);
}

/** A change answered with the whole record: store it, refresh the lists around it. */
export function afterRepairChange(queryClient: QueryClient, shopId: string, repair: Repair): Promise<unknown> {
  queryClient.setQueryData(repairKeys.detail(shopId, repair.id), repair);
  return invalidate(queryClient, ["repairs", "summary", "contact"]);
}

// Hooks -------------------------------------------------------------------------------------

export function useCreateRepair(shopId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ body, idempotencyKey }: { body: CreateRepairBody; idempotencyKey: string }) =>
      createRepair(shopId, body, idempotencyKey),
    onSuccess: () => afterCreate(queryClient),
  });
}

/** A mutation whose answer is the whole repair. */
function useRepairChange<V>(shopId: string, run: (variables: V) => Promise<Repair>) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: run,
    onSuccess: (repair) => afterRepairChange(queryClient, shopId, repair),
  });
}

export function useUpdateRepair(shopId: string, repairId: string) {
  return useRepairChange(shopId, (body: UpdateRepairBody) => updateRepair(shopId, repairId, body));
}

export function useChangeRepairStatus(shopId: string, repairId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (body: StatusChangeBody) => changeRepairStatus(shopId, repairId, body),
    // Only the record goes into the cache; the event id stays with the caller for its undo.
    onSuccess: (answer) => afterRepairChange(queryClient, shopId, answer.repair),
  });
}

export function useUndoRepairStatus(shopId: string, repairId: string) {
  return useRepairChange(shopId, (eventId: string) => undoRepairStatus(shopId, repairId, eventId));
}

export function useAddRepairPart(shopId: string, repairId: string) {
  return useRepairChange(shopId, (body: PartBody) => addRepairPart(shopId, repairId, body));
}

export function useRemoveRepairPart(shopId: string, repairId: string) {
  return useRepairChange(shopId, (partId: string) => removeRepairPart(shopId, repairId, partId));
}

export function useAddRepairPayment(shopId: string, repairId: string) {
  return useRepairChange(shopId, ({ body, idempotencyKey }: { body: PaymentBody; idempotencyKey: string }) =>
    addRepairPayment(shopId, repairId, body, idempotencyKey),
  );
}

export function useDeliverRepair(shopId: string, repairId: string) {
  return useRepairChange(shopId, ({ body, idempotencyKey }: { body: DeliverBody; idempotencyKey: string }) =>
    deliverRepair(shopId, repairId, body, idempotencyKey),
  );
}

export function useRenewTrackCode(shopId: string, repairId: string) {
  return useRepairChange(shopId, () => renewTrackCode(shopId, repairId));
}

export function useVoidPayment(shopId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({
      paymentId,
      reason,
      idempotencyKey,
    }: {
      paymentId: string;
      reason?: string;
      idempotencyKey?: string;
    }) => voidPayment(shopId, paymentId, reason, idempotencyKey),
    onSuccess: () => afterVoid(queryClient),
  });
}
