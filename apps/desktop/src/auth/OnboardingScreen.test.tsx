import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { invitationCodeInput, OnboardingScreen } from "./OnboardingScreen";

const pickShop = vi.fn<(shopId: string) => Promise<void>>();
vi.mock("../data/shop", async (original) => ({
  ...(await original<typeof import("../data/shop")>()),
  usePickShop: () => pickShop,
}));

type Sent = { path: string; body: unknown };
let sent: Sent[] = [];
let answers: Record<string, () => Response> = {};

const json = (status: number, body: unknown) => () =>
  new Response(JSON.stringify(body), { status, headers: { "content-type": "application/json" } });

beforeEach(() => {
  sent = [];
  pickShop.mockReset();
  answers = {
    "/v1/shops": json(201, { shop: { id: "shop-new" } }),
    "/v1/invitations/accept": json(200, { shopId: "shop-joined" }),
  };
  vi.stubGlobal("fetch", async (input: RequestInfo | URL, init?: RequestInit) => {
    const request = new Request(input, init);
    const path = new URL(request.url).pathname;
    sent.push({ path, body: JSON.parse(await request.text()) });
    return answers[path]();
  });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const submitButton = (name: string) => screen.getByRole("button", { name });
const networkText = "Sunucuya ulaşılamadı. İnternet bağlantınızı kontrol edin.";

describe("OnboardingScreen", () => {
  it("after a failed switch, a second press only retries the switch for the shop already made", async () => {
    pickShop.mockRejectedValueOnce(new Error("offline")).mockResolvedValueOnce(undefined);
    const done = vi.fn();
    render(<OnboardingScreen addMode={{ done }} />);
    fireEvent.change(screen.getByLabelText(/İşletme adı/), { target: { value: " Yıldız GSM" } });
    fireEvent.click(submitButton("İşletme oluştur"));
    await screen.findByText(networkText);
    expect(sent).toEqual([
      {
        path: "/v1/shops",
        body: {
          name: " Yıldız GSM",
          businessType: "phone",
          branchName: "Merkez",
          modules: ["repairs", "devices", "products"],
        },
      },
    ]);

    fireEvent.click(submitButton("İşletme oluştur"));
    await waitFor(() => expect(done).toHaveBeenCalledOnce());
    expect(sent).toHaveLength(1);
    expect(pickShop.mock.calls).toEqual([["shop-new"], ["shop-new"]]);
    expect(screen.queryByText(networkText)).toBeNull();
  });

  it("keeps the join retry to the switch as well", async () => {
    pickShop.mockRejectedValueOnce(new Error("offline")).mockResolvedValueOnce(undefined);
    render(<OnboardingScreen />);
    fireEvent.click(screen.getByRole("radio", { name: "Davet kodum var" }));
    const code = screen.getByLabelText(/Davet kodu/);
    fireEvent.change(code, { target: { value: "abcd123" } });
    expect((code as HTMLInputElement).value).toBe("ABCD123");
    expect(submitButton("Katıl")).toHaveProperty("disabled", true);
    fireEvent.change(code, { target: { value: "abcd1234" } });
    fireEvent.click(submitButton("Katıl"));
    await screen.findByText(networkText);
    fireEvent.click(submitButton("Katıl"));
    await waitFor(() => expect(pickShop).toHaveBeenCalledTimes(2));
    expect(sent).toEqual([{ path: "/v1/invitations/accept", body: { code: "ABCD1234" } }]);
  });

  it("shows a refused request's message under its own mode only, and sends it again on the next press", async () => {
    answers["/v1/shops"] = json(400, { error: { code: "validation_failed" } });
    render(<OnboardingScreen />);
    fireEvent.change(screen.getByLabelText(/İşletme adı/), { target: { value: "Tekno" } });
    fireEvent.click(submitButton("İşletme oluştur"));
    await screen.findByText("Girilen bilgilerde hata var.");
    fireEvent.click(screen.getByRole("radio", { name: "Davet kodum var" }));
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.click(screen.getByRole("radio", { name: "İşletme oluştur" }));
    fireEvent.click(submitButton("İşletme oluştur"));
    await waitFor(() => expect(sent).toHaveLength(2));
    expect(pickShop).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Çıkış yap" })).toBeTruthy();
  });

  it("orders modules as switched on and needs at least one", () => {
    render(<OnboardingScreen />);
    fireEvent.change(screen.getByLabelText(/İşletme adı/), { target: { value: "Tekno" } });
    for (const name of ["Teknik servis", "Cihaz alım-satımı", "Aksesuar satışı"])
      fireEvent.click(screen.getByText(name));
    expect(screen.getByText("En az bir bölüm seçin.")).toBeTruthy();
    expect(submitButton("İşletme oluştur")).toHaveProperty("disabled", true);
  });
});

describe("the invitation code field", () => {
  it.each([
    ["a pasted code with blanks", " hvuqqgsp ", "HVUQQGSP"],
    ["blanks inside", "hvuq qgsp", "HVUQQGSP"],
    ["a tab and a line end", "\thvuqqgsp\n", "HVUQQGSP"],
    ["more than eight characters", "hvuqqgspx", "HVUQQGSP"],
    ["a dotted i stays a plain I", "ijkl", "IJKL"],
  ])("joins %s", (_case, typed, shown) => {
    expect(invitationCodeInput(typed)).toBe(shown);
  });
});
