// The shop context: the signed-in user's memberships, the active shop with its
// branches, the chosen branch, and the reset of cached answers on every switch.
import {
  createContext,
  useCallback,
  useContext,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { BUSINESS_MODULES, type BusinessModule, type MemberRole } from "../domain/vocabulary";
import { fetchMe, fetchShop, useMe, useShop, type Branch, type Membership, type ShopAnswer } from "./account";
import { setBranchHeader } from "./api";
import { keptOnSwitch, meKeys, shopKeys } from "./queryKeys";
import { readLocal, storageKeys, writeLocal } from "./storage";

export interface ModuleSet {
  list: BusinessModule[];
  repairs: boolean;
  devices: boolean;
  products: boolean;
  trade: boolean;
}

export interface ReadyShop {
  status: "ready";
  shopId: string;
  shopName: string;
  role: MemberRole;
  modules: ModuleSet;
  email: string;
  branches: Branch[];
  branchCount: number;
  /** The chosen branch, or null for all branches. */
  branch: Branch | null;
  shops: Membership[];
  pickShop: (shopId: string) => Promise<void>;
  pickBranch: (branchId: string | null) => void;
}

export type ShopContextValue =
  { status: "loading" } | { status: "none" } | { status: "error"; error: unknown; retry: () => void } | ReadyShop;

export const ShopContext = createContext<ShopContextValue>({ status: "loading" });
const PickShopContext = createContext<(shopId: string) => Promise<void>>(() =>
  Promise.reject(new Error("pickShop outside a ShopProvider")),
);

/** An empty or missing module list means every module. */
export function moduleSet(list: readonly BusinessModule[] | null | undefined): ModuleSet {
  const on = list && list.length > 0 ? BUSINESS_MODULES.filter((m) => list.includes(m)) : [...BUSINESS_MODULES];
  const has = (m: BusinessModule) => on.includes(m);
  return {
    list: on,
    repairs: has("repairs"),
    devices: has("devices"),
    products: has("products"),
    trade: has("devices") || has("products"),
  };
}

/** The stored shop's membership, else the first, else none. */
export function pickMembership(
  memberships: readonly Membership[] | undefined,
  storedShopId: string | null,
): Membership | undefined {
  if (!memberships || memberships.length === 0) return undefined;
  return memberships.find((m) => m.shopId === storedShopId) ?? memberships[0];
}

/** A single branch is always the branch; otherwise the stored one, else all (null). */
export function resolveBranch(branches: readonly Branch[], stored: string | null | undefined): Branch | null {
  if (branches.length === 1) return branches[0];
  return branches.find((b) => b.id === stored) ?? null;
}

/** The x-branch-id value: only for a shop with several branches and one chosen. */
function branchHeaderFor(answer: ShopAnswer | undefined, branch: Branch | null): string | null {
  return answer && answer.branches.length > 1 && branch ? branch.id : null;
}

function resetShopQueries(queryClient: QueryClient): void {
  void queryClient.resetQueries({
    predicate: (query) => !keptOnSwitch.includes(String(query.queryKey[0])),
  });
}

const pairOf = (shopId: string, branch: Branch | null) => `${shopId}\u0000${branch?.id ?? "all"}`;

export function ShopProvider({ children }: { children: ReactNode }) {
  const queryClient = useQueryClient();
  const [activeShopId, setActiveShopId] = useState<string | null>(() => readLocal(storageKeys.activeShop));
  const [branchChoices, setBranchChoices] = useState<Record<string, string>>({});
  const choicesRef = useRef(branchChoices);
  choicesRef.current = branchChoices;
  const lastPair = useRef<string | null>(null);

  const storedChoice = useCallback(
    (shopId: string) => choicesRef.current[shopId] ?? readLocal(storageKeys.activeBranch(shopId)),
    [],
  );

  const me = useMe();
  const membership = pickMembership(me.data?.memberships, activeShopId);
  const shopId = membership?.shopId;
  const shop = useShop(shopId);
  const answer = shop.data;
  const branch = answer && shopId ? resolveBranch(answer.branches, storedChoice(shopId)) : null;

  // Set while rendering, not in an effect: the screens' first requests must
  // already carry the branch of the shop they are shown for.
  setBranchHeader(branchHeaderFor(answer, branch));

  /** Marks a shop/branch pair as current; a change resets the shop's cached answers. */
  const enterPair = useCallback(
    (pair: string) => {
      if (lastPair.current !== null && lastPair.current !== pair) resetShopQueries(queryClient);
      lastPair.current = pair;
    },
    [queryClient],
  );

  useLayoutEffect(() => {
    if (answer && shopId) enterPair(pairOf(shopId, branch));
  }, [answer, shopId, branch, enterPair]);

  useLayoutEffect(() => () => setBranchHeader(null), []);

  const pickShop = useCallback(
    async (nextShopId: string) => {
      const [nextAnswer] = await Promise.all([
        queryClient.fetchQuery({
          queryKey: shopKeys.detail(nextShopId),
          queryFn: () => fetchShop(nextShopId),
          staleTime: 0,
        }),
        queryClient.fetchQuery({ queryKey: meKeys.all, queryFn: fetchMe, staleTime: 0 }),
      ]);
      const nextBranch = resolveBranch(nextAnswer.branches, storedChoice(nextShopId));
      setBranchHeader(branchHeaderFor(nextAnswer, nextBranch));
      writeLocal(storageKeys.activeShop, nextShopId);
      setActiveShopId(nextShopId);
      enterPair(pairOf(nextShopId, nextBranch));
    },
    [queryClient, storedChoice, enterPair],
  );

  const pickBranch = useCallback(
    (branchId: string | null) => {
      if (!shopId || !answer) return;
      const value = branchId ?? "all";
      choicesRef.current = { ...choicesRef.current, [shopId]: value };
      setBranchChoices(choicesRef.current);
      writeLocal(storageKeys.activeBranch(shopId), value);
      const nextBranch = resolveBranch(answer.branches, value);
      setBranchHeader(branchHeaderFor(answer, nextBranch));
      enterPair(pairOf(shopId, nextBranch));
    },
    [shopId, answer, enterPair],
  );

  const value = useMemo<ShopContextValue>(() => {
    if (me.data && me.data.memberships.length === 0) return { status: "none" };
    if (!me.data || !answer || !membership) {
      if (me.isError) return { status: "error", error: me.error, retry: () => void me.refetch() };
      if (shop.isError) return { status: "error", error: shop.error, retry: () => void shop.refetch() };
      return { status: "loading" };
    }
    return {
      status: "ready",
      shopId: membership.shopId,
      shopName: membership.shopName,
      role: membership.role,
      modules: moduleSet(answer.shop.modules),
      email: me.data.user.email,
      branches: answer.branches,
      branchCount: answer.branchCount,
      branch,
      shops: me.data.memberships,
      pickShop,
      pickBranch,
    };
    // `me` and `shop` are new objects each render; their parts below are what matter.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [me.data, me.isError, me.error, shop.isError, shop.error, answer, membership, branch, pickShop, pickBranch]);

  return (
    <PickShopContext.Provider value={pickShop}>
      <ShopContext.Provider value={value}>{children}</ShopContext.Provider>
    </PickShopContext.Provider>
  );
}

export function useShopContext(): ShopContextValue {
  return useContext(ShopContext);
}

export function useReadyShop(): ReadyShop {
  const context = useContext(ShopContext);
  if (context.status !== "ready") throw new Error("useReadyShop outside a ready shop");
  return context;
}

/** pickShop, also before any shop is ready (the onboarding uses it). */
export function usePickShop(): (shopId: string) => Promise<void> {
  return useContext(PickShopContext);
}
