import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState, type ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DeviceModel } from "./api";
import { DevicePicker } from "./DevicePicker";
import { choiceOfModel, deviceChoiceLabel, emptyDeviceChoice, type DeviceChoice } from "./deviceChoice";
import type { DeviceSummary } from "./api";

const catalogue: DeviceModel[] = [];
vi.mock("./api", () => ({
  useModelSearch: () => ({
    data: { pages: [{ models: catalogue }] },
    isSuccess: true,
    isPlaceholderData: false,
    isFetching: false,
    hasNextPage: false,
  }),
  lookupIdentifier: () => new Promise(() => {}),
  useAddModel: () => ({ isPending: false, isError: false, mutate: () => {} }),
}));
const known: DeviceSummary[] = [];
vi.mock("../records/contacts/api", () => ({
  contactQuery: (shopId: string, contactId: string | null | undefined) => ({
    queryKey: ["contact", shopId, contactId ?? ""],
    queryFn: async () => ({ items: known }),
    enabled: Boolean(contactId),
  }),
}));

const phone: DeviceModel = {
  id: "6d0de100-0000-4000-8000-000000000010",
  brand: "Apple",
  name: "iPhone 15 Pro",
  category: "phone",
  shopOnly: false,
  storageOptions: [256, 1024],
  colorOptions: ["Siyah", "Titanyum"],
  usageCount: 0,
};
const ring: DeviceModel = {
  ...phone,
  id: "6d0de100-0000-4000-8000-000000000011",
  brand: "Oura",
  name: "Ring 4",
  category: "smart_ring",
  storageOptions: [],
  colorOptions: [],
};

let seen: DeviceChoice[] = [];
function Harness({ start, contactId = null }: { start: DeviceChoice; contactId?: string | null }) {
  const [value, setValue] = useState(start);
  return (
    <DevicePicker
      shopId="7a1f2e3d-4c5b-4a69-9786-000000000001"
      contactId={contactId}
      value={value}
      onChange={(next) => {
        seen.push(next);
        setValue(next);
      }}
    />
  );
}
const wrap = (node: ReactNode) => render(<QueryClientProvider client={new QueryClient()}>{node}</QueryClientProvider>);
const chip = (name: string) => screen.getByRole("radio", { name });

afterEach(() => {
  cleanup();
  seen = [];
  catalogue.length = 0;
  known.length = 0;
});

describe("variant chips", () => {
  it("offers storage in GB and TB and colours with a free entry behind Diğer", () => {
    wrap(<Harness start={choiceOfModel(phone)} />);
    expect(chip("256 GB").getAttribute("aria-checked")).toBe("true");
    fireEvent.click(chip("1 TB"));
    expect(seen.at(-1)).toMatchObject({ storageGb: 1024 });
    expect(screen.getByText("Apple iPhone 15 Pro · 1024 GB")).toBeTruthy();
    expect(chip("Diğer").getAttribute("aria-checked")).toBe("true");
    expect(screen.queryByPlaceholderText("Renk yaz")).toBeNull();
    fireEvent.click(chip("Titanyum"));
    expect(chip("Titanyum").getAttribute("aria-checked")).toBe("true");
    fireEvent.click(chip("Diğer"));
    expect(seen.at(-1)).toMatchObject({ color: "" });
    fireEvent.change(screen.getByPlaceholderText("Renk yaz"), { target: { value: "Çöl" } });
    expect(deviceChoiceLabel(seen.at(-1) as DeviceChoice)).toBe("Apple iPhone 15 Pro · 1024 GB · Çöl");
    expect(chip("Diğer").getAttribute("aria-checked")).toBe("true");
  });

  it("shows the colour field at once for a model without colours, and no storage chips", () => {
    wrap(<Harness start={choiceOfModel(ring)} />);
    expect(screen.getByRole("textbox", { name: "Renk" })).toBeTruthy();
    expect(screen.queryByRole("radiogroup", { name: "Hafıza" })).toBeNull();
    expect(screen.queryByLabelText("IMEI 1")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Değiştir" }));
    expect(seen.at(-1)).toEqual(emptyDeviceChoice);
  });
});

describe("device picker", () => {
  it("puts a device found by its identifier first and pressed, without the model search", async () => {
    known.push({
      id: "k1",
      device: "Samsung Galaxy A54 5G",
      category: "phone",
      warranty: { repairId: "r1", ticketNo: 12, faults: [], until: "2025-06-01" },
      identifiers: [{ kind: "imei", value: "356938035643809" }],
    });
    wrap(
      <Harness
        contactId="c0a7c7a0-0000-4000-8000-00000000f001"
        start={{
          kind: "existing",
          itemId: "found",
          device: "Apple iPhone 13 · 128 GB",
          category: "phone",
          warranty: null,
        }}
      />,
    );
    const cards = await screen.findAllByRole("button", { pressed: false });
    expect(cards.some((c) => c.textContent?.includes("Samsung Galaxy A54 5G"))).toBe(true);
    expect(screen.getByText("IMEI: 356938035643809")).toBeTruthy();
    expect(screen.getByText(/^Garanti .+ tarihine kadar$/)).toBeTruthy();
    const buttons = screen.getAllByRole("button");
    expect(buttons[0].textContent).toContain("Apple iPhone 13 · 128 GB");
    expect(buttons[0].getAttribute("aria-pressed")).toBe("true");
    expect(screen.queryByPlaceholderText("Model ara (ör. iPhone 13, S23, PS5)")).toBeNull();
    fireEvent.click(buttons[0]);
    expect(seen.at(-1)).toEqual(emptyDeviceChoice);
    expect(screen.getByText("Ya da yeni bir cihaz:")).toBeTruthy();
  });

  it("gives the picked model's first storage and offers adding a missing one", () => {
    catalogue.push(phone, { ...ring, shopOnly: true });
    wrap(<Harness start={emptyDeviceChoice} />);
    expect(screen.getByText("İşletmeye özel")).toBeTruthy();
    expect(screen.getByText("Telefon · 256 GB / 1 TB")).toBeTruthy();
    fireEvent.click(screen.getByRole("option", { name: /iPhone 15 Pro/ }));
    expect(seen.at(-1)).toEqual({ kind: "new", model: phone, storageGb: 256, color: "", identifiers: [] });
  });
});
