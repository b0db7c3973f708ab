// The password change: checked first, then the current password proven by signing
// in again, then the new one set, all through the authentication client.
import { SharedSchemas, failedFields } from "../domain/schemas";
import { authErrorMessage, networkText } from "../data/errors";
import { settingsTexts } from "./texts";

export interface PasswordForm {
  current: string;
  password: string;
  confirm: string;
}

/** The parts of the authentication client the change uses. */
export interface PasswordAuth {
  signInWithPassword(credentials: { email: string; password: string }): Promise<{ error: unknown }>;
  updateUser(attributes: { password: string }): Promise<{ error: unknown }>;
}

const texts = settingsTexts.password;

/** The one message for a form that fails the check, or null when it passes. */
export function passwordFormProblem(form: PasswordForm): string | null {
  const checked = SharedSchemas.passwordChange.safeParse(form);
  if (checked.success) return null;
  const fields = failedFields(checked.error);
  if (fields.has("current")) return texts.wrongCurrent;
  if (fields.has("password")) return texts.tooShort;
  return texts.differ;
}

function errorCode(error: unknown): string | undefined {
  const code = typeof error === "object" && error !== null ? (error as { code?: unknown }).code : undefined;
  return typeof code === "string" ? code : undefined;
}

/** The message of a failed call to the authentication service. */
function authFailure(error: unknown): string {
  return authErrorMessage(error) ?? networkText;
}

/** Runs the sign-in and the update; answers the message to show, or null on success. */
export async function sendPasswordChange(
  auth: PasswordAuth,
  email: string,
  form: PasswordForm,
): Promise<string | null> {
  let proof: { error: unknown };
  try {
    proof = await auth.signInWithPassword({ email, password: form.current });
  } catch (error) {
    return authFailure(error);
  }
  if (proof.error)
    return errorCode(proof.error) === "invalid_credentials" ? texts.wrongCurrent : authFailure(proof.error);
  let update: { error: unknown };
  try {
    update = await auth.updateUser({ password: form.password });
  } catch (error) {
    return authFailure(error);
  }
  return update.error ? authFailure(update.error) : null;
}
