import { describe, expect, it } from "vitest";
import { fitFieldText } from "./fieldFit";
import { bareRepair, fourFaultRepair, longRepair, ordinaryRepair } from "./printFixtures";
import { repairLabelData } from "../records/repairs/record";
import {
  buildZplLabel,
  defaultLabelSetup,
  escapeZpl,
  faultSummary,
  labelDots,
  repairFaultLabels,
  zplHeader,
  zplTestLabel,
  type LabelSetup,
} from "./zpl";

const ID = ordinaryRepair.id;
const ordinary = repairLabelData(ordinaryRepair, "Tekno GSM");
const setup = (change: Partial<LabelSetup>): LabelSetup => ({ ...defaultLabelSetup, ...change });

// Written out by hand from the worked values of the default roll (58 × 40 mm, 203 dpi).
const GOLDEN_DEFAULT = [
  "^XA",
  "^CI28",
  "^MTD",
  "^MD0",
  "^PW464",
  "^LL320",
  "^LH0,0",
  "^LS0",
  "^LT0",
  "^PON",
  "^PMN",
  "^LRN",
  `^FO9,45^BQN,2,5^FDMA,TAMREL:R:${ID}^FS`,
  "^FO183,19^A0N,39,39^FB151,1,0,L^FH^FD#1042^FS",
  "^FO334,29^A0N,23,23^FB118,1,0,L^FH^FD6 Oca^FS",
  "^FO183,75^A0N,28,28^FB269,1,0,L^FH^FDAyşe Yılmaz^FS",
  "^FO183,115^A0N,23,23^FB269,2,0,L^FH^FDApple iPhone 13 128 GB^FS",
  "^FO183,181^A0N,23,23^FB269,1,0,L^FH^FDEkran kırık +1^FS",
  "^FO183,275^A0N,19,19^FB269,1,0,L^FH^FDTekno GSM^FS",
  "^XZ",
].join("\n");

describe("repair label", () => {
  it("matches the hand-written label on the default roll, with no line feed after ^XZ", () => {
    expect(buildZplLabel(ordinary)).toBe(GOLDEN_DEFAULT);
    expect(buildZplLabel(ordinary, defaultLabelSetup)).toBe(GOLDEN_DEFAULT);
  });

  it.each([
    // roll, width × height in dots, QR line, ticket line, shop line
    [
      "58 × 40 mm at 300 dpi",
      setup({ dpi: 300 }),
      [685, 472],
      `^FO14,67^BQN,2,7^FDMA,TAMREL:R:${ID}^FS`,
      "^FO271,28^A0N,58,58^FB223,1,0,L^FH^FD#1042^FS",
      "^FO271,405^A0N,27,27^FB397,1,0,L^FH^FDTekno GSM^FS",
    ],
    [
      "50 × 30 mm at 203 dpi: the grid is the dots",
      setup({ widthMm: 50, heightMm: 30 }),
      [400, 240],
      `^FO8,34^BQN,2,4^FDMA,TAMREL:R:${ID}^FS`,
      "^FO158,14^A0N,34,34^FB130,1,0,L^FH^FD#1042^FS",
      "^FO158,206^A0N,16,16^FB232,1,0,L^FH^FDTekno GSM^FS",
    ],
    [
      "15 × 15 mm: every font raised to 12, QR at its smallest",
      setup({ widthMm: 15, heightMm: 15 }),
      [120, 120],
      `^FO2,17^BQN,2,2^FDMA,TAMREL:R:${ID}^FS`,
      "^FO47,7^A0N,12,12^FB39,1,0,L^FH^FD#1042^FS",
      "^FO47,103^A0N,12,12^FB70,1,0,L^FH^FDTekno GSM^FS",
    ],
  ])("%s", (_, roll, [width, height], qr, ticket, shop) => {
    const lines = buildZplLabel(ordinary, roll).split("\n");
    expect(lines.slice(4, 6)).toEqual([`^PW${width}`, `^LL${height}`]);
    expect(lines[12]).toBe(qr);
    expect(lines[13]).toBe(ticket);
    expect(lines.at(-2)).toBe(shop);
  });

  it("leaves the fault line out without faults and sums up four", () => {
    const bare = buildZplLabel(repairLabelData(bareRepair, "Tekno GSM"));
    expect(bare.split("\n")).toHaveLength(GOLDEN_DEFAULT.split("\n").length - 1);
    expect(bare).not.toContain("^FO183,181");
    const four = buildZplLabel(repairLabelData(fourFaultRepair, "Tekno GSM"));
    expect(four).toContain("^FO183,181^A0N,23,23^FB269,1,0,L^FH^FDBatarya +3^FS");
  });

  it("escapes and cuts the long fixture's fields without breaking an escape", () => {
    const label = buildZplLabel(repairLabelData(longRepair, "Tekno GSM"));
    const text = (y: number) =>
      label
        .split("\n")
        .find((line) => line.startsWith(`^FO183,${y}^`))!
        .split("^FD")[1];
    expect(text(75)).toMatch(/^Abdurrahman Şükrü.*\.\.\.\^FS$/);
    expect(text(115)).toMatch(/^Samsung Galaxy Z Fold5 .*\.\.\.\^FS$/);
    expect(text(181)).toMatch(/^_5EEkran_5Fkırık_7E sağ alt.*\.\.\.\^FS$/);
    expect(label).not.toMatch(/\n[^\n]*\^FD[^\n]*[\r]/);
    // Every underscore in a field is the start of a whole escape.
    for (const line of label.split("\n").filter((l) => l.includes("^FH^FD"))) {
      expect(line.split("^FD")[1].replace(/_(5E|7E|5F)/g, "")).not.toContain("_");
    }
  });
});

describe("cutting a field to its box", () => {
  const box = { boxDots: 100, font: 20, lines: 1 };

  it.each([
    ["a text that fits", "Ali Kaya", "Ali Kaya"],
    ["a text that overflows", "Ali Kaya Yılmazoğlu Demirkan", /^Ali Kaya\b.*\.\.\.$/],
    ["blanks dropped before the dots", "Ali" + " ".repeat(12) + "Kaya", "Ali..."],
    ["a line break counted as a blank", "Ali\nKaya", "Ali\nKaya"],
    ["one endless word", "W".repeat(40), /^W+\.\.\.$/],
  ])("%s", (_, text, expected) => {
    const fitted = fitFieldText(text, box);
    if (typeof expected === "string") expect(fitted).toBe(expected);
    else expect(fitted).toMatch(expected);
    expect(fitted.length).toBeLessThanOrEqual(text.length + 3);
  });

  it("keeps two lines' worth when wrapping is allowed", () => {
    const one = fitFieldText("alpha beta gamma delta epsilon zeta eta theta", box);
    const two = fitFieldText("alpha beta gamma delta epsilon zeta eta theta", { ...box, lines: 2 });
    expect(two.length).toBeGreaterThan(one.length);
  });

  it("never splits a character made of two code units", () => {
    const fitted = fitFieldText("😀".repeat(30), box);
    expect(fitted).toMatch(/^(😀)+\.\.\.$/u);
  });
});

describe("escapeZpl", () => {
  it.each([
    ["^", "_5E"],
    ["~", "_7E"],
    ["_", "_5F"],
    ["_5E", "_5F5E"],
    ["a\r\n\n\rb", "a b"],
    ["a\nb\nc", "a b c"],
    ["Çiğdem Öztürk", "Çiğdem Öztürk"],
    ["^~_", "_5E_7E_5F"],
  ])("%j → %j", (text, escaped) => {
    expect(escapeZpl(text)).toBe(escaped);
  });
});

describe("header", () => {
  it.each([
    [0, "^MD0"],
    [40, "^MD30"],
    [-35, "^MD-30"],
    [2.5, "^MD3"],
    [-2.5, "^MD-2"],
    [-30, "^MD-30"],
  ])("darkness %d writes %s", (darkness, line) => {
    expect(zplHeader(setup({ darkness }))[3]).toBe(line);
  });

  it.each([
    ["direct", "^MTD"],
    ["ribbon", "^MTT"],
    ["DIRECT", "^MTT"],
    ["", "^MTT"],
  ])("media %j writes %s", (media, line) => {
    expect(zplHeader(setup({ media }))[2]).toBe(line);
  });

  it("has twelve lines", () => {
    expect(zplHeader(defaultLabelSetup)).toHaveLength(12);
  });
});

describe("labelDots", () => {
  it.each([
    [setup({}), 464, 320],
    [setup({ dpi: 300 }), 685, 472],
    [setup({ widthMm: 50, heightMm: 30 }), 400, 240],
    [setup({ widthMm: 104, heightMm: 104, dpi: 300 }), 1228, 1228],
  ])("%o", (roll, width, height) => {
    expect(labelDots(roll)).toMatchObject({ width, height });
  });
});

describe("fault texts", () => {
  it("labels codes and keeps custom texts in stored order", () => {
    expect(repairFaultLabels(["Kendi yazdığım", "screen_broken", "toString"])).toEqual([
      "Kendi yazdığım",
      "Ekran kırık",
      "toString",
    ]);
  });

  it.each([
    [[], ""],
    [["Ekran kırık"], "Ekran kırık"],
    [["Ekran kırık", "Batarya", "Kamera"], "Ekran kırık +2"],
  ])("%j sums up as %j", (labels, summary) => {
    expect(faultSummary(labels)).toBe(summary);
  });
});

describe("test label", () => {
  it("draws ticks every 10 mm, the title and the Turkish letters on the default roll", () => {
    const lines = zplTestLabel().split("\n");
    expect(lines.slice(0, 12)).toEqual(zplHeader(defaultLabelSetup));
    expect(lines[12]).toBe("^FO0,0^GB464,320,4^FS");
    const ticks = lines.filter((l) => l.includes("^GB2,"));
    expect(ticks).toEqual([0, 80, 160, 240, 320, 400].map((x) => `^FO${x},0^GB2,107,2^FS`));
    expect(lines).toContain("^FO84,85^A0N,20,20^FD10^FS");
    expect(lines).toContain("^FO0,160^A0N,26,26^FB464,1,0,C^FH^FDTamrel test 58×40 mm^FS");
    expect(lines).toContain("^FO0,194^A0N,26,26^FB464,1,0,C^FDŞĞÜİÖÇ şğüıöç^FS");
    expect(lines.at(-1)).toBe("^XZ");
  });

  it("pulls a tick on the right edge in to two dots from it", () => {
    const ticks = zplTestLabel(setup({ widthMm: 50, heightMm: 30 }))
      .split("\n")
      .filter((l) => l.includes("^GB2,"));
    expect(ticks.at(-1)).toBe("^FO398,0^GB2,80,2^FS");
  });
});
