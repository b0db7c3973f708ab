import { describe, expect, it } from "vitest";
import {
  ACCESSORY_CODES,
  DEVICE_CATEGORIES,
  FAULT_CODES,
  FAULTS_BY_CATEGORY,
  PASSCODE_KINDS_BY_CATEGORY,
  PRODUCT_CATEGORIES,
  STATUS_CHANGE_TARGETS,
  accessoryLabel,
  accessoryLabels,
  faultLabels,
  moneyCategoryLabel,
  productCategoryLabel,
  sortProductCategories,
} from "./index";

describe("label tables", () => {
  it("label every code of their lists", () => {
    expect(FAULT_CODES).toHaveLength(39);
    expect(PRODUCT_CATEGORIES).toHaveLength(25);
    expect(Object.keys(faultLabels).sort()).toEqual([...FAULT_CODES].sort());
    expect(Object.keys(accessoryLabels).sort()).toEqual([...ACCESSORY_CODES].sort());
  });

  it("offers every status but delivered as a plain status change", () => {
    expect(STATUS_CHANGE_TARGETS).toHaveLength(7);
    expect(STATUS_CHANGE_TARGETS).not.toContain("delivered");
  });
});

describe("per-category offers", () => {
  it.each([
    ["phone", 21, "screen_broken", "frame"],
    ["laptop", 16, "screen", "upgrade"],
    ["console", 8, "hdmi", "software"],
    ["controller", 8, "controller_drift", "liquid_damage"],
    ["smart_ring", 7, "screen", "no_power"],
    ["powerbank", 5, "no_power", "frame"],
  ] as const)("%s offers %d fault chips from %s to %s", (category, count, first, last) => {
    const faults = FAULTS_BY_CATEGORY[category];
    expect(faults).toHaveLength(count);
    expect(faults[0]).toBe(first);
    expect(faults[faults.length - 1]).toBe(last);
  });

  it("gives every category a fault list and passcode kinds", () => {
    for (const category of DEVICE_CATEGORIES) {
      expect(FAULTS_BY_CATEGORY[category].length).toBeGreaterThan(0);
      expect(PASSCODE_KINDS_BY_CATEGORY[category]).toBeDefined();
    }
    expect(PASSCODE_KINDS_BY_CATEGORY.smart_ring).toEqual([]);
  });
});

describe("label lookups", () => {
  it.each([
    ["spare_part", "Yedek parça"],
    ["", "Diğer"],
    [null, "Diğer"],
    [undefined, "Diğer"],
    ["gadget", "Diğer"],
    ["toString", "Diğer"],
  ])("productCategoryLabel(%j) → %s", (code, label) => {
    expect(productCategoryLabel(code)).toBe(label);
  });

  it.each([
    ["expense", "custom", "", "Diğer"],
    ["income", "custom", "Tamir ortaklığı", "Tamir ortaklığı"],
    ["income", "rent", null, "Diğer"],
    ["expense", "rent", null, "Kira"],
    ["income", "scrap", undefined, "Hurda satışı"],
    ["refund", "rent", undefined, "Kira"],
  ])("moneyCategoryLabel(%s, %s, %j) → %s", (kind, category, name, label) => {
    expect(moneyCategoryLabel(kind, category, name)).toBe(label);
  });

  it("labels accessory codes and keeps free text", () => {
    expect(accessoryLabel("box")).toBe("Kutu");
    expect(accessoryLabel("Orijinal kutusu yok")).toBe("Orijinal kutusu yok");
  });
});

describe("sortProductCategories", () => {
  it("orders by Turkish label when nothing is counted", () => {
    const order = sortProductCategories();
    expect(order.slice(0, 3)).toEqual(["watch_strap", "adapter", "screen_protector"]);
    const k = ["cable", "lens_protector", "case", "keyboard"].map((code) => order.indexOf(code as never));
    expect(k).toEqual([...k].sort((a, b) => a - b));
    expect(order[order.indexOf("selfie_stick") + 1]).toBe("charger");
    expect(order.slice(-3)).toEqual(["webcam", "spare_part", "other"]);
    expect(order).toHaveLength(25);
  });

  it("puts the most used first and keeps other last", () => {
    const order = sortProductCategories({ case: 5, cable: 2, other: 99 });
    expect(order.slice(0, 2)).toEqual(["case", "cable"]);
    expect(order[order.length - 1]).toBe("other");
  });
});
