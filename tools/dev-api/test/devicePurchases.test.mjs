// Buying a device: what goes into stock and onto the seller's account, and what is refused.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { scenarioImei } from "../lib/edevletRelay.mjs";
import { seedAccounts, seedIds } from "../lib/seedIds.mjs";
import { catalogueModels } from "../routes/models.mjs";
import { deviceSeed } from "../routes/stock.mjs";
import { privateStandIn } from "./support.mjs";

const api = privateStandIn();
const shop = `/v1/shops/${seedIds.teknoShop}`;
const seller = seedIds.contactPlain;
const IMEI = scenarioImei("registered at once");
const phoneModel = () => catalogueModels().find((m) => m.category === "phone" && m.storageOptions.length > 0);

const purchase = (extra = {}) => ({
  branchId: seedIds.teknoKadikoy,
  contactId: seller,
  item: {
    modelId: phoneModel().id,
    category: "phone",
    attributes: { storageGb: phoneModel().storageOptions[0], color: "Siyah" },
    identifiers: [{ kind: "imei", value: IMEI }],
  },
  details: { condition: "light_scratches", origin: "abroad", simUse: [{ imei: IMEI, unknown: true }], batteryHealth: 87, boxContents: ["box", "Kılıf"], listPrice: 1_200_000 },
  price: 1_000_000,
  payments: [{ method: "cash", amount: 600_000 }],
  ...extra,
});

describe("device purchases", () => {
  it("puts the device into the branch's stock and the unpaid rest on the seller's account", async () => {
    const token = await api.tokenOf(seedAccounts.demo);
    const answer = await api.call("POST", `${shop}/purchases`, { token, body: purchase({ nationalId: "10000000146" }) });
    assert.equal(answer.status, 201, JSON.stringify(answer.body));
    const item = (await api.call("GET", `${shop}/items/${answer.body.itemId}`, { token })).body;
    assert.equal(item.item?.ownership ?? item.ownership, "stock");
    const record = api.state.items.get(answer.body.itemId);
    assert.deepEqual(
      [record.branchId, record.cost, record.condition, record.origin, record.batteryHealth, record.listPrice],
      [seedIds.teknoKadikoy, 1_000_000, "light_scratches", "abroad", 87, 1_200_000],
    );
    assert.equal(record.identifiers[0].simUnknown, true);
    const ledger = (await api.call("GET", `${shop}/contacts/${seller}/ledger`, { token })).body;
    assert.equal(ledger.entries[0].balance, -400_000);
    const id = (await api.call("GET", `${shop}/purchases/${answer.body.purchaseId}/national-id`, { token })).body;
    assert.equal(id.nationalId, "10000000146");
  });

  it("refuses what must never be bought or booked", async () => {
    const token = await api.tokenOf(seedAccounts.demo);
    const otherCheck = await api.call("POST", `${shop}/imei-checks`, {
      token,
      body: { branchId: seedIds.teknoKadikoy, imei: scenarioImei("two steps"), statusText: "IMEI NUMARASI KAYITLI" },
    });
    const cases = [
      ["a stolen result", purchase({ edevletResult: "stolen" }), 409, "device_stolen"],
      ["another IMEI's check", purchase({ edevletResults: [{ imei: IMEI, result: "registered", queryId: otherCheck.body.queryId }] }), 422, "imei_check_invalid"],
      ["credit without a seller", purchase({ contactId: undefined, edevletResult: undefined }), 422, "credit_needs_contact"],
      ["a device already in stock", purchase({ item: { itemId: deviceSeed.costly } }), 409, "item_in_stock"],
      ["payments above the price", purchase({ payments: [{ method: "cash", amount: 1_000_001 }] }), 400, "validation_failed"],
      ["SIM use of a device from Turkey", purchase({ details: { condition: "flawless", simUse: [{ imei: IMEI }] } }), 400, "validation_failed"],
      ["refurbished and new", purchase({ details: { condition: "new", refurbished: true } }), 400, "validation_failed"],
      ["a locked branch", purchase({ branchId: seedIds.teknoDepo }), 400, "validation_failed"],
    ];
    for (const [name, body, status, code] of cases) {
      const answer = await api.call("POST", `${shop}/purchases`, { token, body });
      assert.deepEqual([answer.status, answer.body?.error?.code], [status, code], name);
    }
    // The latest recorded check of any of the device's IMEIs counts, whatever the body says.
    const check = await api.call("POST", `${shop}/imei-checks`, {
      token,
      body: { branchId: seedIds.teknoKadikoy, imei: IMEI, statusText: "ÇALINTI IMEI" },
    });
    assert.equal(check.body.result, "stolen");
    const answer = await api.call("POST", `${shop}/purchases`, { token, body: purchase({ edevletResult: "registered" }) });
    assert.deepEqual([answer.status, answer.body.error.code], [409, "device_stolen"]);
    assert.equal([...api.state.items.values()].filter((i) => i.identifiers.some((r) => r.value === IMEI)).length, 0);
  });
});
