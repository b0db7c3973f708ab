import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// The shell serves dist/ from its compiled-in asset table: one page, one script,
// one stylesheet and the font files, all under absolute paths.
export default defineConfig({
  plugins: [react()],
  base: "/",
  clearScreen: false,
  server: { port: 1420, strictPort: true, host: "127.0.0.1" },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}"],
  },
});
