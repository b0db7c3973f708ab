// The update offer in the sidebar's foot: checks when shown and every six hours.
import { useEffect, useRef, useState } from "react";
import { isShell, ShellResource } from "../data/bridge";
import { Button } from "../ui/FormKit";
import { updateTexts } from "./texts";
import { checkForUpdate, installRelease, UPDATE_CHECK_INTERVAL_MS, type Release } from "./updates";

type NoticeState =
  | { status: "none" }
  | { status: "ready"; version: string; install: () => void }
  | { status: "installing"; version: string; percent: number | null }
  | { status: "failed"; version: string; install: () => void };

// The shell holds each offered release until it is closed; one the notice no longer
// shows must not stay behind (a check every six hours would pile them up).
function letGo(release: Release) {
  new ShellResource(release.rid).close().catch(() => {
    // Already closed by the shell (it drops an offer a newer one replaces).
  });
}

export function UpdateNotice() {
  const [state, setState] = useState<NoticeState>({ status: "none" });
  const stateRef = useRef(state);
  stateRef.current = state;
  // The release the notice offers (or is installing, or may retry).
  const heldRef = useRef<Release | null>(null);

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
          if (!release) return;
          // An installation in progress is never interrupted by a newer offer.
          if (!live || stateRef.current.status === "installing") return letGo(release);
          const earlier = heldRef.current;
          heldRef.current = release;
          if (earlier && earlier.rid !== release.rid) letGo(earlier);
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
      // An installation under way keeps its release until the program restarts.
      if (heldRef.current && stateRef.current.status !== "installing") letGo(heldRef.current);
      heldRef.current = null;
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
