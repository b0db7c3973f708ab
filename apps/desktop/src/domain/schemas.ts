// Request schemas that mirror the API's rules. A schema both checks and
// transforms: forms send the schema's output (trimmed, normalised, defaults
// filled), never the raw input. Issue messages are internal; forms map the
// failing field names to their own Turkish texts.

import { z } from "./zod";
import { isCalendarDay, istanbulDay } from "./dates";
import {
  digitsOnly,
  isValidImei,
  isValidNationalId,
  isValidPattern,
  normalizeSerial,
  titleCaseName,
} from "./identifiers";
import { normalizePhone } from "./phone";
import {
  BUSINESS_MODULES,
  BUSINESS_TYPES,
  CUSTOM_MONEY_CATEGORY,
  DEVICE_CATEGORIES,
  MONEY_CATEGORIES_BY_KIND,
  MONEY_KINDS,
  PAYMENT_METHODS,
} from "./vocabulary";

// Primitives -------------------------------------------------------------------

const boundedText = (min: number, max: number) => z.string().trim().min(min).max(max);

const isBlank = (value: unknown) => typeof value === "string" && value.trim() === "";

/** An optional field: a blank text counts as not given, so the field is left out. */
function blankAsAbsent<T extends z.ZodType>(schema: T) {
  return z.preprocess((value) => (isBlank(value) ? undefined : value), schema.optional());
}

/** Leaves absent optional fields out of the body instead of carrying them as undefined. */
function dropAbsent<T extends Record<string, unknown>>(body: T): T {
  return Object.fromEntries(Object.entries(body).filter(([, value]) => value !== undefined)) as T;
}

/** A nullable field of an edit body: a blank text clears it. */
function blankAsNull<T extends z.ZodType>(schema: T) {
  return z.preprocess((value) => (isBlank(value) ? null : value), schema.nullable());
}

const phoneSchema = z.string().transform((text, ctx) => {
  const phone = normalizePhone(text);
  if (phone === null) {
    ctx.addIssue({ code: "custom", message: "invalid phone" });
    return z.NEVER;
  }
  return phone;
});

const EMAIL = /^[a-z0-9_'+-]+(?:\.[a-z0-9_'+-]+)*(?<!')@(?:[a-z0-9][a-z0-9-]*\.)+[a-z]{2,}$/;
const emailSchema = z.string().trim().toLowerCase().regex(EMAIL);
const contactEmailSchema = emailSchema.max(254);

const passwordSchema = z.string().min(8);

const nationalIdSchema = z.string().transform(digitsOnly).refine(isValidNationalId, { message: "invalid national id" });

const imeiValue = z.string().transform(digitsOnly).refine(isValidImei, { message: "invalid IMEI" });

const identifierSchema = z.discriminatedUnion("kind", [
  z.object({ kind: z.literal("imei"), value: imeiValue }),
  z.object({
    kind: z.literal("serial"),
    value: z.string().transform(normalizeSerial).pipe(z.string().min(3).max(40)),
  }),
]);
type Identifier = z.output<typeof identifierSchema>;

function withoutRepeats(list: Identifier[]): Identifier[] {
  return list.filter(
    (entry, index) => list.findIndex((other) => other.kind === entry.kind && other.value === entry.value) === index,
  );
}

const identifierListSchema = z
  .array(identifierSchema)
  .transform(withoutRepeats)
  .refine(
    (list) =>
      list.filter((entry) => entry.kind === "imei").length <= 2 &&
      list.filter((entry) => entry.kind === "serial").length <= 1,
    { message: "at most two IMEIs and one serial" },
  );

const passcodeSchema = z.discriminatedUnion("kind", [
  z.object({ kind: z.literal("pin"), value: z.string().regex(/^\d{4,16}$/) }),
  z.object({ kind: z.literal("password"), value: z.string().min(1).max(64) }),
  z.object({ kind: z.literal("pattern"), value: z.string().refine(isValidPattern, { message: "invalid pattern" }) }),
]);

const MAX_AMOUNT = 10_000_000_000;
const amountSchema = z.int().min(0).max(MAX_AMOUNT);
const positiveAmountSchema = z.int().min(1).max(MAX_AMOUNT);
const moneyEntryAmountSchema = z.int().min(1).max(1_000_000_000);
const quantitySchema = z.int().min(1).max(100_000);
const warrantyDaysSchema = z.int().min(0).max(730);
const pickupDaysSchema = z.int().min(1).max(365);

const daySchema = z.string().refine(isCalendarDay, { message: "invalid day" });
const instantSchema = z.string().regex(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(?:\.\d+)?(?:Z|[+-]\d{2}:\d{2})$/);

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i;
const NIL_UUID = "00000000-0000-0000-0000-000000000000";
const MAX_UUID = "ffffffff-ffff-ffff-ffff-ffffffffffff";
const idSchema = z.string().refine((text) => UUID.test(text) || [NIL_UUID, MAX_UUID].includes(text.toLowerCase()), {
  message: "invalid id",
});

const offsetSchema = z.preprocess((value) => {
  if (value === undefined) return 0;
  if (typeof value === "string") return value.trim() === "" ? Number.NaN : Number(value);
  return value;
}, z.int().min(0).max(5000));

const flagSchema = z
  .enum(["0", "1"])
  .default("0")
  .transform((flag) => flag === "1");

const searchText = (max = 60) => z.string().trim().max(max);
const dealSearchText = searchText(80);
const modelSearchText = searchText(60).transform((text) => text.replace(/[İı]/g, "i"));

const modulesSchema = z
  .array(z.enum(BUSINESS_MODULES))
  .min(1)
  .max(3)
  .transform((list) => BUSINESS_MODULES.filter((module) => list.includes(module)));

const branchIdList = z.array(idSchema).min(1);
const memberBranchIdList = branchIdList.max(50);
const invitationBranchIdList = branchIdList.transform((ids) => [...new Set(ids)]);

const invitationCode = z.string().trim().toUpperCase().length(8);
const contactName = boundedText(1, 120).transform(titleCaseName);
const customMoneyCategory = z
  .string()
  .transform((text) => text.replace(/\s+/g, " ").trim())
  .pipe(z.string().min(1).max(40));
const barcode = z
  .string()
  .transform((text) => text.replace(/\s+/g, ""))
  .pipe(z.string().min(1).max(64));
const idempotencyKey = z.string().min(8).max(100);

// Form bodies checked before sending ---------------------------------------------------

const appConfig = z.object({
  apiUrl: z.url(),
  supabaseUrl: z.url(),
  supabaseKey: z.string().min(1),
});

const fullName = boundedText(2, 80);
const optionalPhone = blankAsAbsent(phoneSchema);

const signUp = z
  .object({
    fullName,
    email: emailSchema,
    password: passwordSchema,
    phone: optionalPhone,
  })
  .transform(dropAbsent);

const passwordResetRequest = z.object({ email: emailSchema });

/** A new shop: its name is sent as typed; the API trims it. */
const shopCreate = z.object({
  name: boundedText(1, 80),
  businessType: z.enum(BUSINESS_TYPES),
  branchName: boundedText(1, 80).default("Merkez"),
  modules: modulesSchema.default([...BUSINESS_MODULES]),
});

const passwordReset = z.object({
  email: emailSchema,
  code: z
    .string()
    .trim()
    .regex(/^\d{6,10}$/),
  password: passwordSchema,
});

const profile = z.object({ fullName, phone: optionalPhone }).transform(dropAbsent);

const passwordChange = z
  .object({
    current: z.string().min(1),
    password: passwordSchema,
    confirm: z.string(),
  })
  .refine((body) => body.confirm === body.password, { message: "passwords differ", path: ["confirm"] });

const catalogueModel = z.object({
  brand: boundedText(1, 40),
  name: boundedText(1, 80),
  category: z.enum(DEVICE_CATEGORIES),
});

const moneyEntry = z
  .object({
    branchId: idSchema,
    kind: z.enum(MONEY_KINDS),
    category: boundedText(1, 40),
    customCategory: z.string().optional(),
    amount: moneyEntryAmountSchema,
    method: z.enum(PAYMENT_METHODS),
    occurredOn: daySchema.optional(),
    note: blankAsAbsent(boundedText(0, 500)),
  })
  .transform((body, ctx): Omit<typeof body, "customCategory"> & { customCategory?: string } => {
    const { customCategory, ...rest } = dropAbsent(body);
    const known =
      body.category === CUSTOM_MONEY_CATEGORY || MONEY_CATEGORIES_BY_KIND[body.kind].includes(body.category);
    if (!known) ctx.addIssue({ code: "custom", message: "unknown category", path: ["category"] });
    if (body.occurredOn && body.occurredOn > istanbulDay()) {
      ctx.addIssue({ code: "custom", message: "day in the future", path: ["occurredOn"] });
    }
    if (body.category !== CUSTOM_MONEY_CATEGORY) return rest;
    const custom = customMoneyCategory.safeParse(customCategory ?? "");
    if (!custom.success) {
      ctx.addIssue({ code: "custom", message: "custom category required", path: ["customCategory"] });
      return z.NEVER;
    }
    return { ...rest, customCategory: custom.data };
  });

const shopUpdate = z
  .object({
    repairWarrantyDays: warrantyDaysSchema.optional(),
    pickupDays: pickupDaysSchema.optional(),
    modules: modulesSchema.optional(),
  })
  .transform(dropAbsent)
  .refine((body) => Object.keys(body).length > 0, { message: "nothing to update" });

const branchUpdate = z
  .object({
    name: boundedText(1, 80),
    phone: blankAsNull(phoneSchema).optional(),
    address: blankAsNull(boundedText(0, 200)).optional(),
  })
  .transform(dropAbsent);

const memberRoleChoice = z.enum(["manager", "staff"]);

const memberUpdate = z
  .object({ role: memberRoleChoice.optional(), branchIds: memberBranchIdList.optional() })
  .transform(dropAbsent)
  .refine((body) => Object.keys(body).length > 0, { message: "nothing to change" });

const invitationCreate = z.object({ role: memberRoleChoice, branchIds: invitationBranchIdList });

/** One JSON answer of the e-Devlet IMEI query; other keys are ignored. */
const imeiRegistryAnswer = z.object({
  TURKIYESESSIONID: z.string().regex(/^[A-Za-z0-9_-]{1,128}$/),
  return: z.boolean(),
  login: z.number(),
  data: z
    .object({
      asyncFinished: z.boolean(),
      resultCode: z.number(),
      imei: z.string().optional(),
      durum: z.string().max(2000).optional(),
      markaModel: z.string().max(2000).optional(),
      kaynak: z.string().max(500).optional(),
      sorguTarihi: z.string().max(32).optional(),
    })
    .optional(),
});

const optionalRegistryText = (max: number) => blankAsNull(boundedText(0, max)).optional();

/** A finished registry lookup as the API records it. */
const imeiCheck = z.object({
  branchId: idSchema,
  imei: z.string().max(32).transform(digitsOnly).refine(isValidImei, { message: "invalid IMEI" }),
  statusText: boundedText(1, 2000),
  model: optionalRegistryText(2000),
  source: optionalRegistryText(500),
  providerDate: optionalRegistryText(32),
});

/**
 * The most characters a text schema accepts, for its field's `maxLength`, so a field
 * cannot take more than the API would keep; undefined for a text without a bound.
 */
export function maxLengthOf(schema: z.ZodType): number | undefined {
  const max = (schema as { maxLength?: number | null }).maxLength;
  return typeof max === "number" && Number.isFinite(max) ? max : undefined;
}

/** The issue paths' first elements: the names of the fields that failed. */
export function failedFields(error: z.ZodError): Set<string> {
  return new Set(error.issues.map((issue) => String(issue.path[0] ?? "")));
}

export const SharedSchemas = {
  // primitives
  boundedText,
  blankAsAbsent,
  blankAsNull,
  phoneSchema,
  emailSchema,
  contactEmailSchema,
  passwordSchema,
  nationalIdSchema,
  identifierSchema,
  identifierListSchema,
  passcodeSchema,
  amountSchema,
  positiveAmountSchema,
  moneyEntryAmountSchema,
  quantitySchema,
  warrantyDaysSchema,
  pickupDaysSchema,
  daySchema,
  instantSchema,
  idSchema,
  offsetSchema,
  flagSchema,
  searchText,
  dealSearchText,
  modelSearchText,
  modulesSchema,
  branchIdList,
  memberBranchIdList,
  invitationBranchIdList,
  invitationCode,
  contactName,
  customMoneyCategory,
  barcode,
  idempotencyKey,
  fullName,
  // bodies
  appConfig,
  signUp,
  passwordResetRequest,
  passwordReset,
  shopCreate,
  profile,
  passwordChange,
  repairLock: passcodeSchema,
  catalogueModel,
  identifier: identifierSchema,
  moneyEntry,
  shopUpdate,
  branchUpdate,
  memberUpdate,
  invitationCreate,
  imeiRegistryAnswer,
  imeiCheck,
} as const;
