// A prepared message to the customer: over WhatsApp, or on the clipboard.
import { useEffect, useState } from "react";
import { openExternal, whatsAppHost } from "../data/links";
import { customerMessage } from "../domain/repairs";
import { Button } from "../ui/FormKit";
import { messageFields } from "./detailRules";
import type { Repair } from "../records/repairs/record";
import { notifyTexts } from "./texts";

export function CustomerNotify({
  repair,
  shopName,
  pickupDays,
  disabled = false,
}: {
  repair: Repair;
  shopName: string;
  pickupDays: number;
  disabled?: boolean;
}) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), 1_500);
    return () => clearTimeout(timer);
  }, [copied]);
  const message = customerMessage(repair.status, messageFields(repair, shopName, pickupDays)) ?? "";
  const digits = (repair.contact.phone ?? "").replace(/\D/g, "");
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(message);
      setCopied(true);
    } catch {
      // A failed write changes nothing.
    }
  };
  return (
    <div className="rp-notify">
      <span className="rp-label">{notifyTexts.label}</span>
      <Button
        kind="second"
        disabled={disabled || !digits}
        title={digits ? undefined : notifyTexts.noPhone}
        onClick={() => openExternal(`https://${whatsAppHost}/${digits}?text=${encodeURIComponent(message)}`)}
      >
        {notifyTexts.whatsApp}
      </Button>
      <Button kind="ghost" disabled={disabled} onClick={() => void copy()}>
        {copied ? notifyTexts.copied : notifyTexts.copy}
      </Button>
    </div>
  );
}
