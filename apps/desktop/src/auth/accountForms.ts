// Checks of the account forms against the shared request schemas, giving each
// failed field its message, or the values to send.
import type { z } from "../domain/zod";
import { maxLengthOf, SharedSchemas } from "../domain/schemas";
import { accountFormTexts } from "../domain/vocabulary";
import type { FieldMarks } from "../ui/FormKit";

/** A field's text under it, or `true` to mark it without repeating a text shown elsewhere. */
export type FieldMessages<K extends string> = FieldMarks<K>;
type Checked<K extends string, V> = { ok: true; value: V } | { ok: false; messages: FieldMessages<K> };

const FULL_NAME_MAX = maxLengthOf(SharedSchemas.fullName) ?? 80;

/**
 * The most characters the first or the last name field may take, given the other
 * one: both are sent joined by a blank as one full name, which has its own limit,
 * and the other field needs at least one character of it.
 */
export function nameFieldLimit(other: string): number {
  return FULL_NAME_MAX - 1 - Math.max(1, other.trim().length);
}

function parse<S extends z.ZodType>(schema: S, value: unknown): { ok: true; value: z.output<S> } | { ok: false } {
  const result = schema.safeParse(value);
  return result.success ? { ok: true, value: result.data } : { ok: false };
}

export interface SignUpInput {
  firstName: string;
  lastName: string;
  email: string;
  password: string;
  passwordAgain: string;
  phone: string;
}

export interface SignUpValues {
  email: string;
  password: string;
  fullName: string;
  phone?: string;
}

type SignUpField = keyof SignUpInput;

export function checkSignUp(input: SignUpInput): Checked<SignUpField, SignUpValues> {
  const messages: FieldMessages<SignUpField> = {};
  const first = input.firstName.trim();
  const last = input.lastName.trim();
  const fullName = parse(SharedSchemas.fullName, `${first} ${last}`.trim());
  // One name message, under the empty field (the first name's when both are, the
  // last name then only marked).
  if (!first) messages.firstName = accountFormTexts.invalidName;
  if (!last) messages.lastName = first ? accountFormTexts.invalidName : true;
  if (first && last && !fullName.ok) messages.firstName = accountFormTexts.invalidName;
  const email = parse(SharedSchemas.emailSchema, input.email);
  if (!email.ok) messages.email = accountFormTexts.invalidEmail;
  const password = parse(SharedSchemas.passwordSchema, input.password);
  if (!password.ok) messages.password = accountFormTexts.weakPassword;
  if (input.passwordAgain !== input.password) messages.passwordAgain = accountFormTexts.passwordMismatch;
  const phoneGiven = input.phone.trim() !== "";
  const phone = phoneGiven ? parse(SharedSchemas.phoneSchema, input.phone) : null;
  if (phone && !phone.ok) messages.phone = accountFormTexts.invalidPhone;

  if (Object.keys(messages).length > 0 || !email.ok || !fullName.ok) return { ok: false, messages };
  return {
    ok: true,
    value: {
      email: email.value,
      password: input.password,
      fullName: fullName.value,
      ...(phone?.ok ? { phone: phone.value } : {}),
    },
  };
}

export function checkEmail(text: string): Checked<"email", string> {
  const email = parse(SharedSchemas.emailSchema, text);
  return email.ok ? email : { ok: false, messages: { email: accountFormTexts.invalidEmail } };
}

export function checkReset(input: {
  email: string;
  code: string;
  password: string;
}): Checked<"email" | "code" | "password", { email: string; code: string; password: string }> {
  const result = SharedSchemas.passwordReset.safeParse(input);
  if (result.success) return { ok: true, value: result.data };
  const failed = new Set(result.error.issues.map((issue) => String(issue.path[0])));
  const messages: FieldMessages<"email" | "code" | "password"> = {};
  if (failed.has("email")) messages.email = accountFormTexts.invalidEmail;
  if (failed.has("code")) messages.code = accountFormTexts.codeInvalid;
  if (failed.has("password")) messages.password = accountFormTexts.weakPassword;
  return { ok: false, messages };
}
