// Colour and radius tokens. Components colour themselves only through these,
// as CSS variables on the document root, so one attribute switches the scheme.

export const colors = {
  ground: ["#F5F5F2", "#0E0E12"],
  card: ["#FFFFFF", "#1A1A21"],
  ink: ["#16161C", "#F2F2F5"],
  ink2: ["#55535C", "#B4B2BC"],
  ink3: ["#6E6C75", "#8E8C97"],
  line: ["#ECEAE4", "#2A2A32"],
  border: ["#DDDAD2", "#3A3A44"],
  field: ["#F3F2EE", "#24242C"],
  pressed: ["#E2E0DA", "#2E2E37"],
  track: ["#DAD8D0", "#34343E"],
  muted: ["#D6D4CE", "#4A4A55"],
  placeholder: ["#9A98A0", "#6E6C77"],
  scrim: ["rgba(22,22,28,0.45)", "rgba(0,0,0,0.6)"],
  onPrimary: ["#FFFFFF", "#FFFFFF"],
  onInk: ["#FFFFFF", "#16161C"],
  // Dark primary is deep enough for white button text (at least 4.5:1); text in the primary hue takes primaryInk.
  primary: ["#3346E8", "#4C5CF0"],
  primaryTint: ["#E7E9FD", "#1F2450"],
  primaryInk: ["#2433B8", "#AEB7FF"],
  payable: ["#A8420D", "#F2924F"],
  payableTint: ["#FCEBDD", "#3A2415"],
  profit: ["#157A48", "#4FCB8D"],
  profitTint: ["#DDF1E5", "#14301F"],
  danger: ["#B42318", "#FF6F61"],
  dangerTint: ["#FDE7E5", "#3F1715"],
  // Text on a danger fill: the dark scheme's light red needs dark text.
  onDanger: ["#FFFFFF", "#16161C"],
  grayTint: ["#EDECE7", "#26262E"],
  hero: ["#16161C", "#23232C"],
  heroSub: ["#A9A8B3", "#A9A8B3"],
  heroProfit: ["#7EE2AA", "#7EE2AA"],
  heroLoss: ["#FF9B8F", "#FF9B8F"],
  heroLine: ["rgba(255,255,255,0.1)", "rgba(255,255,255,0.1)"],
  chartDevice: ["#3346E8", "#6F7DFF"],
  chartProduct: ["#0E9F9A", "#1BAE9D"],
  chartRepair: ["#D97706", "#D98A0B"],
} as const satisfies Record<string, readonly [light: string, dark: string]>;

export type ColorToken = keyof typeof colors;
export type Scheme = "light" | "dark";

export const radii = { card: 20, btn: 16, field: 14, pill: 999 } as const;

/** `primaryTint` → `--primary-tint`; `ink2` stays `--ink2`. */
export function tokenVariable(token: string): string {
  return "--" + token.replace(/[A-Z]/g, (capital) => "-" + capital.toLowerCase());
}

/** `var(--primary-tint)`, for inline styles that need a token. */
export function tokenVar(token: ColorToken): string {
  return `var(${tokenVariable(token)})`;
}

function schemeRule(scheme: Scheme): string {
  const index = scheme === "light" ? 0 : 1;
  const declarations = Object.entries(colors).map(([token, values]) => `${tokenVariable(token)}:${values[index]};`);
  return `:root[data-theme="${scheme}"]{${declarations.join("")}color-scheme:${scheme};}`;
}

/** The three rules of the theme's style element. */
export function themeCss(): string {
  const radiusRule = `:root{${Object.entries(radii)
    .map(([name, px]) => `--r-${name}:${px}px;`)
    .join("")}}`;
  return [radiusRule, schemeRule("light"), schemeRule("dark")].join("\n");
}

const STYLE_ID = "tamrel-theme";

/** Writes the theme's style element into the head once; later calls do nothing. */
export function installThemeStyle(doc: Document = document): void {
  if (doc.getElementById(STYLE_ID)) return;
  const style = doc.createElement("style");
  style.id = STYLE_ID;
  style.textContent = themeCss();
  doc.head.appendChild(style);
}
