// The shop's data card: the whole shop's records as one workbook.
import { useState } from "react";
import { ExportDialog } from "../export";
import { Button } from "../ui/FormKit";
import { Card } from "../ui/pieces";
import { settingsTexts } from "./texts";

export function DataCard() {
  const texts = settingsTexts.data;
  const [exporting, setExporting] = useState(false);
  return (
    <Card title={texts.title}>
      <p className="settings-hint">{texts.hint}</p>
      <Button kind="second" className="settings-card-button" onClick={() => setExporting(true)}>
        {texts.export}
      </Button>
      {exporting && <ExportDialog onClose={() => setExporting(false)} />}
    </Card>
  );
}
