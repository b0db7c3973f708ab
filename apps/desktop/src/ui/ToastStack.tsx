import { useSyncExternalStore } from "react";
import { currentToasts, dismissToast, subscribeToasts, type ShownToast } from "./toasts";
import { kitTexts } from "./texts";
import { cx } from "./FormKit";

function ToastCard({ toast }: { toast: ShownToast }) {
  const runAction = () => {
    toast.action?.run();
    dismissToast(toast.id);
  };
  return (
    <div className={cx("ui-toast", toast.ok ? "ui-toast-ok" : "ui-toast-fail")}>
      <span className="ui-toast-mark" aria-hidden="true">
        {toast.ok ? "✓" : "!"}
      </span>
      <div className="ui-toast-text">
        <div className="ui-toast-title">{toast.title}</div>
        {toast.body && <div className="ui-toast-body">{toast.body}</div>}
      </div>
      {toast.action && (
        <button type="button" className="ui-toast-action" onClick={runAction}>
          {toast.action.label}
        </button>
      )}
      <button
        type="button"
        className="ui-toast-close"
        aria-label={kitTexts.close}
        onClick={() => dismissToast(toast.id)}
      >
        ✕
      </button>
    </div>
  );
}

/** Mounted once by the signed-in layout. */
export function ToastStack() {
  const toasts = useSyncExternalStore(subscribeToasts, currentToasts, currentToasts);
  return (
    <div className="ui-toasts" role="status" aria-live="polite">
      {toasts.map((toast) => (
        <ToastCard key={toast.id} toast={toast} />
      ))}
    </div>
  );
}
