import { describe, expect, it } from "vitest";
import { moduleSet } from "../data/shop";
import type { BusinessModule, MemberRole } from "../domain/vocabulary";
import { isActivePath, navItems } from "./navItems";

const paths = (modules: BusinessModule[], role: MemberRole) => navItems(moduleSet(modules), role).map((i) => i.path);

describe("navItems", () => {
  it.each([
    [
      ["repairs", "devices", "products"],
      "owner",
      ["/", "/repairs", "/stock", "/contacts", "/money", "/deals", "/models", "/analytics", "/settings"],
    ],
    [
      ["repairs", "devices", "products"],
      "staff",
      ["/", "/repairs", "/stock", "/contacts", "/money", "/deals", "/models", "/settings"],
    ],
    [["repairs"], "manager", ["/", "/repairs", "/contacts", "/money", "/models", "/analytics", "/settings"]],
    [["devices"], "owner", ["/", "/stock", "/contacts", "/money", "/deals", "/models", "/analytics", "/settings"]],
    [["products"], "staff", ["/", "/stock", "/contacts", "/money", "/deals", "/settings"]],
  ] as const)("modules %j as %s", (modules, role, expected) => {
    expect(paths([...modules], role)).toEqual(expected);
  });

  it("labels the entries in Turkish", () => {
    const labels = navItems(moduleSet(["repairs"]), "owner").map((i) => i.label);
    expect(labels).toEqual(["Özet", "Servis", "Kişiler", "Gelir / gider", "Cihaz modelleri", "Analiz", "Ayarlar"]);
  });
});

describe("isActivePath", () => {
  it.each([
    ["/", "/", true],
    ["/", "/repairs", false],
    ["/repairs", "/repairs", true],
    ["/repairs", "/repairs/abc/edit", true],
    ["/repairs", "/repairsx", false],
  ])("%s on %s is %s", (entry, location, active) => {
    expect(isActivePath(entry, location)).toBe(active);
  });
});
