// The signed-in user, the shop with its branches, its members and invitations: the
// answer shapes, the API operations and their effect on the query cache.
import { useMutation, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { z } from "../domain/zod";
import {
  BUSINESS_MODULES,
  BUSINESS_TYPES,
  MEMBER_ROLES,
  type BusinessModule,
  type BusinessType,
} from "../domain/vocabulary";
import { apiClient, noContent, readAnswer } from "./api";
import { invitationKeys, meKeys, shopKeys } from "./queryKeys";

// --- answer shapes ---------------------------------------------------------------

const userRecord = z.object({
  id: z.string(),
  email: z.string(),
  name: z.string(),
  phone: z.string().nullable(),
});
export type User = z.output<typeof userRecord>;

const membershipRecord = z.object({
  shopId: z.string(),
  shopName: z.string(),
  role: z.enum(MEMBER_ROLES),
});
export type Membership = z.output<typeof membershipRecord>;

export const meAnswer = z.object({ user: userRecord, memberships: z.array(membershipRecord) });
export type MeAnswer = z.output<typeof meAnswer>;

const shopRecord = z.object({
  id: z.string(),
  name: z.string(),
  businessType: z.enum(BUSINESS_TYPES).optional(),
  modules: z.array(z.enum(BUSINESS_MODULES)),
  pickupDays: z.number().int(),
  repairWarrantyDays: z.number().int(),
});
export type Shop = z.output<typeof shopRecord>;

const branchRecord = z.object({
  id: z.string(),
  name: z.string(),
  phone: z.string().nullable(),
  address: z.string().nullable(),
  closed: z.boolean(),
  locked: z.boolean(),
});
export type Branch = z.output<typeof branchRecord>;

/** The answer of the shop and of every change to it or its branches. */
export const shopAnswer = z.object({
  shop: shopRecord,
  branches: z.array(branchRecord),
  branchCount: z.number().int(),
});
export type ShopAnswer = z.output<typeof shopAnswer>;

/** Creating a shop answers the shop; the page reads only its id. */
export const createShopAnswer = z.object({ shop: z.object({ id: z.string() }) });

const invitationRecord = z.object({
  id: z.string(),
  code: z.string(),
  role: z.enum(["manager", "staff"]),
  branchIds: z.array(z.string()),
  expiresAt: z.string(),
});
export type Invitation = z.output<typeof invitationRecord>;

export const invitationAnswer = invitationRecord;
export const invitationListAnswer = z.object({ invitations: z.array(invitationRecord) });
export const acceptInvitationAnswer = z.object({ shopId: z.string() });

const memberRecord = z.object({
  id: z.string(),
  userId: z.string(),
  name: z.string(),
  email: z.string(),
  role: z.enum(MEMBER_ROLES),
  branchIds: z.array(z.string()),
});
export type Member = z.output<typeof memberRecord>;

/** The member list: the answer of the list and of every change to a member. */
export const memberListAnswer = z.object({ members: z.array(memberRecord) });
export type MemberListAnswer = z.output<typeof memberListAnswer>;

export const updateMeAnswer = z.object({ user: userRecord });

// --- operations ------------------------------------------------------------------

export const fetchMe = () => readAnswer(meAnswer, apiClient.v1.me.$get());
export const fetchShop = (shopId: string) =>
  readAnswer(shopAnswer, apiClient.v1.shops[":shopId"].$get({ param: { shopId } }));

export interface CreateShopBody {
  name: string;
  businessType: BusinessType;
  branchName: string;
  modules: BusinessModule[];
}

/** Creates a shop with its first branch; gives the new shop's id. */
export const createShop = (body: CreateShopBody) =>
  readAnswer(createShopAnswer, apiClient.v1.shops.$post({ json: body })).then((answer) => answer.shop.id);

/** Joins the shop of an invitation code; gives the shop's id. */
export const acceptInvitation = (code: string) =>
  readAnswer(acceptInvitationAnswer, apiClient.v1.invitations.accept.$post({ json: { code } })).then(
    (answer) => answer.shopId,
  );

export const fetchMembers = (shopId: string) =>
  readAnswer(memberListAnswer, apiClient.v1.shops[":shopId"].members.$get({ param: { shopId } }));

export const fetchInvitations = (shopId: string) =>
  readAnswer(invitationListAnswer, apiClient.v1.shops[":shopId"].invitations.$get({ param: { shopId } }));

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

export function useCreateShop() {
  return useMutation({ mutationFn: createShop });
}

export function useAcceptInvitation() {
  return useMutation({ mutationFn: acceptInvitation });
}

export function useUpdateMe() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (body: { fullName: string; phone?: string }) =>
      readAnswer(updateMeAnswer, apiClient.v1.me.$patch({ json: body })),
    onSuccess: ({ user }) => queryClient.setQueryData<MeAnswer>(meKeys.all, (old) => (old ? { ...old, user } : old)),
  });
}

/** A change of the shop or its branches answers the whole shop; it replaces the cache entry. */
function useShopChange<V>(shopId: string, send: (vars: V) => Promise<Response>) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (vars: V) => readAnswer(shopAnswer, send(vars)),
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
    queryFn: () => fetchInvitations(shopId),
  });
}

export function useCreateInvitation(shopId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (body: { role: Invitation["role"]; branchIds: string[] }) =>
      readAnswer(invitationAnswer, apiClient.v1.shops[":shopId"].invitations.$post({ param: { shopId }, json: body })),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: invitationKeys.shop(shopId) }),
  });
}

export function useRevokeInvitation(shopId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (invitationId: string) =>
      readAnswer(
        noContent,
        apiClient.v1.shops[":shopId"].invitations[":invitationId"].$delete({ param: { shopId, invitationId } }),
      ),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: invitationKeys.shop(shopId) }),
  });
}
