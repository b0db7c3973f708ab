import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { NationalIdReveal } from "./NationalIdReveal";

const shopId = "7a1f2e3d-4c5b-4a69-9786-000000000001";
const contactId = "c0a7c7a0-0000-4000-8000-00000000f004";
let requests: RequestInit[];
let answer: () => Response;

beforeEach(() => {
  requests = [];
  vi.stubGlobal("fetch", async (_url: string, init: RequestInit = {}) => {
    requests.push(init);
    return answer();
  });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const json = (status: number, body: unknown) => new Response(JSON.stringify(body), { status });

function renderReveal() {
  const client = new QueryClient();
  const view = render(
    <QueryClientProvider client={client}>
      <NationalIdReveal shopId={shopId} contactId={contactId} tail="146" />
    </QueryClientProvider>,
  );
  return { client, view };
}

/** Lets the request and the answer's reading finish. */
const settle = () =>
  act(async () => {
    for (let i = 0; i < 10; i += 1) await new Promise((r) => setTimeout(r, 5));
  });

describe("NationalIdReveal", () => {
  it("asks once however often Göster is pressed, past the HTTP cache, and keeps the number out of every cache", async () => {
    answer = () => json(200, { nationalId: "10000000146" });
    const { client, view } = renderReveal();
    expect(screen.getByTestId("national-id").textContent).toBe("••••••••146");
    expect(requests).toHaveLength(0);
    const button = screen.getByRole("button", { name: "Göster" });
    fireEvent.click(button);
    fireEvent.click(button);
    await settle();
    expect(requests).toHaveLength(1);
    expect(requests[0].cache).toBe("no-store");
    expect(screen.getByTestId("national-id").textContent).toBe("10000000146");
    expect(screen.queryByRole("button", { name: "Göster" })).toBeNull();
    const cached = JSON.stringify([
      client
        .getQueryCache()
        .getAll()
        .map((q) => q.state),
      client
        .getMutationCache()
        .getAll()
        .map((m) => m.state),
    ]);
    expect(cached).not.toContain("10000000146");
    expect(JSON.stringify({ ...localStorage, ...sessionStorage })).not.toContain("10000000146");
    view.unmount();
    renderReveal();
    expect(screen.getByTestId("national-id").textContent).toBe("••••••••146");
  });

  it.each([
    [
      "another contact's number",
      () => json(200, { nationalId: "12345678950" }),
      "Beklenmeyen bir hata oluştu. Lütfen tekrar deneyin.",
    ],
    [
      "an answer of another shape",
      () => json(200, { id: "10000000146" }),
      "Beklenmeyen bir hata oluştu. Lütfen tekrar deneyin.",
    ],
    ["a refusal", () => json(403, { error: { code: "forbidden" } }), "Bu işlem için yetkiniz yok."],
  ])("stays masked with an error line for %s", async (_name, reply, message) => {
    answer = reply;
    renderReveal();
    fireEvent.click(screen.getByRole("button", { name: "Göster" }));
    await settle();
    expect(screen.getByTestId("national-id").textContent).toBe("••••••••146");
    expect(screen.getByRole("alert").textContent).toBe(message);
    expect((screen.getByRole("button", { name: "Göster" }) as HTMLButtonElement).disabled).toBe(false);
  });
});
