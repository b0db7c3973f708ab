process.env.TZ = "Pacific/Honolulu";

import { describe, expect, it } from "vitest";
import { customerMessage, isOverdue, parseRepairQr, repairPrice, repairQrPayload, trackingLink } from "./repairs";

const ID = "3f2a9c1e-7b4d-4e8a-9c3b-5d6e7f8a9b0c";

describe("repair QR payload", () => {
  const turkishLayout = (text: string) => text.replace(/:/g, "Ş").replace(/-/g, "*");

  it.each([
    ["the payload itself", repairQrPayload(ID)],
    ["typed on a Turkish layout", turkishLayout(repairQrPayload(ID))],
    ["Turkish layout in lower case", turkishLayout(repairQrPayload(ID)).toLocaleLowerCase("tr")],
    ["upper-case id", repairQrPayload(ID.toUpperCase())],
    ["with slashes and blanks around", `  tamrel://r:${ID}/ \n`],
    ["without the product word", `R:${ID}`],
    ["product word with a single slash", `TAMREL:/R:${ID}`],
  ])("reads back %s", (_, text) => {
    expect(parseRepairQr(text)).toBe(ID);
  });

  it.each([
    ["35 characters", `TAMREL:R:${ID.slice(1)}`],
    ["a misplaced hyphen", `TAMREL:R:${ID.slice(0, 7)}-${ID[7]}${ID.slice(9)}`],
    ["other text after", `TAMREL:R:${ID}x`],
    ["three slashes", `TAMREL:///R:${ID}`],
    ["another product word", `OTHER:R:${ID}`],
    ["a non-hex letter", `TAMREL:R:${ID.slice(0, -1)}g`],
    ["empty", ""],
  ])("refuses %s", (_, text) => {
    expect(parseRepairQr(text)).toBeNull();
  });
});

describe("repairPrice", () => {
  it.each([
    [{ finalPrice: 500, approvedPrice: 400, estimate: 300 }, 500],
    [{ finalPrice: null, approvedPrice: 400, estimate: 300 }, 400],
    [{ estimate: 300 }, 300],
    [{ finalPrice: 0, estimate: 300 }, 0],
    [{}, null],
  ])("%j → %j", (repair, price) => {
    expect(repairPrice(repair)).toBe(price);
  });
});

describe("isOverdue", () => {
  // 2025-01-06 00:00 in Istanbul is 2025-01-05 21:00 UTC, and 11:00 the day before in Honolulu.
  const justAfterIstanbulMidnight = new Date("2025-01-05T21:00:01Z");
  const yesterdayAllDay = { promisedAt: "2025-01-05T09:00:00Z", promisedAllDay: true };

  it.each([
    ["an all-day promise of yesterday, just after Istanbul midnight", yesterdayAllDay, justAfterIstanbulMidnight, true],
    ["the same promise without the flag", { promisedAt: "2025-01-05T09:00:00Z" }, justAfterIstanbulMidnight, true],
    ["the same promise just before Istanbul midnight", yesterdayAllDay, new Date("2025-01-05T20:59:59Z"), false],
    [
      "promised for today, late tonight",
      { promisedAt: "2025-01-06T06:00:00Z", promisedAllDay: true },
      new Date("2025-01-06T20:59:00Z"),
      false,
    ],
    ["delivered", { ...yesterdayAllDay, deliveredAt: "2025-01-05T10:00:00Z" }, justAfterIstanbulMidnight, false],
    ["no promise", {}, justAfterIstanbulMidnight, false],
    [
      "the window's end counts, not its start",
      { promisedAt: "2025-01-04T09:00:00Z", promisedUntil: "2025-01-06T09:00:00Z", promisedAllDay: true },
      justAfterIstanbulMidnight,
      false,
    ],
  ])("%s", (_, repair, now, overdue) => {
    expect(isOverdue(repair, now)).toBe(overdue);
  });

  it("turns a timed promise late one millisecond after its instant", () => {
    const repair = { promisedAt: "2025-01-06T11:30:00.000Z", promisedAllDay: false };
    expect(isOverdue(repair, new Date("2025-01-06T11:30:00.000Z"))).toBe(false);
    expect(isOverdue(repair, new Date("2025-01-06T11:30:00.001Z"))).toBe(true);
  });
});

describe("customerMessage", () => {
  const base = { name: "Ayşe Yılmaz", device: "iPhone 13", ticketNo: 1042, shop: "Mavi GSM" };

  it("for ready without price, pickup days and link has exactly five parts", () => {
    expect(customerMessage("ready", base)).toBe(
      "Merhaba Ayşe Yılmaz, iPhone 13 cihazınız hazır. Mağazamızdan teslim alabilirsiniz. Fiş no: #1042. – Mavi GSM",
    );
  });

  it.each([
    [
      "ready with price, pickup days and link",
      "ready",
      { price: "₺1.250", pickupDays: 30, track: "https://t.example/abc" },
      "Merhaba Ayşe Yılmaz, iPhone 13 cihazınız hazır. ₺1.250 ödeyerek mağazamızdan teslim alabilirsiniz. 30 gün içinde teslim alınmayan cihazlardan mağazamız sorumlu değildir. Fiş no: #1042. Durumu buradan takip edebilirsiniz: https://t.example/abc – Mavi GSM",
    ],
    [
      "received with a promise",
      "received",
      { promised: "6 Oca Pzt 14:30" },
      "Merhaba Ayşe Yılmaz, iPhone 13 cihazınızı teslim aldık. Tahmini teslim: 6 Oca Pzt 14:30. Fiş no: #1042. – Mavi GSM",
    ],
    [
      "awaiting approval with a price",
      "awaiting_approval",
      { price: "₺800" },
      "Merhaba Ayşe Yılmaz, iPhone 13 cihazınızı inceledik. Tamir ücreti ₺800. Onaylıyor musunuz? Fiş no: #1042. – Mavi GSM",
    ],
    [
      "delivered with warranty 0 leaves the warranty out",
      "delivered",
      { warrantyDays: 0 },
      "Merhaba Ayşe Yılmaz, iPhone 13 cihazınızı teslim ettik. Bizi tercih ettiğiniz için teşekkürler! Fiş no: #1042. – Mavi GSM",
    ],
    [
      "delivered with warranty",
      "delivered",
      { warrantyDays: 90 },
      "Merhaba Ayşe Yılmaz, iPhone 13 cihazınızı teslim ettik. Tamir 90 gün garantilidir. Bizi tercih ettiğiniz için teşekkürler! Fiş no: #1042. – Mavi GSM",
    ],
    [
      "returned unrepaired",
      "returned_unrepaired",
      {},
      "Merhaba Ayşe Yılmaz, iPhone 13 cihazınızı teslim alabilirsiniz (tamir yapılmadı). Fiş no: #1042. – Mavi GSM",
    ],
  ])("%s", (_, status, extra, message) => {
    expect(customerMessage(status, { ...base, ...extra })).toBe(message);
  });

  it("gives null for a status that is no repair status", () => {
    expect(customerMessage("lost", base)).toBeNull();
  });
});

describe("trackingLink", () => {
  it("joins the base and the code with one slash", () => {
    expect(trackingLink("K7P2QX", "https://takip.example/")).toBe("https://takip.example/K7P2QX");
  });
});
