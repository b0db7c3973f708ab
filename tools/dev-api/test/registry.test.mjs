// Recorded IMEI checks: classified like the page classifies, kept per shop.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { createScenarioPlayer, relayFromTable, scenarioImei } from "../lib/edevletRelay.mjs";
import { seedAccounts, seedIds } from "../lib/seedIds.mjs";
import { imeiCheckOf } from "../routes/registry.mjs";
import { privateStandIn } from "./support.mjs";

const api = privateStandIn();
const path = `/v1/shops/${seedIds.teknoShop}/imei-checks`;
const IMEI = "356938035640011";
const body = (extra = {}) => ({ branchId: seedIds.teknoMerkez, imei: IMEI, statusText: "İthalat yoluyla  kaydedilen IMEI", model: " ", ...extra });

describe("imei checks", () => {
  it("records a check with its class and an id the purchase can name", async () => {
    const token = await api.tokenOf(seedAccounts.demo);
    const answer = await api.call("POST", path, { token, body: body({ imei: "35-6938-0356-40011" }) });
    assert.equal(answer.status, 201);
    assert.deepEqual(Object.keys(answer.body).sort(), ["checkedAt", "model", "queryId", "result", "statusText"]);
    assert.equal(answer.body.result, "registered");
    assert.equal(answer.body.model, null);
    const kept = imeiCheckOf(api.state, seedIds.teknoShop, answer.body.queryId);
    assert.equal(kept.imei, IMEI);
    assert.equal(imeiCheckOf(api.state, seedIds.maviShop, answer.body.queryId), null);
  });

  it("answers null for a text of no class", async () => {
    const token = await api.tokenOf(seedAccounts.demo);
    const answer = await api.call("POST", path, { token, body: body({ statusText: "IMEI NUMARASI KAYITLI." }) });
    assert.equal(answer.body.result, null);
  });

  it("refuses bad fields and branches the user may not use", async () => {
    const owner = await api.tokenOf(seedAccounts.demo);
    const staff = await api.tokenOf(seedAccounts.staff);
    const cases = [
      [owner, body({ imei: "356938035640012" }), "imei"],
      [owner, body({ statusText: "   " }), "statusText"],
      [owner, body({ source: "x".repeat(501) }), "source"],
      [owner, body({ branchId: seedIds.teknoDepo }), "branchId"],
      [staff, body({ branchId: seedIds.teknoMerkez }), "branchId"],
    ];
    for (const [token, sent, field] of cases) {
      const answer = await api.call("POST", path, { token, body: sent });
      assert.equal(answer.status, 400, field);
      assert.deepEqual(answer.body.error, { code: "validation_failed", details: { field } });
    }
  });
});

describe("e-Devlet scenario relay", () => {
  it("plays a lookup's steps and keeps the relay's rules", async () => {
    const player = createScenarioPlayer();
    const prefix = "https://m.turkiye.gov.tr/api.php?p=imei-sorgulama&";
    const two = scenarioImei("two steps");
    const first = await relayFromTable(player, { url: `${prefix}txtImei=${two}` });
    assert.equal(JSON.parse(first.body).data.resultCode, 4);
    const second = await relayFromTable(player, { url: `${prefix}txtImei=${two}&async=1` });
    assert.equal(JSON.parse(second.body).data.imei, two);
    await assert.rejects(relayFromTable(player, { url: `http://m.turkiye.gov.tr/api.php?p=imei-sorgulama&txtImei=${two}` }), /url_not_allowed/);
    await assert.rejects(relayFromTable(player, { url: `${prefix}txtImei=${scenarioImei("65,537 bytes")}` }), /response_too_large/);
    assert.equal((await relayFromTable(player, { url: `${prefix}txtImei=${scenarioImei("status 99")}` })).status, 99);
  });
});
