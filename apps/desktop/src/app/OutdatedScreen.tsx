// Fills the window once the API has said this version is no longer supported.
import { useState } from "react";
import { downloadPageUrl, makerSiteHost, openExternal } from "../data/links";
import { Button } from "../ui/FormKit";
import { MessageScreen } from "../ui/screens";
import { appTexts, updateTexts } from "./texts";
import { updateNow } from "./updates";

export const manualDownloadText = makerSiteHost + "'tan indir";

export function OutdatedScreen() {
  const [phase, setPhase] = useState<"idle" | "busy" | "failed">("idle");
  const [percent, setPercent] = useState<number | null>(null);

  const update = () => {
    setPhase("busy");
    updateNow(setPercent).then(
      (installed) => {
        if (installed) return; // the program restarts
        setPhase("idle");
        openExternal(downloadPageUrl);
      },
      () => setPhase("failed"),
    );
  };

  const body =
    phase === "failed"
      ? updateTexts.failed
      : phase === "busy"
        ? updateTexts.installing(percent)
        : appTexts.outdated.body;
  return (
    <div className="frame-fill">
      <MessageScreen title={appTexts.outdated.title} body={body}>
        <div className="frame-buttons">
          <Button disabled={phase === "busy"} onClick={update}>
            {phase === "failed" ? updateTexts.retry : updateTexts.install}
          </Button>
          <Button kind="ghost" onClick={() => openExternal(downloadPageUrl)}>
            {manualDownloadText}
          </Button>
        </div>
      </MessageScreen>
    </div>
  );
}
