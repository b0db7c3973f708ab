// The member changes and the account's deletion (the member list is read by data/account).
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { fetchMembers, memberListAnswer, type Member } from "../data/account";
import { apiClient, readAnswer, unwrapResponse } from "../data/api";
import { teamKeys } from "../data/queryKeys";

export interface MemberChange {
  role?: "manager" | "staff";
  branchIds?: string[];
}

export async function updateMember(shopId: string, memberId: string, change: MemberChange): Promise<Member[]> {
  const route = apiClient.v1.shops[":shopId"].members[":memberId"];
  const answer = await readAnswer(memberListAnswer, route.$patch({ param: { shopId, memberId }, json: change }));
  return answer.members;
}

export async function removeMember(shopId: string, memberId: string): Promise<Member[]> {
  const route = apiClient.v1.shops[":shopId"].members[":memberId"];
  const answer = await readAnswer(memberListAnswer, route.$delete({ param: { shopId, memberId } }));
  return answer.members;
}

export function deleteMe(): Promise<void> {
  return unwrapResponse<void>(apiClient.v1.me.$delete());
}

export function useMembers(shopId: string) {
  return useQuery({
    queryKey: teamKeys.shop(shopId),
    queryFn: () => fetchMembers(shopId).then((answer) => answer.members),
  });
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
