#!/usr/bin/env node
// Prints the page's scripts as built (dist/assets/*.js), raw and as the asset table
// stores them (brotli, best quality): the entry script that start-up parses, each
// lazily loaded chunk, and the total, beside the original single script. It says
// whether the entry is under half of that script and the total below it. Chunks the
// entry imports statically load at start-up too, so they count as part of the entry.
//   node scripts/bundle-size.mjs        (after npm run build)
import { readdir, readFile } from "node:fs/promises";
import { join, resolve } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";

const reference = { raw: 1_056_801, brotli: 275_492 };
const dist = resolve(import.meta.dirname, "../dist");
const assets = join(dist, "assets");

const names = (await readdir(assets).catch(() => [])).filter((name) => name.endsWith(".js")).sort();
const html = await readFile(join(dist, "index.html"), "utf8").catch(() => "");
const entryName = /<script[^>]*type="module"[^>]*src="\/assets\/([^"]+\.js)"/.exec(html)?.[1];
if (names.length === 0 || !entryName || !names.includes(entryName)) {
  console.error("bundle-size: no built page in dist/; run `npm run build` first");
  process.exit(1);
}

async function sizeOf(name) {
  const bytes = await readFile(join(assets, name));
  const brotli = brotliCompressSync(bytes, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  }).length;
  return { name, raw: bytes.length, brotli };
}

// Static imports of the entry, read from its import statements ("./name.js" siblings).
const entryCode = await readFile(join(assets, entryName), "utf8");
const startupNames = new Set(
  [...entryCode.matchAll(/\bimport\s*(?:[\w$*{}\s,]+from\s*)?["']\.\/([^"']+\.js)["']/g)].map((match) => match[1]),
);

const sizes = await Promise.all(names.map(sizeOf));
const entryOnly = sizes.find((size) => size.name === entryName);
const startup = sizes.filter((size) => startupNames.has(size.name));
const entry = startup.reduce(
  (sum, size) => ({ ...sum, raw: sum.raw + size.raw, brotli: sum.brotli + size.brotli }),
  entryOnly,
);
const chunks = sizes.filter((size) => size !== entryOnly && !startupNames.has(size.name)).sort((a, b) => b.raw - a.raw);
const total = sizes.reduce((sum, size) => ({ raw: sum.raw + size.raw, brotli: sum.brotli + size.brotli }), {
  raw: 0,
  brotli: 0,
});

const width = Math.max(32, ...names.map((name) => name.length + 8));
const bytes = (n) => n.toLocaleString("en-US").padStart(11);
const share = (n, of) => `${((n / of) * 100).toFixed(1)}%`.padStart(11);
const row = (label, { raw, brotli }, note = "") =>
  console.log(`${label.padEnd(width)} raw ${bytes(raw)}  brotli ${bytes(brotli)}${note}`);
const shareRow = (label, size) =>
  console.log(
    `${label.padEnd(width)} raw ${share(size.raw, reference.raw)}  brotli ${share(size.brotli, reference.brotli)}`,
  );

row(`entry ${entryOnly.name}`, entryOnly);
for (const chunk of startup) row(`  + at start-up ${chunk.name}`, chunk);
for (const chunk of chunks) row(`  chunk ${chunk.name}`, chunk);
row(`total (${sizes.length} scripts)`, total);
row("original single script", reference);
shareRow("entry / original", entry);
shareRow("total / original", total);

const entryUnderHalf = entry.raw < reference.raw / 2 && entry.brotli < reference.brotli / 2;
const totalBelow = total.raw < reference.raw && total.brotli < reference.brotli;
console.log(`entry under half of the original: ${entryUnderHalf ? "yes" : "NO"}`);
console.log(`total below the original:         ${totalBelow ? "yes" : "NO"}`);
