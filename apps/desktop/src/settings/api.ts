// The member operations and the account's deletion, with their answers checked.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { z } from "zod";
import { MEMBER_ROLES } from "../domain/vocabulary";
import { apiClient, unwrapResponse } from "../data/api";
import { ApiError } from "../data/errors";
import { teamKeys } from "../data/queryKeys";

const memberSchema = z.object({
  id: z.string(),
  userId: z.string(),
  name: z.string(),
  email: z.string(),
  role: z.enum(MEMBER_ROLES),
  branchIds: z.array(z.string()),
});
export type Member = z.output<typeof memberSchema>;

const membersAnswer = z.object({ members: z.array(memberSchema) });

/** A malformed answer is the general failure at the call, not a crash in a screen. */
async function checkedAnswer<S extends z.ZodType>(schema: S, pending: Promise<Response>): Promise<z.output<S>> {
  const parsed = schema.safeParse(await unwrapResponse(pending));
  if (!parsed.success) throw new ApiError(200, "internal", { answer: "malformed" });
  return parsed.data;
}

export async function listMembers(shopId: string): Promise<Member[]> {
  const answer = await checkedAnswer(membersAnswer, apiClient.v1.shops[":shopId"].members.$get({ param: { shopId } }));
  return answer.members;
}

export interface MemberChange {
  role?: "manager" | "staff";
  branchIds?: string[];
}

export async function updateMember(shopId: string, memberId: string, change: MemberChange): Promise<Member[]> {
  const route = apiClient.v1.shops[":shopId"].members[":memberId"];
  const answer = await checkedAnswer(membersAnswer, route.$patch({ param: { shopId, memberId }, json: change }));
  return answer.members;
}

export async function removeMember(shopId: string, memberId: string): Promise<Member[]> {
  const route = apiClient.v1.shops[":shopId"].members[":memberId"];
  const answer = await checkedAnswer(membersAnswer, route.$delete({ param: { shopId, memberId } }));
  return answer.members;
}

export function deleteMe(): Promise<void> {
  return unwrapResponse<void>(apiClient.v1.me.$delete());
}

export function useMembers(shopId: string) {
  return useQuery({ queryKey: teamKeys.shop(shopId), queryFn: () => listMembers(shopId) });
}

/** Every member change answers the whole list, which replaces the cached one. */
export function useUpdateMember(shopId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ memberId, change }: { memberId: string; change: MemberChange }) =>
      updateMember(shopId, memberId, change),
    onSuccess: (members) => queryClient.setQueryData(teamKeys.shop(shopId), members),
  });
}

export function useRemoveMember(shopId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (memberId: string) => removeMember(shopId, memberId),
    onSuccess: (members) => queryClient.setQueryData(teamKeys.shop(shopId), members),
  });
}
