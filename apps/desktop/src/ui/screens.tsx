// Full-area status screens.
import type { ReactNode } from "react";
import { Button } from "./FormKit";
import { kitTexts } from "./texts";

export function LoadingScreen() {
  return (
    <div className="ui-screen" aria-busy="true">
      <p className="ui-screen-body">{kitTexts.loading}</p>
    </div>
  );
}

export function ErrorScreen({ message, retry }: { message: string; retry?: () => void }) {
  return (
    <div className="ui-screen">
      <p className="ui-screen-body" role="alert">
        {message}
      </p>
      {retry && (
        <Button kind="second" onClick={retry}>
          {kitTexts.retry}
        </Button>
      )}
    </div>
  );
}

export function MessageScreen({ title, body, children }: { title?: ReactNode; body: ReactNode; children?: ReactNode }) {
  return (
    <div className="ui-screen">
      {title && <h2 className="ui-screen-title">{title}</h2>}
      <p className="ui-screen-body">{body}</p>
      {children}
    </div>
  );
}
