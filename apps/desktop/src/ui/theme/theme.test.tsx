import { act, cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { THEME_STORAGE_KEY, ThemeProvider, useTheme } from "./ThemeProvider";
import { colors, themeCss, tokenVariable } from "./tokens";

// A stand-in for the operating system's appearance setting.
function fakeSystemAppearance(dark: boolean) {
  const listeners = new Set<() => void>();
  const query = {
    matches: dark,
    addEventListener: (_: string, listener: () => void) => listeners.add(listener),
    removeEventListener: (_: string, listener: () => void) => listeners.delete(listener),
  };
  window.matchMedia = vi.fn(() => query) as unknown as typeof window.matchMedia;
  return {
    set(next: boolean) {
      query.matches = next;
      act(() => listeners.forEach((listener) => listener()));
    },
  };
}

function Picker() {
  const { pref, scheme, setPref } = useTheme();
  return (
    <>
      <output>{`${pref}/${scheme}`}</output>
      <button type="button" onClick={() => setPref("light")}>
        Açık
      </button>
      <button type="button" onClick={() => setPref("system")}>
        Sistem
      </button>
    </>
  );
}

const rootTheme = () => document.documentElement.getAttribute("data-theme");

beforeEach(() => window.localStorage.clear());
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("tokens", () => {
  it("name their variables by the token's name", () => {
    expect(tokenVariable("primaryTint")).toBe("--primary-tint");
    expect(tokenVariable("ink2")).toBe("--ink2");
    expect(tokenVariable("heroProfit")).toBe("--hero-profit");
  });

  it("write one rule for the radii and one per scheme", () => {
    const css = themeCss();
    expect(css).toContain(":root{--r-card:20px;--r-btn:16px;--r-field:14px;--r-pill:999px;}");
    expect(css).toContain(':root[data-theme="light"]{--ground:#F5F5F2;');
    expect(css).toContain(':root[data-theme="dark"]{--ground:#0E0E12;');
    expect(css.match(/--/g)?.length).toBe(4 + 2 * Object.keys(colors).length);
    expect(document.head.querySelectorAll("style#tamrel-theme")).toHaveLength(1);
  });
});

describe("ThemeProvider", () => {
  it.each([null, "purple", "DARK"])("treats %j as system and follows a dark system", (stored) => {
    if (stored !== null) window.localStorage.setItem(THEME_STORAGE_KEY, stored);
    fakeSystemAppearance(true);
    render(
      <ThemeProvider>
        <Picker />
      </ThemeProvider>,
    );
    expect(screen.getByRole("status").textContent).toBe("system/dark");
    expect(rootTheme()).toBe("dark");
  });

  it("follows the system live only while the preference is system", async () => {
    const system = fakeSystemAppearance(true);
    const user = userEvent.setup();
    render(
      <ThemeProvider>
        <Picker />
      </ThemeProvider>,
    );
    system.set(false);
    expect(rootTheme()).toBe("light");
    await user.click(screen.getByRole("button", { name: "Açık" }));
    expect(window.localStorage.getItem(THEME_STORAGE_KEY)).toBe("light");
    system.set(true);
    expect(rootTheme()).toBe("light");
    await user.click(screen.getByRole("button", { name: "Sistem" }));
    expect(rootTheme()).toBe("dark");
    expect(window.localStorage.getItem(THEME_STORAGE_KEY)).toBe("system");
  });

  it("opens in the stored choice even when the system is dark", () => {
    window.localStorage.setItem(THEME_STORAGE_KEY, "light");
    fakeSystemAppearance(true);
    render(
      <ThemeProvider>
        <Picker />
      </ThemeProvider>,
    );
    expect(rootTheme()).toBe("light");
  });

  it("still switches when local storage refuses writes", async () => {
    fakeSystemAppearance(true);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("QuotaExceededError");
    });
    const user = userEvent.setup();
    render(
      <ThemeProvider>
        <Picker />
      </ThemeProvider>,
    );
    await user.click(screen.getByRole("button", { name: "Açık" }));
    expect(rootTheme()).toBe("light");
  });

  it("gives system, light and a setter that does nothing outside a provider", () => {
    render(<Picker />);
    expect(screen.getByRole("status").textContent).toBe("system/light");
  });
});
