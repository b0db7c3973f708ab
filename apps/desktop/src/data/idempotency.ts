// The one way a form moves money or stock: one idempotency key per opening, one
// submission at a time, and after an answer that leaves the outcome unknown the
// screen reads again what the submission changes before it takes input again.
import { useCallback, useRef, useState } from "react";
import { newIdempotencyKey } from "./api";
import { errorMessage, keyReused, outcomeUnknown } from "./errors";

/**
 * The Idempotency-Key of a form or dialog that creates money movements or deals:
 * made once when it opens and kept while it stays open, so a retried submission
 * cannot take effect twice. A form opened anew gets a new key.
 */
export function useIdempotencyKey(): string {
  const [key] = useState(newIdempotencyKey);
  return key;
}

export const idempotencyHeader = (key: string) => ({ "Idempotency-Key": key });

export interface SubmissionSetup {
  /** Reads again what the submission changes (the cached queries it touches). */
  refresh: () => Promise<unknown>;
  /** The text of a failure; `errorMessage` unless the form names some failures better. */
  failureText?: (error: unknown) => string;
}

/**
 * How the answer came: `sent` for the answer to this press; `recorded` when this
 * press, with other entries, found an earlier press of the same opening recorded,
 * whose answer was then asked for again (its own entries under the same key).
 */
export type AnswerWay = "sent" | "recorded";

export interface Submission<T> {
  /** This opening's key, the same on every retry. */
  readonly key: string;
  /** True from the press until the answer is handled (and, when unknown, the screen read again). */
  readonly pending: boolean;
  readonly error: string | null;
  clearError(): void;
  /**
   * Sends under the key unless a submission runs. `done` handles the answer while
   * the guard still holds. A failure shows its text; when the answer leaves it
   * unknown whether the submission was recorded, the refresh ends before the form
   * is free again. Resolves with the failure's text, null once `done` ran, and
   * undefined when nothing was sent because a submission runs.
   */
  submit(
    send: (key: string) => Promise<T>,
    done?: (answer: T, way: AnswerWay) => unknown,
  ): Promise<string | null | undefined>;
}

/** Mount it with the form or dialog: each opening has its own key. */
export function useSubmission<T = unknown>({ refresh, failureText = errorMessage }: SubmissionSetup): Submission<T> {
  const key = useIdempotencyKey();
  const running = useRef(false);
  // The presses whose outcome stayed unknown, oldest first: one of them may be the recorded one.
  const unanswered = useRef<(() => Promise<T>)[]>([]);
  const [pending, setPending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // The latest setup, so that a submission started before a re-render uses current callbacks.
  const setup = useRef({ refresh, failureText });
  setup.current = { refresh, failureText };

  const submit = useCallback(
    async (send: (key: string) => Promise<T>, done?: (answer: T, way: AnswerWay) => unknown) => {
      if (running.current) return undefined;
      running.current = true;
      setPending(true);
      setError(null);
      try {
        const answer = await send(key);
        await done?.(answer, "sent");
        return null;
      } catch (failure) {
        const recorded = keyReused(failure) ? await answerOfRecorded(unanswered.current) : null;
        if (recorded) {
          await done?.(recorded.answer, "recorded");
          return null;
        }
        if (outcomeUnknown(failure)) unanswered.current.push(() => send(key));
        const text = setup.current.failureText(failure);
        setError(text);
        if (outcomeUnknown(failure) || keyReused(failure)) await setup.current.refresh().catch(() => undefined);
        return text;
      } finally {
        running.current = false;
        setPending(false);
      }
    },
    [key],
  );
  const clearError = useCallback(() => setError(null), []);
  return { key, pending, error, clearError, submit };
}

/** The answer of the earlier press that was recorded: sent again as it was, the API answers it again. */
async function answerOfRecorded<T>(presses: readonly (() => Promise<T>)[]): Promise<{ answer: T } | null> {
  for (const press of presses) {
    try {
      return { answer: await press() };
    } catch {
      // Not this one (or no answer again): the next.
    }
  }
  return null;
}
