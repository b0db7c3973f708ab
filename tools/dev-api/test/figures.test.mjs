// Summary, daily nets, the analytics report and the export: who may ask, what adds
// up, and the workbook's streaming settings.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { describe, it } from "node:test";
import { seedAccounts, seedIds } from "../lib/state.mjs";
import { crc32, columnName, dateCell, xmlText } from "../lib/xlsx.mjs";
import { privateStandIn, until } from "./support.mjs";

const api = privateStandIn();
const { tokenOf } = api;

async function get(path, token, headers = {}) {
  const answer = await fetch(`${api.url}/v1/shops/${seedIds.teknoShop}${path}`, { headers: { authorization: `Bearer ${token}`, ...headers } });
  const type = answer.headers.get("content-type") ?? "";
  return { status: answer.status, headers: answer.headers, body: type.includes("json") ? await answer.json() : Buffer.from(await answer.arrayBuffer()) };
}

describe("figures", () => {
  it("gives staff no finances and refuses them both analytics routes", async () => {
    const staff = await tokenOf(seedAccounts.staff);
    const summary = await get("/summary", staff);
    assert.equal(summary.status, 200);
    assert.equal(summary.body.finances, undefined);
    assert.ok(summary.body.trade);
    for (const path of ["/analytics", "/analytics/report?range=7d", "/export"]) assert.equal((await get(path, staff)).status, 403, path);
  });

  it("thirty daily nets add up to the summary's net; a new expense moves both", async () => {
    const owner = await tokenOf(seedAccounts.demo);
    const check = async () => {
      const [summary, daily, report] = await Promise.all([get("/summary", owner), get("/analytics", owner), get("/analytics/report?range=30d", owner)]);
      assert.equal(daily.body.daily.length, 30);
      const sum = daily.body.daily.reduce((total, d) => total + d.net, 0);
      assert.equal(sum, summary.body.finances.netProfit30);
      assert.equal(report.body.total.net, sum);
      assert.equal(report.body.line.reduce((total, p) => total + p.net, 0), sum);
      return sum;
    };
    const before = await check();
    await fetch(`${api.url}/v1/shops/${seedIds.teknoShop}/money-entries`, {
      method: "POST",
      headers: { authorization: `Bearer ${owner}` },
      body: JSON.stringify({ branchId: seedIds.teknoMerkez, kind: "expense", category: "rent", amount: 77_700, method: "cash" }),
    });
    assert.equal(await check(), before - 77_700);
  });

  it("shapes each range and compares branches only across several", async () => {
    const owner = await tokenOf(seedAccounts.demo);
    const shapes = { "7d": [7, 7], "30d": [30, 30], "12w": [null, 12], "12m": [12, 12] };
    for (const [range, [points, bars]] of Object.entries(shapes)) {
      const { body } = await get(`/analytics/report?range=${range}`, owner);
      if (points) assert.equal(body.line.length, points, range);
      assert.equal(body.buckets.length, bars, range);
      assert.equal(body.heatmap.length, 7);
      assert.ok(body.heatmap.every((row) => row.length === 24));
      assert.ok(Array.isArray(body.branches), range);
    }
    const weeks = (await get("/analytics/report?range=12w", owner)).body.buckets;
    assert.ok(weeks.every((w) => new Date(`${w.start}T12:00:00Z`).getUTCDay() === 1), "weeks start on Monday");
    const oneBranch = await get("/analytics/report?range=30d", owner, { "x-branch-id": seedIds.teknoKadikoy });
    assert.equal(oneBranch.body.branches, undefined);
    assert.equal((await get("/analytics/report?range=1d", owner)).status, 400);
  });
});

describe("stock figures", () => {
  it("values the product stock at the products' average cost", async () => {
    const owner = await tokenOf(seedAccounts.demo);
    const products = [...api.state.products.values()].filter((p) => p.shopId === seedIds.teknoShop && !p.archived);
    const expected = products.reduce((sum, p) => sum + Object.values(p.levels).reduce((units, q) => units + Math.max(0, q), 0) * p.avgCost, 0);
    assert.ok(expected > 0, "the seed holds products with a cost");
    assert.equal((await get("/summary", owner)).body.finances.productStockCost, expected);
  });
});

describe("export", () => {
  it("answers a workbook with its length, refuses a bad flag, and honours the size and length settings", async () => {
    const owner = await tokenOf(seedAccounts.demo);
    const plain = await get("/export?nationalIds=0", owner, { origin: "http://127.0.0.1:5000" });
    assert.equal(plain.status, 200);
    assert.equal(Number(plain.headers.get("content-length")), plain.body.length);
    assert.match(plain.headers.get("access-control-expose-headers"), /content-length/);
    assert.equal(plain.body.subarray(0, 2).toString(), "PK");
    assert.equal((await get("/export?nationalIds=yes", owner)).status, 400);
    await fetch(`${api.url}/__test/config`, { method: "POST", body: JSON.stringify({ exportMinBytes: 300_000, exportNoLength: true }) });
    const padded = await get("/export", owner);
    assert.equal(padded.headers.get("content-length"), null);
    assert.ok(padded.body.length >= 300_000);
  });

  it("marks a download its client cut short", async () => {
    const owner = await tokenOf(seedAccounts.demo);
    await fetch(`${api.url}/__test/config`, { method: "POST", body: JSON.stringify({ exportStallAfter: 1000 }) });
    const controller = new AbortController();
    const answer = await fetch(`${api.url}/v1/shops/${seedIds.teknoShop}/export`, { headers: { authorization: `Bearer ${owner}` }, signal: controller.signal });
    const reader = answer.body.getReader();
    await reader.read();
    controller.abort();
    // The log learns of the cut once the server sees the connection close.
    const exportEntry = async () => {
      const { requests } = await (await fetch(`${api.url}/__test/requests`)).json();
      return requests.findLast((r) => r.path.endsWith("/export"));
    };
    await until(async () => (await exportEntry())?.cut === true, { what: "the export marked as cut" });
  });
});

/** The workbook's XML parts by name, read by a zip reader of its own. */
function workbookParts(bytes) {
  const script = "import sys, zipfile, io, json; z = zipfile.ZipFile(io.BytesIO(sys.stdin.buffer.read())); print(json.dumps({n: z.read(n).decode() for n in z.namelist() if n.endswith('.xml')}))";
  return JSON.parse(execFileSync("/usr/bin/python3", ["-c", script], { input: bytes, maxBuffer: 256 << 20 }).toString());
}

/** A sheet's rows as arrays of cells ({style, type, value}), in order; columns are taken from the references. */
function sheetRows(xml) {
  return [...xml.matchAll(/<row r="\d+">(.*?)<\/row>/g)].map(([, row]) => {
    const cells = [];
    for (const [, ref, attrs, body] of row.matchAll(/<c r="([A-Z]+)\d+"([^>]*)>(.*?)<\/c>/g)) {
      const index = [...ref].reduce((n, ch) => n * 26 + ch.charCodeAt(0) - 64, 0) - 1;
      cells[index] = { style: /s="(\d+)"/.exec(attrs)?.[1], type: /t="(\w+)"/.exec(attrs)?.[1], value: /<(?:v|t)[^>]*>(.*?)<\/(?:v|t)>/.exec(body)?.[1] };
    }
    return cells;
  });
}

describe("the workbook's cells", () => {
  it("writes days as date cells with a day format and devices' kinds in Turkish", async () => {
    const owner = await tokenOf(seedAccounts.demo);
    const parts = workbookParts((await get("/export?nationalIds=0", owner)).body);
    const dayStyle = [...parts["xl/styles.xml"].matchAll(/<xf [^>]*\/>/g)].slice(1).findIndex((xf) => /numFmtId="164"/.test(xf[0]));
    assert.match(parts["xl/styles.xml"], /<numFmt numFmtId="164" formatCode="dd\.mm\.yyyy"\/>/);
    const dateColumns = { 1: [4], 2: [7], 3: [0], 4: [0], 5: [1], 6: [0] };
    for (const [sheet, columns] of Object.entries(dateColumns)) {
      const [, ...rows] = sheetRows(parts[`xl/worksheets/sheet${sheet}.xml`]);
      assert.ok(rows.length > 0, `sheet ${sheet} has rows`);
      for (const column of columns) {
        for (const cell of rows.map((r) => r[column]).filter(Boolean)) {
          assert.equal(cell.type, undefined, `sheet ${sheet}: a date written as ${cell.type}`);
          assert.equal(Number(cell.style), dayStyle, `sheet ${sheet}: a date without the day format`);
          assert.match(cell.value, /^\d{5}$/);
        }
      }
    }
    const kinds = new Set(sheetRows(parts["xl/worksheets/sheet2.xml"]).slice(1).map((r) => r[1]?.value));
    assert.ok(kinds.has("Telefon") && !kinds.has("phone"), [...kinds].join(", "));
  });

  it("counts days from the spreadsheet epoch", () => {
    assert.deepEqual(["1900-03-01", "2025-03-14", "2024-02-29"].map((d) => dateCell(d).serial), [61, 45730, 45351]);
    assert.deepEqual(["", "14.03.2025", null].map(dateCell), [null, null, null]);
  });
});

describe("the workbook's secrets", () => {
  it("never holds a repair's unlock code, and sellers' national IDs only when asked", async () => {
    const owner = await tokenOf(seedAccounts.demo);
    const codes = [...(api.state.repairs?.values?.() ?? [])].map((r) => r.passcode?.value).filter((v) => typeof v === "string" && v.length >= 6);
    const ids = [...(api.state.deals?.values?.() ?? [])].map((d) => d.nationalId).filter(Boolean);
    const textOf = (bytes) =>
      execFileSync("/usr/bin/python3", ["-c", "import sys, zipfile, io; z = zipfile.ZipFile(io.BytesIO(sys.stdin.buffer.read())); print(''.join(z.read(n).decode() for n in z.namelist() if n.endswith('.xml')))"], {
        input: bytes,
        maxBuffer: 256 << 20,
      }).toString();
    const without = textOf((await get("/export?nationalIds=0", owner)).body);
    const withIds = textOf((await get("/export?nationalIds=1", owner)).body);
    assert.ok(ids.length > 0 && ids.every((id) => !without.includes(`>${id}<`)));
    assert.ok(ids.some((id) => withIds.includes(`>${id}<`)));
    for (const code of codes) assert.ok(!withIds.includes(`>${code}<`), "an unlock code in the workbook");
  });
});

describe("workbook writer", () => {
  it("names columns, escapes text and checks sums like zip readers do", () => {
    assert.deepEqual([0, 25, 26, 27, 701, 702].map(columnName), ["A", "Z", "AA", "AB", "ZZ", "AAA"]);
    assert.equal(xmlText('a<b>&"c"\u0001'), "a&lt;b&gt;&amp;&quot;c&quot;");
    assert.equal(crc32(Buffer.from("123456789")), 0xcbf43926);
  });
});
