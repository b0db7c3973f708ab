// A stored national identity number, masked until "Göster" is pressed. The number
// is fetched on demand and kept in this element's state only: not in the query
// cache (no query or mutation holds it), not in storage, not in the address.
import { useEffect, useRef, useState } from "react";
import { apiErrorTexts, errorMessage } from "../../data/errors";
import { Button, FormError } from "../../ui/FormKit";
import { InfoBlock } from "../../ui/pieces";
import { fetchNationalId } from "./api";
import { contactTexts } from "./texts";

export interface NationalIdRevealProps {
  shopId: string;
  contactId: string;
  /** The last digits the contact's answers carry. */
  tail: string;
  label?: string;
}

export function NationalIdReveal({ shopId, contactId, tail, label = contactTexts.nationalId }: NationalIdRevealProps) {
  const [revealed, setRevealed] = useState<string | null>(null);
  const [pending, setPending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const running = useRef(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const reveal = async () => {
    if (running.current) return;
    running.current = true;
    setPending(true);
    setError(null);
    try {
      const number = await fetchNationalId(shopId, contactId);
      if (!mounted.current) return;
      // An answer that is not this contact's number is no answer to show.
      if (number.endsWith(tail)) setRevealed(number);
      else setError(apiErrorTexts.internal);
    } catch (failure) {
      if (mounted.current) setError(errorMessage(failure));
    } finally {
      running.current = false;
      if (mounted.current) setPending(false);
    }
  };

  return (
    <div className="ct-reveal">
      <InfoBlock k={label}>
        <span className="ct-reveal-row">
          <span className="mono" data-testid="national-id">
            {revealed ?? contactTexts.masked + tail}
          </span>
          {revealed === null && (
            <Button kind="ghost" disabled={pending} onClick={() => void reveal()}>
              {contactTexts.reveal}
            </Button>
          )}
        </span>
      </InfoBlock>
      <FormError text={error} />
    </div>
  );
}
