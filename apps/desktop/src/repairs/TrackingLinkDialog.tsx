// The customer's tracking link: copy it, share it, open it, or replace it.
import { useState } from "react";
import { errorMessage } from "../data/errors";
import { openExternal } from "../data/links";
import { trackingLink } from "../domain/repairs";
import { ConfirmDialog, Dialog } from "../ui/Dialog";
import { Button } from "../ui/FormKit";
import { showToast } from "../ui/toasts";
import { useRenewTrackCode } from "./api";
import type { Repair } from "../records/repairs/record";
import { trackingTexts } from "./texts";

async function copyText(text: string, notice: string) {
  try {
    await navigator.clipboard.writeText(text);
    showToast({ ok: true, title: notice });
  } catch {
    // A failed write shows nothing.
  }
}

export function TrackingLinkDialog({
  shopId,
  repair,
  onClose,
}: {
  shopId: string;
  repair: Repair;
  onClose: () => void;
}) {
  const [confirming, setConfirming] = useState(false);
  const renew = useRenewTrackCode(shopId, repair.id);
  const link = trackingLink(repair.trackCode);
  const confirmRenew = () =>
    renew.mutate(undefined, {
      onSuccess: () => showToast({ ok: true, title: trackingTexts.renewed }),
      onError: (error) => showToast({ ok: false, title: errorMessage(error) }),
      onSettled: () => setConfirming(false),
    });
  return (
    <Dialog open onClose={onClose} title={trackingTexts.title}>
      <p className="rp-hint">{trackingTexts.hint}</p>
      <button
        type="button"
        className="rp-link-button mono"
        title={trackingTexts.open}
        onClick={() => openExternal(link)}
      >
        {link}
      </button>
      <div className="rp-steps">
        <Button onClick={() => void copyText(link, trackingTexts.copied)}>{trackingTexts.copy}</Button>
        <Button
          kind="second"
          onClick={() => void copyText(trackingTexts.share(repair.ticketNo, link), trackingTexts.messageCopied)}
        >
          {trackingTexts.copyMessage}
        </Button>
        <Button kind="second" onClick={() => openExternal(link)}>
          {trackingTexts.open}
        </Button>
      </div>
      <div className="rp-steps">
        <Button kind="ghost" onClick={() => setConfirming(true)}>
          {trackingTexts.renew}
        </Button>
        <span className="rp-hint">{trackingTexts.renewHint}</span>
      </div>
      <ConfirmDialog
        open={confirming}
        title={trackingTexts.renew}
        body={trackingTexts.renewConfirm}
        actionLabel={trackingTexts.renew}
        pending={renew.isPending}
        onCancel={() => setConfirming(false)}
        onConfirm={confirmRenew}
      />
    </Dialog>
  );
}
