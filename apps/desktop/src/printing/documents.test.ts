// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { trackingLink } from "../domain/repairs";
import { escapeHtml, printHtml, repairLabelHtml, serviceFormHtml, serviceFormRows } from "./documents";
import { bareRepair, fourFaultRepair, ordinaryRepair } from "./printFixtures";
import { qrSvg } from "./qrSvg";

const shop = { name: "Tekno GSM", branchName: "Kadıköy", pickupDays: 30 };

function parse(html: string): Document {
  return new DOMParser().parseFromString(html, "text/html");
}

describe("escapeHtml", () => {
  it("replaces the five markup characters and nothing else", () => {
    expect(escapeHtml(`<b a="1" c='2'>Ş & ğ</b>`)).toBe("&lt;b a=&quot;1&quot; c=&#39;2&#39;&gt;Ş &amp; ğ&lt;/b&gt;");
  });
});

describe("service form rows", () => {
  it("lists every row of an ordinary repair in order", () => {
    expect(serviceFormRows(ordinaryRepair)).toEqual([
      ["Müşteri", "Ayşe Yılmaz · 0532 111 22 33"],
      ["Cihaz", "Apple iPhone 13 128 GB"],
      ["IMEI / seri no", "IMEI 356938035643809 · SN F2LXK1ABCD"],
      ["Arıza", "Ekran kırık, Kamera bulanık çekiyor"],
      ["Açıklama", "Düşürdükten sonra ekran karardı."],
      ["Teslim alınanlar", "Kılıf, Şeffaf kapak"],
      ["Önceden var olan hasar", "Sol üst köşede çizik"],
      ["Tahmini ücret", "₺1.500 – ₺2.200"],
      ["Tahmini teslim", "8 Oca Çar 12:00 – 8 Oca Çar 18:00"],
    ]);
  });

  it("keeps an estimate of 0 and drops every empty row", () => {
    expect(serviceFormRows(bareRepair)).toEqual([
      ["Müşteri", "<b>x</b>"],
      ["Cihaz", "Xiaomi Redmi Note 12"],
      ["Tahmini ücret", "₺0"],
    ]);
  });

  it("drops the estimate row when there is none, and lists all faults", () => {
    const rows = serviceFormRows({ ...fourFaultRepair, estimate: null, estimateMax: 5000 });
    expect(rows.find(([label]) => label === "Tahmini ücret")).toBeUndefined();
    expect(rows.find(([label]) => label === "Arıza")?.[1]).toBe(
      "Batarya, Şarj olmuyor / şarj soketi, Arka kapak oynuyor, Hoparlör",
    );
  });
});

describe("service form", () => {
  it("shows the shop, the branch, the ticket, the tracking link and the pickup days", () => {
    const form = parse(serviceFormHtml(ordinaryRepair, shop));
    expect(form.querySelector("header .title")?.textContent).toBe("Tekno GSM");
    expect(form.querySelector("header .muted")?.textContent).toBe("Kadıköy");
    expect(form.querySelector(".no")?.textContent).toBe("Fiş #1042");
    expect(form.querySelectorAll("header .muted")[1]?.textContent).toBe("6 Oca 2025 01:30");
    expect(form.querySelector(".qr-row .muted")?.textContent).toBe(trackingLink("k7Q2mX9pLw"));
    const terms = form.querySelectorAll(".terms li");
    expect(terms).toHaveLength(6);
    expect(terms[4].textContent).toContain("bildirimden itibaren 30 gün içinde");
    expect(Array.from(form.querySelectorAll(".sign > div"), (d) => d.textContent)).toEqual([
      "Müşteri imzası",
      "Teslim alan",
    ]);
  });

  it("prints markup in record texts as characters", () => {
    const form = parse(serviceFormHtml(bareRepair, { ...shop, name: "A&B <i>", branchName: "" }));
    expect(form.querySelector("b")).toBeNull();
    expect(form.querySelector("td")?.textContent).toBe("<b>x</b>");
    expect(form.querySelector("header .title")?.textContent).toBe("A&B <i>");
    expect(form.querySelectorAll("header .muted")).toHaveLength(1);
  });
});

describe("HTML label", () => {
  it("holds the QR, ticket, date, bold name, device, fault summary and shop", () => {
    const label = parse(repairLabelHtml(fourFaultRepair, "Tekno GSM"));
    expect(label.querySelector(".qr svg")).not.toBeNull();
    expect(label.querySelector(".top .no")?.textContent).toBe("#1045");
    expect(label.querySelector(".top .small")?.textContent).toBe("6 Oca");
    expect(label.querySelector(".line b")?.textContent).toBe("Ayşe Yılmaz");
    expect(label.querySelector(".device")?.textContent).toBe("Apple iPhone 13 128 GB");
    expect(label.querySelectorAll(".line")[1]?.textContent).toBe("Batarya +3");
    expect(label.querySelector(".shop")?.textContent).toBe("Tekno GSM");
    expect(label.querySelector("style")?.textContent).toContain("size: 50mm 30mm");
  });

  it("has no fault line without faults, and escapes the name", () => {
    const label = parse(repairLabelHtml(bareRepair, "Tekno GSM"));
    expect(label.querySelectorAll(".line")).toHaveLength(1);
    expect(label.querySelector(".line b")?.textContent).toBe("<b>x</b>");
  });
});

describe("qrSvg", () => {
  it.each([
    // text, modules per side (version 1 is 21, each version adds 4)
    ["x".repeat(14), 21],
    ["x".repeat(15), 25],
    ["TAMREL:R:" + ordinaryRepair.id, 33],
    ["x".repeat(62), 33],
  ])("picks the smallest version for %j", (text, modules) => {
    const svg = qrSvg(text);
    expect(svg).toContain(`viewBox="0 0 ${modules * 4} ${modules * 4}"`);
    expect(svg).toContain('width="100%"');
  });
});

describe("printHtml", () => {
  afterEach(() => {
    document.head.innerHTML = "";
    document.body.innerHTML = "";
    vi.restoreAllMocks();
  });

  it("leaves one print root and one print style however often it prints", () => {
    const print = vi.spyOn(window, "print").mockImplementation(() => {});
    document.body.innerHTML = `<div id="root">screen</div>`;
    printHtml(repairLabelHtml(ordinaryRepair, "Tekno GSM"));
    printHtml(serviceFormHtml(ordinaryRepair, shop));
    expect(print).toHaveBeenCalledTimes(2);
    expect(document.querySelectorAll("#print-root")).toHaveLength(1);
    expect(document.querySelectorAll("#print-style")).toHaveLength(1);
    expect(document.querySelector("#print-root .terms")).not.toBeNull();
    expect(document.querySelector("#print-root .device")).toBeNull();
    const style = document.getElementById("print-style")!.textContent!;
    expect(style).toMatch(/@media screen \{ #print-root \{ display: none; \} \}/);
    expect(style).toContain("body > :not(#print-root) { display: none !important; }");
    expect(style).toContain("#print-root { display: contents; }");
    expect(style).toContain("size: A4");
    expect(document.getElementById("root")?.textContent).toBe("screen");
  });
});
