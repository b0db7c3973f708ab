import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { DeviceDetailsStep } from "./DeviceDetailsStep";
import { checkDeviceDetails, emptyDeviceDetails, withKind, type DeviceDetailsInput } from "./deviceDetails";

const A = "356938035640011";
const B = "356938035640029";
const used = (patch: Partial<DeviceDetailsInput> = {}): DeviceDetailsInput => ({
  ...emptyDeviceDetails(),
  kind: "used",
  condition: "flawless",
  ...patch,
});

describe("checkDeviceDetails", () => {
  it.each<[string, DeviceDetailsInput, object]>([
    ["no kind", emptyDeviceDetails(), { condition: "Cihazın durumunu seçin." }],
    ["a kind without a grade", { ...emptyDeviceDetails(), kind: "used" }, { condition: "Durumu seçin" }],
    ["grade new for a used device", used({ condition: "new" }), { condition: "Durumu seçin" }],
    ["battery 101", used({ battery: "101" }), { battery: "0–100 arası bir sayı girin" }],
    ["a SIM day missing", used({ origin: "abroad", sim: { [A]: { use: "date", since: null } } }), { sim: "Tarih seç" }],
    ["an active warranty without its end", used({ warranty: "active" }), { warranty: "Bitiş tarihi" }],
  ])("refuses %s", (_case, input, errors) => {
    expect(checkDeviceDetails(input, "phone", [A])).toEqual({ errors });
  });

  it("sends refurbished with its grade, and new without", () => {
    let input = withKind(used({ condition: "light_scratches" }), "refurbished");
    expect(checkDeviceDetails(input, "phone", [])).toEqual({
      details: { condition: "light_scratches", refurbished: true, origin: "tr" },
    });
    input = withKind(input, "new");
    expect(checkDeviceDetails(input, "phone", [])).toEqual({
      details: { condition: "new", refurbished: false, origin: "tr" },
    });
    input = withKind(input, "used");
    expect(input.condition).toBeNull();
  });

  it("sends each IMEI's SIM use for a device from abroad", () => {
    const input = used({
      origin: "abroad",
      edevlet: { [A]: { imei: A, result: "registered" } },
      sim: {
        [A]: { use: "unknown", since: null, registeredAt: "2026-03-01" },
        [B]: { use: "date", since: "2026-11-02" },
      },
    });
    expect(checkDeviceDetails(input, "phone", [A, B])).toMatchObject({
      details: {
        simUse: [
          { imei: A, unknown: false, registered: true, registeredAt: "2026-03-01" },
          { imei: B, since: "2026-11-02", unknown: false, registered: false },
        ],
      },
    });
    const registeredWithoutDay = used({ origin: "abroad", edevlet: { [A]: { imei: A, result: "registered" } } });
    expect(checkDeviceDetails(registeredWithoutDay, "phone", [A])).toMatchObject({
      details: { simUse: [{ imei: A, unknown: false, registered: true }] },
    });
    const unusedAndUnknown = used({ origin: "abroad", sim: { [A]: { use: "unused", since: null } } });
    expect(checkDeviceDetails(unusedAndUnknown, "phone", [A, B])).toMatchObject({
      details: {
        simUse: [
          { imei: A, unknown: false, registered: false },
          { imei: B, unknown: true, registered: false },
        ],
      },
    });
    expect("simUse" in (checkDeviceDetails(used(), "phone", [A]) as { details: object }).details).toBe(false);
  });

  it("keeps the category's box codes and the free entries, an ended warranty without a day, the note trimmed", () => {
    const input = used({
      box: ["earphones", "charger"],
      customBox: ["Kılıf"],
      warranty: "ended",
      note: "  çizik var ",
    });
    expect(checkDeviceDetails(input, "laptop", [])).toEqual({
      details: {
        condition: "flawless",
        refurbished: false,
        origin: "tr",
        boxContents: ["charger", "Kılıf"],
        note: "çizik var",
      },
    });
  });
});

function Host({ initial = emptyDeviceDetails() }: { initial?: DeviceDetailsInput }) {
  const [value, setValue] = useState(initial);
  return (
    <>
      <DeviceDetailsStep value={value} onChange={setValue} errors={{}} category="phone" imeis={[A, B]} />
      <output data-testid="value">{JSON.stringify(value)}</output>
    </>
  );
}

afterEach(cleanup);

describe("DeviceDetailsStep", () => {
  it("caps the battery at 100 and clears SIM answers when the origin changes", () => {
    render(<Host />);
    fireEvent.change(screen.getByLabelText("Pil sağlığı (%)"), { target: { value: "150" } });
    expect((screen.getByLabelText("Pil sağlığı (%)") as HTMLInputElement).value).toBe("100");
    fireEvent.click(screen.getByRole("radio", { name: "Yurt dışı" }));
    expect(screen.getByText("Türk SIM ile ilk kullanım")).toBeTruthy();
    expect(screen.getAllByRole("radio", { name: "Bilinmiyor", checked: true })).toHaveLength(2);
    fireEvent.click(screen.getAllByRole("radio", { name: "Tarih" })[1]);
    expect(JSON.parse(screen.getByTestId("value").textContent!).sim[B]).toEqual({ use: "date", since: null });
    fireEvent.click(screen.getByRole("radio", { name: "Türkiye" }));
    expect(JSON.parse(screen.getByTestId("value").textContent!).sim).toEqual({});
  });

  it("shows the wear grades only for used and refurbished devices", () => {
    render(<Host />);
    expect(screen.queryByText("Aşınma derecesi")).toBeNull();
    fireEvent.click(screen.getByRole("radio", { name: "Yenilenmiş" }));
    expect(screen.getByText("Aşınma derecesi")).toBeTruthy();
    expect(screen.getByText("Tamir gerekiyor")).toBeTruthy();
  });
});
