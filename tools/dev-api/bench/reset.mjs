#!/usr/bin/env node
// Prints how long a reset to the seed takes (tests reset before each case), in all
// and per family seed: node tools/dev-api/bench/reset.mjs
import { familySeeds } from "../lib/families.mjs";
import { createState, resetState } from "../lib/state.mjs";

const state = createState();
const runs = 5;
let total = 0;
for (let i = 0; i < runs; i += 1) {
  const started = performance.now();
  resetState(state);
  total += performance.now() - started;
}
console.log(`reset (all seeds)`.padEnd(28), `${(total / runs).toFixed(0)} ms (mean of ${runs})`);
for (const seed of familySeeds) {
  const copy = createState();
  const started = performance.now();
  seed(copy);
  console.log(`  ${seed.name}`.padEnd(28), `${(performance.now() - started).toFixed(0)} ms`);
}
