// This computer's settings: the label printer, and inside the program its version.
import { useEffect, useState } from "react";
import { invokeCommand, isShell } from "../data/bridge";
import { PrintSettingsDialog } from "../printing/PrintSettingsDialog";
import { Button } from "../ui/FormKit";
import { Card } from "../ui/pieces";
import { settingsTexts } from "./texts";

const texts = settingsTexts.computer;

/** The program's version, asked once inside the shell; null in a browser or when the call fails. */
function useProgramVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    if (!isShell()) return;
    let live = true;
    invokeCommand<unknown>("plugin:app|version")
      .then((answer) => {
        if (live && typeof answer === "string" && answer !== "") setVersion(answer);
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);
  return version;
}

export function ComputerSection() {
  const version = useProgramVersion();
  const [printing, setPrinting] = useState(false);
  return (
    <>
      <Card title={texts.printerTitle}>
        <p className="settings-hint">{texts.printerHint}</p>
        <Button kind="second" className="settings-card-button" onClick={() => setPrinting(true)}>
          {texts.printerButton}
        </Button>
      </Card>
      {printing && <PrintSettingsDialog onClose={() => setPrinting(false)} />}
      {version && <p className="settings-version">{texts.version(version)}</p>}
    </>
  );
}
