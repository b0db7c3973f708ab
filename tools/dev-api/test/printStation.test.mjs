// Branch print counters over the stand-in's WebSocket: the handshake and its
// refusals, state broadcasts, the claim rules with the lease, closed jobs, the
// phone's route and what a reset does to open sockets.
import assert from "node:assert/strict";
import { once } from "node:events";
import { describe, it } from "node:test";
import WebSocket from "ws";
import { seedAccounts, seedIds } from "../lib/seedIds.mjs";
import { printFixtureIds } from "../routes/printFixtures.mjs";
import { printStationIds } from "../routes/printStation.mjs";
import { privateStandIn, until } from "./support.mjs";

const api = privateStandIn();
const shop = seedIds.teknoShop;
const here = { id: "0b1c2d3e-4f50-4617-8899-aabbccddee01", name: "Tezgah", os: "mac", printer: "Zebra_GK420" };
const other = { id: "0b1c2d3e-4f50-4617-8899-aabbccddee02", name: "Arka oda", os: "windows", printer: null };

function connectUrl(branchId, device = here, extra = {}) {
  const query = new URLSearchParams({ branchId, id: device.id, name: device.name, os: device.os, ...extra });
  return `${api.url.replace(/^http/, "ws")}/v1/shops/${shop}/print-counters/connect?${query}`;
}

/** Opens a socket and collects its frames; `refused` holds the status when the upgrade is refused. */
async function open(url, protocols) {
  const ws = new WebSocket(url, protocols);
  const frames = [];
  ws.on("message", (data) => frames.push(data.toString()));
  const outcome = await Promise.race([
    once(ws, "open").then(() => ({ ws, frames })),
    once(ws, "unexpected-response").then(([, res]) => ({ refused: res.statusCode })),
  ]);
  return outcome;
}

const waitFor = (check, what) => until(check, { every: 20, what });
const states = (frames) => frames.map((f) => JSON.parse(f)).filter((f) => f.type === "state");
const station = async () => (await api.call("GET", "/__test/print-station")).body;

async function tokens() {
  return { owner: await api.tokenOf(seedAccounts.demo), staff: await api.tokenOf(seedAccounts.staff) };
}

async function serve(token, branchId = seedIds.teknoMerkez, device = here) {
  const socket = await open(connectUrl(branchId, device), ["tamrel.v1", `bearer.${token}`]);
  assert.ok(socket.ws, `refused with ${socket.refused}`);
  await api.call("POST", `/v1/shops/${shop}/print-counters/take`, { token, body: { branchId, device } });
  return socket;
}

describe("print counter socket", () => {
  it("opens with tamrel.v1, never echoing the bearer value, and sends the state at once", async () => {
    const { owner } = await tokens();
    const { ws, frames } = await open(connectUrl(seedIds.teknoKadikoy), ["tamrel.v1", `bearer.${owner}`]);
    assert.equal(ws.protocol, "tamrel.v1");
    await waitFor(() => frames.length > 0, "state frame");
    const [first] = states(frames);
    assert.equal(first.holder.name, "Kasa-PC");
    assert.equal(first.holder.online, false);
    ws.send("ping");
    await waitFor(() => frames.includes("pong"), "pong");
    const log = (await station()).log;
    assert.ok(!JSON.stringify(log).includes(owner), "the token stays out of the log");
    ws.close(1000);
    await waitFor(async () => (await station()).log.some((e) => e.type === "close" && e.code === 1000), "close in log");
  });

  it("refuses bad handshakes", async () => {
    const { owner, staff } = await tokens();
    const cases = [
      ["no bearer", connectUrl(seedIds.teknoMerkez), ["tamrel.v1"], 401],
      ["bad bearer", connectUrl(seedIds.teknoMerkez), ["tamrel.v1", "bearer.nope"], 401],
      ["no tamrel.v1", connectUrl(seedIds.teknoMerkez), [`bearer.${owner}`], 401],
      ["locked branch", connectUrl(seedIds.teknoDepo), ["tamrel.v1", `bearer.${owner}`], 403],
      ["branch not seen by staff", connectUrl(seedIds.teknoMerkez), ["tamrel.v1", `bearer.${staff}`], 403],
      ["not a uuid", connectUrl(seedIds.teknoMerkez, { ...here, id: "abc" }), ["tamrel.v1", `bearer.${owner}`], 400],
      ["long name", connectUrl(seedIds.teknoMerkez, { ...here, name: "x".repeat(81) }), ["tamrel.v1", `bearer.${owner}`], 400],
      ["blank name", connectUrl(seedIds.teknoMerkez, { ...here, name: "  " }), ["tamrel.v1", `bearer.${owner}`], 400],
      ["other os", connectUrl(seedIds.teknoMerkez, { ...here, os: "linux" }), ["tamrel.v1", `bearer.${owner}`], 400],
      ["long printer", connectUrl(seedIds.teknoMerkez, here, { printer: "p".repeat(121) }), ["tamrel.v1", `bearer.${owner}`], 400],
      ["unknown problem", connectUrl(seedIds.teknoMerkez, here, { problem: "on_fire" }), ["tamrel.v1", `bearer.${owner}`], 400],
    ];
    for (const [name, url, protocols, status] of cases) {
      assert.equal((await open(url, protocols)).refused, status, name);
    }
    await api.call("POST", "/__test/print-station/refuse", { body: { times: 1, status: 503 } });
    assert.equal((await open(connectUrl(seedIds.teknoMerkez), ["tamrel.v1", `bearer.${owner}`])).refused, 503);
    assert.ok((await open(connectUrl(seedIds.teknoMerkez), ["tamrel.v1", `bearer.${owner}`])).ws, "only once");
    const refused = (await station()).log.filter((e) => e.type === "refused").map((e) => e.status);
    assert.deepEqual(refused, [...cases.map((c) => c[3]), 503]);
  });

  it("broadcasts take, release and the holder's last close", async () => {
    const { owner } = await tokens();
    const watcher = await open(connectUrl(seedIds.teknoMerkez, other), ["tamrel.v1", `bearer.${owner}`]);
    await waitFor(() => states(watcher.frames).length === 1, "first state");
    assert.equal(states(watcher.frames)[0].holder, null);

    const holder = await serve(owner);
    await waitFor(() => states(watcher.frames).length === 2, "take broadcast");
    const taken = states(watcher.frames)[1].holder;
    assert.deepEqual(taken, { branchId: seedIds.teknoMerkez, deviceId: here.id, name: "Tezgah", os: "mac", printer: "Zebra_GK420", userName: "Ayşe Demir", online: true });

    holder.ws.close(1000);
    await waitFor(() => states(watcher.frames).length === 3, "last close broadcast");
    assert.equal(states(watcher.frames)[2].holder.online, false);

    const released = await api.call("POST", `/v1/shops/${shop}/print-counters/release`, { token: owner, body: { branchId: seedIds.teknoMerkez, deviceId: other.id } });
    assert.equal(released.status, 200);
    assert.equal((await station()).counters.filter((c) => c.branchId === seedIds.teknoMerkez).length, 1, "another device's release changes nothing");
    await api.call("POST", `/v1/shops/${shop}/print-counters/release`, { token: owner, body: { branchId: seedIds.teknoMerkez, deviceId: here.id } });
    await waitFor(() => states(watcher.frames).length === 4, "release broadcast");
    assert.equal(states(watcher.frames)[3].holder, null);
    const list = await api.call("GET", `/v1/shops/${shop}/print-counters`, { token: owner });
    assert.deepEqual(list.body.counters.map((c) => c.name), ["Kasa-PC"]);
  });

  it("keeps each device's status and refuses phones while the holder reports a problem", async () => {
    const { owner } = await tokens();
    const create = () => api.call("POST", `/v1/shops/${shop}/print-jobs`, { token: owner, body: { repairId: printFixtureIds.ordinary } });
    assert.equal((await create()).body.error.code, "print_counter_offline");
    const holder = await serve(owner);
    holder.ws.send(JSON.stringify({ type: "status", printer: "Zebra_GK420", problem: "printer_offline" }));
    await waitFor(async () => (await station()).statuses[here.id]?.problem === "printer_offline", "status kept");
    const refused = await create();
    assert.deepEqual([refused.status, refused.body.error.code], [409, "print_counter_not_ready"]);
    holder.ws.send(JSON.stringify({ type: "status", printer: "Zebra_GK420", problem: null }));
    await waitFor(async () => (await station()).statuses[here.id]?.problem === null, "ready again");
    const created = await create();
    assert.equal(created.status, 201);
    assert.deepEqual(created.body.job, { id: created.body.job.id, repairId: printFixtureIds.ordinary, kind: "repair_label" });
    await waitFor(() => holder.frames.includes('{"type":"job"}'), "job frame to the holder");
    holder.ws.close();
  });

  it("checks the phone's body and the repair", async () => {
    const { owner, staff } = await tokens();
    await serve(owner);
    const cases = [
      [{ repairId: "nope" }, owner, 400],
      [{ repairId: printFixtureIds.ordinary, kind: "poster" }, owner, 400],
      [{ repairId: "00000000-0000-4000-8000-000000000000" }, owner, 404],
      [{ repairId: printFixtureIds.ordinary }, staff, 404], // a Merkez ticket, unseen by Kadıköy staff
    ];
    for (const [body, token, status] of cases) {
      assert.equal((await api.call("POST", `/v1/shops/${shop}/print-jobs`, { token, body })).status, status, JSON.stringify(body));
    }
  });

  it("reset closes every socket", async () => {
    const { owner } = await tokens();
    const { ws } = await open(connectUrl(seedIds.teknoMerkez), ["tamrel.v1", `bearer.${owner}`]);
    const closed = once(ws, "close");
    await api.call("POST", "/__test/reset");
    await closed;
    assert.deepEqual((await station()).sockets, []);
  });
});

describe("print jobs", () => {
  const claim = (token, device = here) =>
    api.call("POST", `/v1/shops/${shop}/print-jobs/claim`, { token, body: { branchId: seedIds.teknoMerkez, device } });
  const finish = (token, jobId, body) => api.call("POST", `/v1/shops/${shop}/print-jobs/${jobId}/finish`, { token, body });
  const phone = async (token, repairId = printFixtureIds.ordinary) =>
    (await api.call("POST", `/v1/shops/${shop}/print-jobs`, { token, body: { repairId } })).body.job;

  it("hands the oldest waiting job to the holder only, once, until it is finished", async () => {
    const { owner } = await tokens();
    const holder = await serve(owner);
    const first = await phone(owner, printFixtureIds.ordinary);
    const second = await phone(owner, printFixtureIds.long);
    assert.equal((await claim(owner, other)).status, 403, "not the holder");
    assert.equal((await claim(owner)).body.job.id, first.id);
    assert.equal((await claim(owner)).body.job.id, second.id);
    assert.equal((await claim(owner)).body.job, null);

    assert.equal((await finish(owner, first.id, { ok: true })).status, 200);
    const closed = await finish(owner, first.id, { ok: true });
    assert.deepEqual([closed.status, closed.body.error.code], [409, "print_job_closed"]);
    const long = `  ${"e".repeat(300)}  `;
    assert.equal((await finish(owner, second.id, { ok: false, error: `${long}x` })).status, 400, "301 characters");
    assert.equal((await finish(owner, second.id, { ok: "yes" })).status, 400);
    assert.equal((await finish(owner, second.id, { ok: false, error: long })).status, 200);
    const jobs = (await station()).jobs;
    assert.deepEqual(jobs.map((j) => j.finish), [{ ok: true }, { ok: false, error: "e".repeat(300) }]);
    holder.ws.close();
  });

  it("offers a job again after the lease and closes expired and unclaimed ones", async () => {
    // Long enough that a loaded machine still claims twice before the job expires.
    const expireMs = 4000;
    const { owner } = await tokens();
    await api.call("POST", "/__test/config", { body: { printJobLeaseMs: 1000, printJobExpireMs: expireMs } });
    const holder = await serve(owner);
    const job = await phone(owner);
    const phonedAt = Date.now();
    const unclaimed = await finish(owner, job.id, { ok: true });
    assert.deepEqual([unclaimed.status, unclaimed.body.error.code], [409, "print_job_closed"]);
    assert.equal((await claim(owner)).body.job.id, job.id);
    assert.equal((await claim(owner)).body.job, null, "within the lease");
    await waitFor(() => holder.frames.filter((f) => f === '{"type":"job"}').length === 2, "the holder told again after the lease");
    assert.equal((await claim(owner)).body.job.id, job.id, "offered again after the lease");
    await new Promise((r) => setTimeout(r, Math.max(0, expireMs - (Date.now() - phonedAt)) + 100));
    assert.equal((await claim(owner)).body.job, null, "expired jobs are never offered");
    assert.equal((await finish(owner, job.id, { ok: true })).body.error.code, "print_job_closed");
    assert.equal((await station()).jobs[0].claims, 2);
    holder.ws.close();
  });
});
