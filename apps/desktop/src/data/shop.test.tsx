import { GoTrueClient } from "@supabase/auth-js";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, configure, render, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { startDevApi, type RunningDevApi } from "../../../../tools/dev-api/server.mjs";
import { seedAccounts, seedIds } from "../../../../tools/dev-api/lib/state.mjs";
import { currentBranchHeader } from "./api";
import { bindAuthClient, createAuthClient } from "./auth";
import { BranchBar, branchSummaryLines } from "../ui/BranchBar";
import { useBranchChoice } from "./branchChoice";
import { appConfig } from "./config";
import { moduleSet, ShopProvider, useReadyShop, useShopContext, type ReadyShop, type ShopContextValue } from "./shop";

// Real requests to a real server: allow for a busy machine.
configure({ asyncUtilTimeout: 8_000 });
vi.setConfig({ testTimeout: 20_000, hookTimeout: 20_000 });

let server: RunningDevApi;
let auth: GoTrueClient;
const realFetch = globalThis.fetch;
/** Answers the next request whose path ends with `suffix` with a failure of the server. */
let failPath: string | null = null;

beforeAll(async () => {
  server = await startDevApi({ port: 0 });
  // The page's client is built for the configured address; send it to this test's server.
  vi.stubGlobal("fetch", (url: string, init?: RequestInit) => {
    const target = String(url).replace(appConfig.apiUrl, server.url);
    if (failPath && new URL(target).pathname.endsWith(failPath)) {
      return Promise.resolve(new Response(JSON.stringify({ error: { code: "internal" } }), { status: 500 }));
    }
    return realFetch(target, init);
  });
});
afterAll(async () => {
  await auth.stopAutoRefresh();
  vi.unstubAllGlobals();
  await server.close();
});

async function signIn(account: { email: string; password: string }) {
  if (!auth) {
    const items = new Map<string, string>();
    auth = createAuthClient(server.url, appConfig.supabaseKey, {
      getItem: async (k) => items.get(k) ?? null,
      setItem: async (k, v) => void items.set(k, v),
      removeItem: async (k) => void items.delete(k),
    });
    bindAuthClient(auth);
  }
  await auth.signOut({ scope: "local" });
  const { error } = await auth.signInWithPassword(account);
  expect(error).toBeNull();
}

beforeEach(async () => {
  failPath = null;
  localStorage.clear();
  await realFetch(`${server.url}/__test/reset`, { method: "POST" });
  await signIn(seedAccounts.demo);
});
afterEach(() => {
  cleanup();
});

function mountShop(children: ReactNode = null) {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  let context: ShopContextValue = { status: "loading" };
  function Probe() {
    context = useShopContext();
    return null;
  }
  const view = render(
    <QueryClientProvider client={queryClient}>
      <ShopProvider>
        <Probe />
        {children}
      </ShopProvider>
    </QueryClientProvider>,
  );
  return { queryClient, view, context: () => context };
}

async function ready(get: () => ShopContextValue): Promise<ReadyShop> {
  await waitFor(() => expect(get().status).toBe("ready"));
  return get() as ReadyShop;
}

/** A stand-in for a screen's cached list, to see whether a switch drops it. */
function seedScreenQuery(queryClient: QueryClient, shopId: string) {
  queryClient.setQueryData(["repairs", shopId, "list", {}], { rows: [1] });
}
const screenData = (queryClient: QueryClient, shopId: string) =>
  queryClient.getQueryData(["repairs", shopId, "list", {}]);

describe("the active shop", () => {
  it.each([
    ["the stored shop", seedIds.maviShop, seedIds.maviShop],
    ["the first membership for an unknown id", "7a1f2e3d-4c5b-4a69-9786-0000000000ff", seedIds.teknoShop],
    ["the first membership when nothing is stored", null, seedIds.teknoShop],
  ])("opens %s", async (_name, stored, expected) => {
    if (stored) localStorage.setItem("tamrel.activeShop", stored);
    const { context } = mountShop();
    expect((await ready(context)).shopId).toBe(expected);
  });

  it("is none for a user without memberships", async () => {
    await signIn(seedAccounts.newcomer);
    const { context } = mountShop();
    await waitFor(() => expect(context().status).toBe("none"));
  });

  it("is an error when the shop fails to load, and the retry reloads only the shop", async () => {
    failPath = `/v1/shops/${seedIds.teknoShop}`;
    const { context } = mountShop();
    await waitFor(() => expect(context().status).toBe("error"));
    failPath = null;
    const before = server.state.requests.length;
    act(() => (context() as Extract<ShopContextValue, { status: "error" }>).retry());
    await ready(context);
    expect(server.state.requests.slice(before).map((r) => r.path)).toEqual([`/v1/shops/${seedIds.teknoShop}`]);
  });
});

describe("branches", () => {
  it("a single-branch shop is always on its branch and sends no x-branch-id", async () => {
    localStorage.setItem("tamrel.activeShop", seedIds.maviShop);
    localStorage.setItem(`tamrel.activeBranch.${seedIds.maviShop}`, "all");
    const { context } = mountShop();
    expect((await ready(context)).branch?.id).toBe(seedIds.maviMerkez);
    expect(currentBranchHeader()).toBeNull();
  });

  it("picking a branch sets the header at once, stores it and resets the shop's cache once", async () => {
    const { context, queryClient } = mountShop();
    const shop = await ready(context);
    expect(shop.branch).toBeNull();
    expect(currentBranchHeader()).toBeNull();
    seedScreenQuery(queryClient, shop.shopId);

    act(() => shop.pickBranch(seedIds.teknoKadikoy));
    expect(currentBranchHeader()).toBe(seedIds.teknoKadikoy);
    expect(localStorage.getItem(`tamrel.activeBranch.${seedIds.teknoShop}`)).toBe(seedIds.teknoKadikoy);
    expect(screenData(queryClient, shop.shopId)).toBeUndefined();
    expect(queryClient.getQueryData(["me"])).toBeDefined();
    expect(queryClient.getQueryData(["shop", shop.shopId])).toBeDefined();
    await waitFor(() => expect((context() as ReadyShop).branch?.id).toBe(seedIds.teknoKadikoy));

    seedScreenQuery(queryClient, shop.shopId);
    act(() => (context() as ReadyShop).pickBranch(seedIds.teknoKadikoy));
    expect(screenData(queryClient, shop.shopId)).toEqual({ rows: [1] });

    act(() => (context() as ReadyShop).pickBranch(null));
    expect(currentBranchHeader()).toBeNull();
    expect(localStorage.getItem(`tamrel.activeBranch.${seedIds.teknoShop}`)).toBe("all");
  });
});

describe("pickShop", () => {
  it("switches only after the shop and me have loaded, then resets and moves the header", async () => {
    localStorage.setItem(`tamrel.activeBranch.${seedIds.teknoShop}`, seedIds.teknoBornova);
    const { context, queryClient } = mountShop();
    const shop = await ready(context);
    expect(currentBranchHeader()).toBe(seedIds.teknoBornova);
    seedScreenQuery(queryClient, shop.shopId);

    await act(() => shop.pickShop(seedIds.maviShop));
    expect(currentBranchHeader()).toBeNull();
    expect(localStorage.getItem("tamrel.activeShop")).toBe(seedIds.maviShop);
    expect(screenData(queryClient, shop.shopId)).toBeUndefined();
    expect((await ready(context)).shopId).toBe(seedIds.maviShop);
  });

  it("rejects and changes nothing when the shop cannot be loaded", async () => {
    const { context } = mountShop();
    const shop = await ready(context);
    failPath = `/v1/shops/${seedIds.maviShop}`;
    await expect(act(() => shop.pickShop(seedIds.maviShop))).rejects.toMatchObject({ code: "internal" });
    expect((context() as ReadyShop).shopId).toBe(seedIds.teknoShop);
    expect(localStorage.getItem("tamrel.activeShop")).toBeNull();
  });

  it("clears the branch header when the provider goes (sign-out)", async () => {
    localStorage.setItem(`tamrel.activeBranch.${seedIds.teknoShop}`, seedIds.teknoBornova);
    const { context, view } = mountShop();
    await ready(context);
    expect(currentBranchHeader()).toBe(seedIds.teknoBornova);
    view.unmount();
    expect(currentBranchHeader()).toBeNull();
  });
});

describe("module set", () => {
  it.each([
    [[], { list: ["repairs", "devices", "products"], repairs: true, devices: true, products: true, trade: true }],
    [["repairs"], { list: ["repairs"], repairs: true, devices: false, products: false, trade: false }],
    [
      ["products", "repairs"],
      { list: ["repairs", "products"], repairs: true, devices: false, products: true, trade: true },
    ],
  ] as const)("%j", (list, expected) => {
    expect(moduleSet(list)).toEqual(expected);
  });
});

describe("useReadyShop", () => {
  it("throws outside a ready shop", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => renderHook(() => useReadyShop())).toThrow("useReadyShop outside a ready shop");
    vi.mocked(console.error).mockRestore();
  });
});

describe("the branch of a new entry", () => {
  function mountChoice() {
    let choice: ReturnType<typeof useBranchChoice> | undefined;
    function Form() {
      choice = useBranchChoice();
      return <BranchBar choice={choice} />;
    }
    function Gate() {
      return useShopContext().status === "ready" ? <Form /> : null;
    }
    const mounted = mountShop(<Gate />);
    return { ...mounted, choice: () => choice };
  }

  it("offers the open branches and starts from the sidebar's, else the stored one", async () => {
    localStorage.setItem(`tamrel.formBranch.${seedIds.teknoShop}`, seedIds.teknoBornova);
    const { choice, view } = mountChoice();
    await waitFor(() => expect(choice()).toBeDefined());
    expect(choice()!.open.map((b) => b.name)).toEqual(["Merkez", "Kadıköy", "Bornova"]);
    expect(choice()!.needsPick).toBe(true);
    expect(choice()!.branchId).toBe(seedIds.teknoBornova);
    expect(view.getByRole("radiogroup", { name: "Hangi şube?" })).toBeTruthy();
    expect(branchSummaryLines(choice()!)).toEqual([
      { id: "step-branch", label: "Şube", value: "Bornova", state: "done" },
    ]);

    act(() => choice()!.pick(seedIds.teknoMerkez));
    expect(choice()!.branchId).toBe(seedIds.teknoMerkez);
    expect(localStorage.getItem(`tamrel.formBranch.${seedIds.teknoShop}`)).toBe(seedIds.teknoMerkez);
  });

  it("starts with none when the sidebar is on a locked branch and nothing is stored", async () => {
    localStorage.setItem(`tamrel.activeBranch.${seedIds.teknoShop}`, seedIds.teknoDepo);
    const { choice } = mountChoice();
    await waitFor(() => expect(choice()).toBeDefined());
    expect(choice()!.branchId).toBeNull();
    expect(branchSummaryLines(choice()!)[0].state).toBe("todo");
  });

  it("needs no step with a single open branch", async () => {
    localStorage.setItem("tamrel.activeShop", seedIds.maviShop);
    const { choice, view } = mountChoice();
    await waitFor(() => expect(choice()).toBeDefined());
    expect(choice()).toMatchObject({ branchId: seedIds.maviMerkez, needsPick: false });
    expect(branchSummaryLines(choice()!)).toEqual([]);
    expect(view.container.querySelector("#step-branch")).toBeNull();
  });
});
