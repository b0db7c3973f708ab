// A list row that opens its record. A list shows fifty of them at once, and a router
// link per row (its own path resolution, navigate hook and effects) was a large share of
// the time from a list's answer to its rows. So rows are plain anchors, and one navigate
// function, given once by the frame, moves to them within the page as a router link does.
import {
  createContext,
  useCallback,
  useContext,
  useLayoutEffect,
  useRef,
  type AnchorHTMLAttributes,
  type MouseEvent,
  type ReactNode,
} from "react";
import { useLocation, useNavigate } from "react-router-dom";

type Go = (to: string) => void;

const RowNavigation = createContext<Go | null>(null);

/** Gives the row links below it their way to move; it sits inside the router. */
export function RowLinkNavigation({ children }: { children: ReactNode }) {
  const navigate = useNavigate();
  const location = useLocation();
  const latest = useRef({ navigate, here: "" });
  useLayoutEffect(() => {
    latest.current = { navigate, here: location.pathname + location.search + location.hash };
  });
  // One function for the page's life, so no row renders again when the address changes.
  const go = useCallback<Go>((to) => {
    const { navigate, here } = latest.current;
    // As a router link: opening the page already shown replaces it instead of adding a step.
    void navigate(to, { replace: to === here });
  }, []);
  return <RowNavigation.Provider value={go}>{children}</RowNavigation.Provider>;
}

export interface RowLinkProps extends Omit<AnchorHTMLAttributes<HTMLAnchorElement>, "href"> {
  /** An absolute path within the page. */
  to: string;
}

/** A row's link; a plain click moves within the page, a modified one is left to the browser. */
export function RowLink({ to, onClick, ...rest }: RowLinkProps) {
  const go = useContext(RowNavigation);
  const click = (event: MouseEvent<HTMLAnchorElement>) => {
    onClick?.(event);
    if (!go || event.defaultPrevented || !isPlainClick(event) || (rest.target && rest.target !== "_self")) return;
    event.preventDefault();
    go(to);
  };
  return <a {...rest} href={to} onClick={click} />;
}

function isPlainClick(event: MouseEvent) {
  return event.button === 0 && !event.metaKey && !event.altKey && !event.ctrlKey && !event.shiftKey;
}
