import { authErrorMessage, networkText } from "../data/errors";

/** The line shown for a failed call of the authentication client. */
export function authFailureText(error: unknown): string {
  return authErrorMessage(error) ?? networkText;
}
