// The signed-in user, the shop with its branches, and invitations: the records, the
// API operations and their effect on the query cache.
import { useMutation, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import type { BusinessModule, BusinessType, MemberRole } from "../domain/vocabulary";
import { apiClient, unwrapResponse } from "./api";
import { invitationKeys, meKeys, shopKeys } from "./queryKeys";

export interface User {
  id: string;
  email: string;
  name: string;
  phone: string | null;
}

export interface Membership {
  shopId: string;
  shopName: string;
  role: MemberRole;
}

export interface MeAnswer {
  user: User;
  memberships: Membership[];
}

export interface Shop {
  id: string;
  name: string;
  businessType?: BusinessType;
  modules: BusinessModule[];
  pickupDays: number;
  repairWarrantyDays: number;
}

export interface Branch {
  id: string;
  name: string;
  phone: string | null;
  address: string | null;
  closed: boolean;
  locked: boolean;
}

export interface ShopAnswer {
  shop: Shop;
  branches: Branch[];
  branchCount: number;
}

export interface Invitation {
  id: string;
  code: string;
  role: Exclude<MemberRole, "owner">;
  branchIds: string[];
  expiresAt: string;
}

export const fetchMe = () => unwrapResponse<MeAnswer>(apiClient.v1.me.$get());
export const fetchShop = (shopId: string) =>
  unwrapResponse<ShopAnswer>(apiClient.v1.shops[":shopId"].$get({ param: { shopId } }));

export function useMe() {
  return useQuery({ queryKey: meKeys.all, queryFn: fetchMe });
}

export function useShop(shopId: string | null | undefined) {
  return useQuery({
    queryKey: shopKeys.detail(shopId ?? ""),
    queryFn: () => fetchShop(shopId as string),
    enabled: Boolean(shopId),
  });
}

export interface CreateShopBody {
  name: string;
  businessType: BusinessType;
  branchName: string;
  modules: BusinessModule[];
}

export function useCreateShop() {
  return useMutation({
    mutationFn: (body: CreateShopBody) =>
      unwrapResponse<{ shop: Shop }>(apiClient.v1.shops.$post({ json: body })),
  });
}

export function useAcceptInvitation() {
  return useMutation({
    mutationFn: (code: string) =>
      unwrapResponse<{ shopId: string }>(apiClient.v1.invitations.accept.$post({ json: { code } })),
  });
}

export function useUpdateMe() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (body: { fullName: string; phone?: string }) =>
      unwrapResponse<{ user: User }>(apiClient.v1.me.$patch({ json: body })),
    onSuccess: ({ user }) =>
      queryClient.setQueryData<MeAnswer>(meKeys.all, (old) => (old ? { ...old, user } : old)),
  });
}

/** A change of the shop or its branches answers the whole shop; it replaces the cache entry. */
function useShopChange<V>(shopId: string, send: (vars: V) => Promise<Response>) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (vars: V) => unwrapResponse<ShopAnswer>(send(vars)),
    onSuccess: (answer) => writeShopAnswer(queryClient, shopId, answer),
  });
}

export function writeShopAnswer(queryClient: QueryClient, shopId: string, answer: ShopAnswer): void {
  queryClient.setQueryData(shopKeys.detail(shopId), answer);
}

export type ShopChanges = Partial<Pick<Shop, "modules" | "pickupDays" | "repairWarrantyDays">>;

export function useUpdateShop(shopId: string) {
  return useShopChange(shopId, (body: ShopChanges) =>
    apiClient.v1.shops[":shopId"].$patch({ param: { shopId }, json: body }),
  );
}

export function useAddBranch(shopId: string) {
  return useShopChange(shopId, (body: { name: string }) =>
    apiClient.v1.shops[":shopId"].branches.$post({ param: { shopId }, json: body }),
  );
}

export function useUpdateBranch(shopId: string) {
  return useShopChange(
    shopId,
    ({ branchId, ...body }: { branchId: string; name?: string; phone?: string; address?: string }) =>
      apiClient.v1.shops[":shopId"].branches[":branchId"].$patch({ param: { shopId, branchId }, json: body }),
  );
}

export function useSetBranchOpen(shopId: string) {
  return useShopChange(shopId, ({ branchId, open }: { branchId: string; open: boolean }) => {
    const branch = apiClient.v1.shops[":shopId"].branches[":branchId"];
    return (open ? branch.reopen : branch.close).$post({ param: { shopId, branchId } });
  });
}

export function useInvitations(shopId: string) {
  return useQuery({
    queryKey: invitationKeys.shop(shopId),
    queryFn: () =>
      unwrapResponse<{ invitations: Invitation[] }>(
        apiClient.v1.shops[":shopId"].invitations.$get({ param: { shopId } }),
      ),
  });
}

export function useCreateInvitation(shopId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (body: { role: Invitation["role"]; branchIds: string[] }) =>
      unwrapResponse<Invitation>(apiClient.v1.shops[":shopId"].invitations.$post({ param: { shopId }, json: body })),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: invitationKeys.shop(shopId) }),
  });
}

export function useRevokeInvitation(shopId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (invitationId: string) =>
      unwrapResponse<void>(
        apiClient.v1.shops[":shopId"].invitations[":invitationId"].$delete({ param: { shopId, invitationId } }),
      ),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: invitationKeys.shop(shopId) }),
  });
}
