// How much text fits a ZPL field block. The printer's scalable font 0 is a bold
// condensed sans; its advances, as a share of the font width, fall into a few
// classes. Each class is the widest member's advance, so an estimate never falls
// short of the printed width.

const NARROW = 0.34; // i l t f j I ı İ . , : ; ' ! | ( ) [ ] blank
const ROUND = 0.5; // digits, most lower-case letters
const CAPITAL = 0.67; // capitals, w, &
const WIDE = 0.84; // M W m @ % -
const OTHER = 1; // anything not listed

const classes: [string, number][] = [
  [" !\"'(),./:;[\\]`{|}iljtfrIıİ·", NARROW],
  ["0123456789#$*+<=>?^_~abcdeghknopqsuvxyzçğöşüJELTFZ×₺–", ROUND],
  ["ABCDGHKNOPQRSUVXYÇĞÖŞÜw&", CAPITAL],
  ["MWm@%-", WIDE],
];

const advance = new Map<string, number>();
for (const [chars, share] of classes) for (const c of chars) advance.set(c, share);

function charWidth(c: string, font: number): number {
  return (advance.get(c) ?? OTHER) * font;
}

export interface FieldBox {
  /** Width of the field block in dots. */
  boxDots: number;
  /** Font width in dots. */
  font: number;
  lines: number;
}

const ELLIPSIS = "...";

/**
 * Whether the characters fill at most `lines` lines of the box, wrapping at
 * blanks as the printer does; a word longer than a line is broken.
 */
function fits(chars: readonly string[], { boxDots, font, lines }: FieldBox): boolean {
  const blank = charWidth(" ", font);
  let used = 1;
  let lineWidth = 0;
  let i = 0;
  while (i < chars.length) {
    let blanks = 0;
    while (i < chars.length && chars[i] === " ") {
      blanks++;
      i++;
    }
    let end = i;
    while (end < chars.length && chars[end] !== " ") end++;
    const word = chars.slice(i, end);
    const wordWidth = word.reduce((sum, c) => sum + charWidth(c, font), 0);
    // Blanks print where they stand, except where the line breaks.
    const gap = blanks * blank;
    if (lineWidth + gap + wordWidth <= boxDots) {
      lineWidth += gap + wordWidth;
    } else if (wordWidth <= boxDots) {
      used++;
      lineWidth = wordWidth;
    } else {
      // A word longer than a line starts a line of its own and is broken across lines.
      if (lineWidth > 0) {
        used++;
        lineWidth = 0;
      }
      for (const c of word) {
        const w = charWidth(c, font);
        if (lineWidth + w > boxDots) {
          used++;
          lineWidth = 0;
        }
        lineWidth += w;
      }
    }
    if (used > lines) return false;
    i = end;
  }
  return true;
}

/**
 * The text cut to what its field can show, ending with "..." when cut. Line breaks
 * count as the blank they become in the label. A text that fits comes back unchanged.
 */
export function fitFieldText(text: string, box: FieldBox): string {
  const chars = Array.from(text.replace(/[\r\n]+/g, " "));
  if (fits(chars, box)) return text;
  const ellipsis = Array.from(ELLIPSIS);
  // No more characters than the narrowest ones could fill.
  const most = Math.floor((box.lines * box.boxDots) / (NARROW * box.font)) + 1;
  for (let keep = Math.min(chars.length - 1, most); keep > 0; keep--) {
    const head = chars.slice(0, keep);
    while (head.length > 0 && head[head.length - 1] === " ") head.pop();
    const candidate = [...head, ...ellipsis];
    if (fits(candidate, box)) return candidate.join("");
  }
  return fits(ellipsis, box) ? ELLIPSIS : "";
}
