import { readFileSync } from "node:fs";
import { defineConfig, loadEnv } from "vite";
import react from "@vitejs/plugin-react";
import { configErrorText, configProblems, standInConfig, type AppConfig } from "./src/data/configRules.ts";

// package.json is the program's one version source; the page sends it as x-desktop-version.
const version: string = JSON.parse(readFileSync(new URL("./package.json", import.meta.url), "utf8")).version;

// The page's three settings come from VITE_API_URL, VITE_SUPABASE_URL and VITE_SUPABASE_KEY
// (environment or apps/desktop/.env). Development and test builds fall back to the
// stand-in services; `vite build --mode release` insists on real values.
function pageConfig(mode: string): AppConfig {
  const env = loadEnv(mode, process.cwd(), "VITE_");
  const release = mode === "release";
  const pick = (name: string, fallback: string) => env[name] ?? (release ? "" : fallback);
  const config = {
    apiUrl: pick("VITE_API_URL", standInConfig.apiUrl),
    supabaseUrl: pick("VITE_SUPABASE_URL", standInConfig.supabaseUrl),
    supabaseKey: pick("VITE_SUPABASE_KEY", standInConfig.supabaseKey),
  };
  const problems = configProblems(config);
  if (problems.length > 0) throw new Error(configErrorText(problems));
  return config;
}

// The shell serves dist/ from its compiled-in asset table: one page, the entry script,
// its chunks, one stylesheet and the font files, all under absolute paths.
export default defineConfig(({ mode }) => ({
  plugins: [react()],
  base: "/",
  clearScreen: false,
  define: {
    __TAMREL_CONFIG__: JSON.stringify(pageConfig(mode)),
    __APP_VERSION__: JSON.stringify(version),
  },
  server: { port: 1420, strictPort: true, host: "127.0.0.1" },
  preview: { host: "127.0.0.1" },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
    // The entry and one chunk per screen family; their sizes are watched by
    // scripts/bundle-size.mjs against the reference instead.
    chunkSizeWarningLimit: 1500,
    rolldownOptions: {
      output: {
        codeSplitting: {
          // Left alone, every set of families sharing a piece of the kit gets a chunk of its
          // own: dozens of small files, each compressed apart and each a request. Everything
          // two or more lazily loaded chunks share goes into one "kit" chunk instead. The
          // start-up modules are named as their own group first, so the kit never takes one
          // of them out of the entry.
          groups: [
            { name: "index", tags: ["$initial"], priority: 2 },
            { name: "kit", minShareCount: 2, priority: 1 },
          ],
        },
      },
    },
  },
  test: {
    // Component tests render whole screens; a busy or two-core machine needs room.
    testTimeout: 30_000,
    hookTimeout: 60_000,
    // Components get a DOM; logic runs in plain Node, which starts far faster. A logic
    // test that needs the DOM says so in its first line: `// @vitest-environment jsdom`.
    projects: [
      { extends: true, test: { name: "components", include: ["src/**/*.test.tsx"], environment: "jsdom" } },
      { extends: true, test: { name: "logic", include: ["src/**/*.test.ts"], environment: "node" } },
    ],
  },
}));
