// The foot of the stock dialogs: the error, then cancel and save. Cancel is held
// while a save runs, so the dialog stays until its answer.
import { Button, FormError } from "../ui/FormKit";

export interface DialogActionsProps {
  error: string | null;
  busy: boolean;
  canSave: boolean;
  texts: { cancel: string; save: string };
  onCancel: () => void;
}

export function DialogActions({ error, busy, canSave, texts, onCancel }: DialogActionsProps) {
  return (
    <>
      <FormError text={error} />
      <div className="st-actions">
        <Button kind="second" disabled={busy} onClick={() => !busy && onCancel()}>
          {texts.cancel}
        </Button>
        <Button type="submit" disabled={busy || !canSave}>
          {texts.save}
        </Button>
      </div>
    </>
  );
}
