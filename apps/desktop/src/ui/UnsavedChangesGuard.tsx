// Asks before an in-app navigation leaves a half-filled form. Changes of the
// address's search part or fragment alone (list filters) pass without asking.
import { useBlocker } from "react-router-dom";
import { ConfirmDialog } from "./Dialog";
import { leaveTexts } from "./texts";

export function UnsavedChangesGuard({ when }: { when: boolean }) {
  const blocker = useBlocker(
    ({ currentLocation, nextLocation }) => when && currentLocation.pathname !== nextLocation.pathname,
  );
  const asking = blocker.state === "blocked";
  return (
    <ConfirmDialog
      open={asking}
      title={leaveTexts.title}
      body={leaveTexts.body}
      actionLabel={leaveTexts.confirm}
      cancelLabel={leaveTexts.cancel}
      onCancel={() => blocker.reset?.()}
      onConfirm={() => blocker.proceed?.()}
    />
  );
}
