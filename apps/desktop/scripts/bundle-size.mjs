#!/usr/bin/env node
// Prints the size of the page's script as built (dist/assets/*.js), raw and as the
// asset table stores it (brotli, best quality), beside the reference sizes.
//   node scripts/bundle-size.mjs        (after npm run build)
import { readdir, readFile } from "node:fs/promises";
import { join, resolve } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";

const reference = { raw: 1_056_801, stored: 275_492 };
const assets = resolve(import.meta.dirname, "../dist/assets");

const names = (await readdir(assets).catch(() => [])).filter((name) => name.endsWith(".js"));
if (names.length === 0) {
  console.error("bundle-size: no script in dist/assets; run `npm run build` first");
  process.exit(1);
}

const format = (n) => n.toLocaleString("en-US").padStart(11);
const percent = (n, of) => `${((n / of) * 100).toFixed(1)}%`.padStart(7);
let raw = 0;
let stored = 0;
for (const name of names) {
  const bytes = await readFile(join(assets, name));
  const packed = brotliCompressSync(bytes, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  }).length;
  raw += bytes.length;
  stored += packed;
  console.log(`${name.padEnd(32)} raw ${format(bytes.length)}  brotli ${format(packed)}`);
}
console.log(`${"script total".padEnd(32)} raw ${format(raw)}  brotli ${format(stored)}`);
console.log(`${"reference".padEnd(32)} raw ${format(reference.raw)}  brotli ${format(reference.stored)}`);
console.log(`${"share of reference".padEnd(32)} raw ${percent(raw, reference.raw).padStart(11)}  brotli ${percent(stored, reference.stored).padStart(11)}`);
