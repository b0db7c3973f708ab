// The device's lock code, shown on demand for a minute and kept nowhere else.
import { useEffect, useState } from "react";
import { errorMessage } from "../data/errors";
import { passcodeKindLabels, type PasscodeKind } from "../domain/vocabulary";
import { Button, FormError } from "../ui/FormKit";
import { Card } from "../ui/pieces";
import { revealPasscode, type PasscodeAnswer } from "./api";
import { parsePattern } from "./pattern";
import { PatternPad } from "./PatternPad";
import { lockCardTexts } from "./texts";

export const REVEAL_MS = 60_000;

export function PasscodeCard({
  shopId,
  repairId,
  storedKind,
}: {
  shopId: string;
  repairId: string;
  storedKind: PasscodeKind | null;
}) {
  const [shown, setShown] = useState<PasscodeAnswer | null>(null);
  const [pending, setPending] = useState(false);
  const [error, setError] = useState<unknown>(null);
  const [copied, setCopied] = useState(false);

  const hide = () => {
    setShown(null);
    setCopied(false);
  };

  // The value hides itself a minute after it arrived; leaving the card ends the wait.
  useEffect(() => {
    if (!shown) return;
    const timer = setTimeout(hide, REVEAL_MS);
    return () => clearTimeout(timer);
  }, [shown]);

  const reveal = async () => {
    setPending(true);
    setError(null);
    try {
      setShown(await revealPasscode(shopId, repairId));
    } catch (failure) {
      setError(failure);
    } finally {
      setPending(false);
    }
  };

  const copy = async () => {
    if (!shown) return;
    try {
      await navigator.clipboard.writeText(shown.value);
      setCopied(true);
    } catch {
      // A failed write changes nothing.
    }
  };

  const kind = shown?.kind ?? storedKind;
  const title = kind ? `${lockCardTexts.title} · ${passcodeKindLabels[kind]}` : lockCardTexts.title;
  return (
    <Card title={title}>
      {!shown ? (
        <div className="rp-steps">
          <span className="rp-secret mono">{lockCardTexts.hidden}</span>
          <Button kind="second" disabled={pending} onClick={() => void reveal()}>
            {lockCardTexts.show}
          </Button>
        </div>
      ) : (
        <div className="rp-steps">
          {shown.kind === "pattern" ? (
            <>
              <PatternPad value={shown.value} size={150} />
              <span className="rp-hint">{parsePattern(shown.value).join(" → ")}</span>
            </>
          ) : (
            <>
              <span className="rp-secret rp-secret-shown mono">{shown.value}</span>
              <Button kind="second" onClick={() => void copy()}>
                {copied ? lockCardTexts.copied : lockCardTexts.copy}
              </Button>
            </>
          )}
          <Button kind="ghost" onClick={hide}>
            {lockCardTexts.hide}
          </Button>
        </div>
      )}
      {error !== null && <FormError text={errorMessage(error)} />}
    </Card>
  );
}
