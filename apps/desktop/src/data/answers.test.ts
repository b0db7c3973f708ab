// @vitest-environment node
// The answer schemas against the stand-in's real answers (so the two cannot drift
// apart), and what readAnswer makes of answers of another shape.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { z } from "../domain/zod";
import { startDevApi, type RunningDevApi } from "../../../../tools/dev-api/server.mjs";
import { seedAccounts, seedIds } from "../../../../tools/dev-api/lib/state.mjs";
import {
  acceptInvitationAnswer,
  createShopAnswer,
  invitationAnswer,
  invitationListAnswer,
  meAnswer,
  memberListAnswer,
  shopAnswer,
  updateMeAnswer,
} from "./account";
import { createApiClient, noContent, readAnswer, type ApiClient } from "./api";
import { ApiError, errorMessage } from "./errors";

let server: RunningDevApi;

beforeAll(async () => {
  server = await startDevApi({ port: 0 });
});
afterAll(() => server.close());
beforeEach(async () => {
  await fetch(`${server.url}/__test/reset`, { method: "POST" });
});

async function clientOf(account: { email: string; password: string }): Promise<ApiClient> {
  const answer = await fetch(`${server.url}/auth/v1/token?grant_type=password`, {
    method: "POST",
    headers: { "content-type": "application/json", apikey: "test" },
    body: JSON.stringify(account),
  });
  const { access_token: token } = (await answer.json()) as { access_token: string };
  return createApiClient({
    baseUrl: server.url,
    headers: async () => ({ authorization: `Bearer ${token}`, "x-desktop-version": "0.1.2" }),
  });
}

describe("the stand-in's answers", () => {
  it("pass the schemas of the account, shop, branch, team and invitation routes", { timeout: 60_000 }, async () => {
    const owner = await clientOf(seedAccounts.demo);
    const shopId = seedIds.teknoShop;
    const branchId = seedIds.teknoKadikoy;
    const shop = owner.v1.shops[":shopId"];
    const param = { shopId };

    const me = await readAnswer(meAnswer, owner.v1.me.$get());
    expect(me.memberships.map((m) => m.shopId)).toContain(shopId);
    await readAnswer(
      updateMeAnswer,
      owner.v1.me.$patch({ json: { fullName: "Demo Kullanıcı", phone: "+905321112233" } }),
    );

    for (const pending of [
      shop.$get({ param }),
      shop.$patch({ param, json: { pickupDays: 20 } }),
      shop.branches.$post({ param, json: { name: "Yeni Şube" } }),
      shop.branches[":branchId"].$patch({ param: { shopId, branchId }, json: { address: "Moda Cd. 1" } }),
      shop.branches[":branchId"].close.$post({ param: { shopId, branchId } }),
      shop.branches[":branchId"].reopen.$post({ param: { shopId, branchId } }),
    ]) {
      await readAnswer(shopAnswer, pending);
    }
    const created = await readAnswer(
      createShopAnswer,
      owner.v1.shops.$post({
        json: { name: "Yeni Dükkân", businessType: "phone", branchName: "Merkez", modules: ["repairs"] },
      }),
    );
    await readAnswer(shopAnswer, owner.v1.shops[":shopId"].$get({ param: { shopId: created.shop.id } }));

    const { members } = await readAnswer(memberListAnswer, shop.members.$get({ param }));
    const staff = members.find((m) => m.role === "staff");
    expect(staff).toBeDefined();
    const memberParam = { shopId, memberId: staff!.id };
    await readAnswer(
      memberListAnswer,
      shop.members[":memberId"].$patch({ param: memberParam, json: { branchIds: [seedIds.teknoMerkez] } }),
    );

    const invitation = await readAnswer(
      invitationAnswer,
      shop.invitations.$post({ param, json: { role: "staff", branchIds: [seedIds.teknoMerkez] } }),
    );
    const listed = await readAnswer(invitationListAnswer, shop.invitations.$get({ param }));
    expect(listed.invitations.map((i) => i.id)).toContain(invitation.id);
    const newcomer = await clientOf(seedAccounts.newcomer);
    const joined = await readAnswer(
      acceptInvitationAnswer,
      newcomer.v1.invitations.accept.$post({ json: { code: invitation.code } }),
    );
    expect(joined.shopId).toBe(shopId);

    const second = await readAnswer(
      invitationAnswer,
      shop.invitations.$post({ param, json: { role: "manager", branchIds: [branchId] } }),
    );
    await readAnswer(
      noContent,
      shop.invitations[":invitationId"].$delete({ param: { shopId, invitationId: second.id } }),
    );
    await readAnswer(memberListAnswer, shop.members[":memberId"].$delete({ param: memberParam }));
  });
});

describe("readAnswer", () => {
  const answer = (body: string, status = 200) => Promise.resolve(new Response(body, { status }));
  const record = z.object({ id: z.string(), count: z.number() });

  it("gives the schema's output of a well-formed answer", async () => {
    await expect(readAnswer(record, answer('{"id":"a","count":2,"extra":true}'))).resolves.toEqual({
      id: "a",
      count: 2,
    });
    await expect(readAnswer(noContent, Promise.resolve(new Response(null, { status: 204 })))).resolves.toBeUndefined();
  });

  it.each([
    ["a field of another type", '{"id":"a","count":"2"}', ["count"]],
    ["a missing field", '{"id":"a"}', ["count"]],
    ["no object at all", "[]", ["(answer)"]],
    ["a body where none was expected", '{"id":"a"}', null],
    ["not JSON", "<html>", ["not JSON"]],
  ])("turns %s into the internal error of the answer's status", async (_case, body, where) => {
    const schema = where === null ? noContent : record;
    const error = await readAnswer(schema, answer(body, 201)).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ status: 201, code: "internal" });
    expect(errorMessage(error)).toBe("Beklenmeyen bir hata oluştu. Lütfen tekrar deneyin.");
    const malformed = ((error as ApiError).details as { malformed: string[] }).malformed.join("\n");
    for (const part of where ?? []) expect(malformed).toContain(part);
  });

  it("keeps the API's own errors and the network error", async () => {
    const refused = answer(JSON.stringify({ error: { code: "last_branch" } }), 409);
    await expect(readAnswer(record, refused)).rejects.toMatchObject({ status: 409, code: "last_branch" });
    await expect(readAnswer(record, Promise.reject(new TypeError("fetch failed")))).rejects.toMatchObject({
      status: 0,
      code: "network",
    });
  });
});
