import { describe, expect, it } from "vitest";
import type { Branch } from "../../data/account";
import {
  adjustBranchOptions,
  adjustValueError,
  newProductInitial,
  openingBranches,
  readAdjustValue,
  readProductForm,
  startingAdjustBranch,
  type ProductFormInput,
} from "./productRules";

const branch = (id: string, extra: Partial<Branch> = {}): Branch => ({
  id,
  name: id.toUpperCase(),
  phone: null,
  address: null,
  closed: false,
  locked: false,
  ...extra,
});
const merkez = branch("merkez");
const kadikoy = branch("kadikoy");
const depo = branch("depo", { locked: true, closed: true });

const form = (extra: Partial<ProductFormInput> = {}): ProductFormInput => ({
  name: "  Kılıf ",
  barcode: " 869 ",
  category: "case",
  listPrice: "250",
  minPrice: "",
  description: "  ",
  quantities: {},
  unitCost: "",
  ...extra,
});

describe("product form", () => {
  it.each([
    ["12.50", 1250],
    ["1.250", 125_000],
    ["1.250,5", 125_050],
    ["12,5", 1250],
    ["0", 0],
  ])("reads the price %s as %i kuruş", (text, kurus) => {
    const result = readProductForm(form({ listPrice: text }), []);
    expect("fields" in result && result.fields.listPrice).toBe(kurus);
  });

  it.each([
    [{ listPrice: "12,555" }, "Geçerli bir tutar girin."],
    [{ listPrice: "" }, "Geçerli bir tutar girin."],
    [{ minPrice: "abc" }, "Geçerli bir tutar girin."],
    [{ unitCost: "1e3" }, "Geçerli bir tutar girin."],
    [{ quantities: { merkez: "100001" } }, "0 ile 100.000 arası bir tam sayı girin."],
    [{ quantities: { merkez: "3", kadikoy: "2" } }, "Açılış stoğu için birim maliyeti girin."],
  ])("stops %o with %s", (extra, message) => {
    expect(readProductForm(form(extra), [merkez, kadikoy])).toEqual({ error: message });
  });

  it("builds the six fields and the opening entries that remain", () => {
    const result = readProductForm(form({ minPrice: "200", quantities: { merkez: "3", kadikoy: "" }, unitCost: "0" }), [
      merkez,
      kadikoy,
    ]);
    expect(result).toEqual({
      fields: {
        name: "Kılıf",
        description: null,
        category: "case",
        barcode: "869",
        listPrice: 25_000,
        minPrice: 20_000,
      },
      opening: [{ branchId: "merkez", quantity: 3, unitCost: 0 }],
    });
  });

  it("ignores quantities typed for branches that take no opening stock", () => {
    const result = readProductForm(form({ quantities: { depo: "5" } }), openingBranches([merkez, depo], depo));
    expect("fields" in result && result.opening).toEqual([]);
  });

  it.each([
    [[merkez, kadikoy, depo], null, ["merkez", "kadikoy"]],
    [[merkez, kadikoy, depo], kadikoy, ["kadikoy"]],
    [[merkez, kadikoy, depo], depo, []],
  ])("offers opening stock in the branches that take it", (branches, chosen, ids) => {
    expect(openingBranches(branches, chosen).map((b) => b.id)).toEqual(ids);
  });

  it.each([
    ["1234567", { barcode: "1234567" }],
    ["12345", { name: "12345" }],
    [" kılıf ", { name: "kılıf" }],
    ["", { name: "" }],
  ])("hands the new-product form %s as %o", (search, initial) => {
    expect(newProductInitial(search)).toEqual(initial);
  });
});

describe("adjustment value", () => {
  it.each([
    ["delta", "-2", -2],
    ["delta", "3", 3],
    ["delta", "-100000", -100_000],
    ["delta", "3,0", 3],
    ["delta", " +4 ", 4],
    ["delta", "0", null],
    ["delta", "100001", null],
    ["delta", "2.5", null],
    ["delta", "1e3", null],
    ["delta", "0x10", null],
    ["delta", "", null],
    ["delta", "--2", null],
    ["count", "0", 0],
    ["count", "-0", 0],
    ["count", "-1", null],
    ["count", "12", 12],
  ] as const)("%s %s reads as %s", (mode, text, value) => {
    expect(readAdjustValue(text, mode)).toBe(value);
  });

  it("shows no error while empty or a lone minus, and the mode's error otherwise", () => {
    expect(adjustValueError("", "delta")).toBeNull();
    expect(adjustValueError("-", "delta")).toBeNull();
    expect(adjustValueError("0", "delta")).toBe(
      "-100.000 ile 100.000 arası, 0 dışında bir tam sayı girin (ör. -2 veya 3).",
    );
    expect(adjustValueError("-1", "count")).toBe("0 ile 100.000 arası bir tam sayı girin.");
  });

  it("offers open branches beside the levels and waits for a pick when none applies", () => {
    const levels = [{ branchId: "depo", branch: "DEPO", qty: 2 }];
    const options = adjustBranchOptions(levels, [merkez, kadikoy, depo]);
    expect(options.map((o) => o.id)).toEqual(["merkez", "kadikoy"]);
    expect(startingAdjustBranch(options, levels, null)).toBeNull();
    expect(startingAdjustBranch(options, levels, "kadikoy")).toBe("kadikoy");
    const stocked = [{ branchId: "kadikoy", branch: "KADIKOY", qty: 1 }];
    expect(startingAdjustBranch(adjustBranchOptions(stocked, [merkez, kadikoy]), stocked, null)).toBe("kadikoy");
  });
});
