// The update offer in the sidebar's foot: checks when shown and every six hours.
import { useEffect, useRef, useState } from "react";
import { isShell } from "../data/bridge";
import { Button } from "../ui/FormKit";
import { updateTexts } from "./texts";
import { checkForUpdate, installRelease, UPDATE_CHECK_INTERVAL_MS, type Release } from "./updates";

type NoticeState =
  | { status: "none" }
  | { status: "ready"; version: string; install: () => void }
  | { status: "installing"; version: string; percent: number | null }
  | { status: "failed"; version: string; install: () => void };

export function UpdateNotice() {
  const [state, setState] = useState<NoticeState>({ status: "none" });
  const stateRef = useRef(state);
  stateRef.current = state;

  useEffect(() => {
    if (!isShell()) return;
    let live = true;
    const show = (next: NoticeState) => {
      if (!live) return;
      stateRef.current = next;
      setState(next);
    };

    const install = (release: Release) => () => {
      show({ status: "installing", version: release.version, percent: null });
      installRelease(release, (percent) => show({ status: "installing", version: release.version, percent })).catch(
        () => show({ status: "failed", version: release.version, install: install(release) }),
      );
    };

    const check = () => {
      checkForUpdate()
        .then((release) => {
          // An installation in progress is never interrupted by a newer offer.
          if (!release || !live || stateRef.current.status === "installing") return;
          show({ status: "ready", version: release.version, install: install(release) });
        })
        .catch(() => {
          // A failed check waits for the next one.
        });
    };

    check();
    const timer = setInterval(check, UPDATE_CHECK_INTERVAL_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, []);

  if (state.status === "none") return null;
  return (
    <div className="frame-update" role="status">
      <strong>{updateTexts.ready(state.version)}</strong>
      {state.status === "installing" && <p>{updateTexts.installing(state.percent)}</p>}
      {state.status === "ready" && (
        <>
          <p>{updateTexts.hint}</p>
          <Button onClick={state.install}>{updateTexts.install}</Button>
        </>
      )}
      {state.status === "failed" && (
        <>
          <p>{updateTexts.failed}</p>
          <Button onClick={state.install}>{updateTexts.retry}</Button>
        </>
      )}
    </div>
  );
}
