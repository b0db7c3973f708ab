// The shop's data card: the whole shop's records as one workbook.
import { Button } from "../ui/FormKit";
import { Card } from "../ui/pieces";
import { settingsTexts } from "./texts";

export function DataCard() {
  const texts = settingsTexts.data;
  return (
    <Card title={texts.title}>
      <p className="settings-hint">{texts.hint}</p>
      <Button kind="second" className="settings-card-button" disabled title={settingsTexts.notYet}>
        {texts.export}
      </Button>
    </Card>
  );
}
