import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import { installThemeStyle, type Scheme } from "./tokens";
import "./base.css";

export type ThemePref = "system" | "light" | "dark";

export const THEME_STORAGE_KEY = "tamrel.theme";
const DARK_QUERY = "(prefers-color-scheme: dark)";

// The style element is part of the page's start-up, before anything mounts.
if (typeof document !== "undefined") installThemeStyle();

/** Absent, unreadable or unknown values mean "system". */
export function readThemePref(): ThemePref {
  try {
    const stored = window.localStorage.getItem(THEME_STORAGE_KEY);
    return stored === "light" || stored === "dark" || stored === "system" ? stored : "system";
  } catch {
    return "system";
  }
}

function storeThemePref(pref: ThemePref): void {
  try {
    window.localStorage.setItem(THEME_STORAGE_KEY, pref);
  } catch {
    // A computer that refuses the write still switches for this run.
  }
}

function systemPrefersDark(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia(DARK_QUERY).matches;
}

function useSystemDark(): boolean {
  const [dark, setDark] = useState(systemPrefersDark);
  useEffect(() => {
    if (typeof window.matchMedia !== "function") return;
    const query = window.matchMedia(DARK_QUERY);
    const follow = () => setDark(query.matches);
    follow();
    query.addEventListener("change", follow);
    return () => query.removeEventListener("change", follow);
  }, []);
  return dark;
}

export interface ThemeValue {
  pref: ThemePref;
  scheme: Scheme;
  setPref: (pref: ThemePref) => void;
}

const ThemeContext = createContext<ThemeValue>({ pref: "system", scheme: "light", setPref: () => {} });

export function ThemeProvider({ children }: { children: ReactNode }) {
  const [pref, setPrefState] = useState<ThemePref>(readThemePref);
  const systemDark = useSystemDark();
  const scheme: Scheme = pref === "system" ? (systemDark ? "dark" : "light") : pref;

  useEffect(() => {
    document.documentElement.setAttribute("data-theme", scheme);
  }, [scheme]);

  const setPref = useCallback((next: ThemePref) => {
    setPrefState(next);
    storeThemePref(next);
  }, []);

  const value = useMemo(() => ({ pref, scheme, setPref }), [pref, scheme, setPref]);
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeValue {
  return useContext(ThemeContext);
}
