import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { currentToasts } from "../../ui/toasts";
import { CustomerPicker, type ContactSummary } from "./CustomerPicker";

interface Call {
  method: string;
  path: string;
  search: URLSearchParams;
  body: unknown;
}

let calls: Call[];
/** Answers by "METHOD /path-end"; the default lists no contacts. */
let answers: Record<string, () => Response>;

const json = (status: number, body: unknown) =>
  new Response(JSON.stringify(body), { status, headers: { "content-type": "application/json" } });

const row = (name: string, extra: Partial<ContactSummary> = {}) => ({
  id: "0f0e0d0c-0000-4000-8000-000000000001",
  name,
  phone: "+905321112233",
  email: null,
  nationalIdTail: null,
  balance: 0,
  repairCount: 3,
  ...extra,
});

beforeEach(() => {
  vi.useFakeTimers();
  calls = [];
  answers = {};
  vi.stubGlobal("fetch", async (url: string, init: RequestInit = {}) => {
    const parsed = new URL(url);
    const method = init.method ?? "GET";
    calls.push({
      method,
      path: parsed.pathname,
      search: parsed.searchParams,
      body: init.body ? JSON.parse(String(init.body)) : undefined,
    });
    const key = Object.keys(answers).find((k) => {
      const [m, end] = k.split(" ");
      return m === method && parsed.pathname.endsWith(end);
    });
    return key ? answers[key]() : json(200, { contacts: [], next: null });
  });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

function renderPicker(value: ContactSummary | null = null) {
  const onChange = vi.fn();
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const view = render(
    <QueryClientProvider client={client}>
      <CustomerPicker shopId="7a1f2e3d-4c5b-4a69-9786-000000000001" value={value} onChange={onChange} />
    </QueryClientProvider>,
  );
  return { onChange, view };
}

/** Lets timers and the promises they start run. */
async function pass(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

const listCalls = () => calls.filter((c) => c.method === "GET" && c.path.endsWith("/contacts"));
const type = (label: string, text: string) =>
  fireEvent.change(screen.getByLabelText(label), { target: { value: text } });
const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;

describe("CustomerPicker", () => {
  it("searches once the text rests for 300 ms, without an order", async () => {
    renderPicker();
    await pass(350);
    expect(listCalls()).toHaveLength(1);
    type("İsim veya telefonla ara", "meh");
    await pass(100);
    type("İsim veya telefonla ara", " mehmet ");
    await pass(299);
    expect(listCalls()).toHaveLength(1);
    await pass(1);
    expect(listCalls()).toHaveLength(2);
    const search = listCalls()[1].search;
    expect(search.get("q")).toBe("mehmet");
    expect(search.has("sort")).toBe(false);
    await pass(10);
    expect(screen.getByText("Bu aramada müşteri bulunamadı.")).toBeTruthy();
  });

  it.each([
    ["mehmet", '"mehmet" adıyla yeni müşteri', "Mehmet", ""],
    ["0532", "Yeni müşteri", "", "0532"],
    ["", "Yeni müşteri", "", ""],
  ])("search %j offers %s and prefills the entry", async (search, label, name, phone) => {
    renderPicker();
    type("İsim veya telefonla ara", search);
    fireEvent.click(button(label));
    expect((screen.getByLabelText(/Ad soyad/) as HTMLInputElement).value).toBe(name);
    expect((screen.getByLabelText("Telefon") as HTMLInputElement).value).toBe(phone);
    expect((screen.getByLabelText("E-posta") as HTMLInputElement).value).toBe("");
    expect(button("Müşteriyi kaydet").disabled).toBe(name === "");
  });

  it("picks a result row unchanged and shows its visits", async () => {
    answers["GET /contacts"] = () => json(200, { contacts: [row("Ayşe Yıldız")], next: null });
    const { onChange, view } = renderPicker();
    await pass(350);
    fireEvent.click(screen.getByRole("option", { name: /Ayşe Yıldız/ }));
    const picked = onChange.mock.calls[0][0];
    expect(picked).toMatchObject({ name: "Ayşe Yıldız", repairCount: 3 });
    view.rerender(
      <QueryClientProvider client={new QueryClient()}>
        <CustomerPicker shopId="7a1f2e3d-4c5b-4a69-9786-000000000001" value={picked} onChange={onChange} />
      </QueryClientProvider>,
    );
    expect(screen.getByTestId("picked-customer").textContent).toContain("0532 111 22 33 · Daha önce 3 kez geldi");
    fireEvent.click(button("Değiştir"));
    expect(onChange).toHaveBeenLastCalledWith(null);
  });

  it("creates a customer once, however often Enter is pressed, as a first visit", async () => {
    answers["POST /contacts"] = () => json(201, { contact: row("Yeni Müşteri", { repairCount: 0, phone: null }) });
    const { onChange } = renderPicker();
    fireEvent.click(button("Yeni müşteri"));
    type("Ad soyad *", "yeni müşteri");
    expect((screen.getByLabelText(/Ad soyad/) as HTMLInputElement).value).toBe("Yeni Müşteri");
    const name = screen.getByLabelText(/Ad soyad/);
    fireEvent.keyDown(name, { key: "Enter" });
    fireEvent.keyDown(name, { key: "Enter" });
    fireEvent.click(button("Müşteriyi kaydet"));
    await pass(10);
    const posts = calls.filter((c) => c.method === "POST");
    expect(posts).toHaveLength(1);
    expect(posts[0].body).toEqual({ name: "Yeni Müşteri", phone: "", email: "" });
    expect(onChange).toHaveBeenCalledTimes(1);
    expect(onChange.mock.calls[0][0]).toEqual({ id: row("").id, name: "Yeni Müşteri", phone: null, repairCount: 0 });
  });

  it("resolves a taken number to its holder with the holder's visits, and says so", async () => {
    const holderId = "0f0e0d0c-0000-4000-8000-0000000000aa";
    answers["POST /contacts"] = () =>
      json(409, { error: { code: "contact_exists", details: { contactId: holderId } } });
    answers[`GET /contacts/${holderId}`] = () =>
      json(200, {
        contact: row("Şükrü Öztürk", { id: holderId }),
        balance: 0,
        repairs: [{}, {}],
        purchases: [],
        sales: [],
        items: [],
      });
    const { onChange } = renderPicker();
    type("İsim veya telefonla ara", "0532 111 22 33");
    fireEvent.click(button("Yeni müşteri"));
    type("Ad soyad *", "Başka Biri");
    fireEvent.click(button("Müşteriyi kaydet"));
    await pass(10);
    expect(onChange).toHaveBeenCalledWith({
      id: holderId,
      name: "Şükrü Öztürk",
      phone: "+905321112233",
      repairCount: 2,
    });
    expect(currentToasts().at(-1)).toMatchObject({ title: "Bu numara Şükrü Öztürk adına kayıtlı" });
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it.each([
    ["names no contact", { code: "contact_exists" }, "Bu telefon numarasıyla kayıtlı bir kişi var."],
    [
      "names one that cannot be read",
      { code: "contact_exists", details: { contactId: "0f0e0d0c-0000-4000-8000-0000000000bb" } },
      "Bu telefon numarasıyla kayıtlı bir kişi var.",
    ],
    ["is another refusal", { code: "validation_failed" }, "Girilen bilgilerde hata var."],
  ])("keeps the entry open with a message when the refusal %s", async (_name, error, message) => {
    answers["POST /contacts"] = () => json(error.code === "contact_exists" ? 409 : 400, { error });
    answers["GET /contacts/0f0e0d0c-0000-4000-8000-0000000000bb"] = () => json(500, { error: { code: "internal" } });
    const { onChange } = renderPicker();
    fireEvent.click(button("Yeni müşteri"));
    type("Ad soyad *", "Ali");
    fireEvent.click(button("Müşteriyi kaydet"));
    await pass(10);
    expect(onChange).not.toHaveBeenCalled();
    expect(screen.getByRole("alert").textContent).toBe(message);
    expect(button("Müşteriyi kaydet").disabled).toBe(false);
  });
});
