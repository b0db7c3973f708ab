// Lint for the page: typescript-eslint with type information, the rules of hooks,
// and the layer rule (eslint/layers.js) that keeps imports pointing downwards:
// domain ← data ← ui ← records (what several families share) ← screen families
// (auth among them, with no circles between them) ← app.
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";
import layers from "./eslint/layers.js";

export default tseslint.config(
  {
    ignores: [
      "dist/",
      "node_modules/",
      "coverage/",
      // Of the native tree, only the scripts the shell injects into the page.
      "native/**/*",
      "!native/src/",
      "!native/src/shell/",
      "!native/src/shell/scripts/",
      "!native/src/shell/scripts/*.js",
    ],
  },
  js.configs.recommended,
  ...tseslint.configs.recommendedTypeChecked,
  {
    languageOptions: {
      parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname },
      globals: { ...globals.browser },
    },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      // Unused bindings: an underscore marks one kept on purpose (a skipped argument,
      // a property taken out of a rest object).
      "@typescript-eslint/no-unused-vars": [
        "error",
        {
          argsIgnorePattern: "^_",
          varsIgnorePattern: "^_",
          destructuredArrayIgnorePattern: "^_",
          ignoreRestSiblings: true,
        },
      ],
      // Handlers may start work whose promise nobody waits for (the router's navigate
      // answers one); promises in conditions and spreads stay errors.
      "@typescript-eslint/no-misused-promises": [
        "error",
        { checksVoidReturn: { attributes: false, properties: false } },
      ],
      // Props declared as methods are destructured throughout React code.
      "@typescript-eslint/unbound-method": "off",
      // The router's navigate and testing-library's act answer a promise nobody waits for.
      "@typescript-eslint/no-floating-promises": [
        "error",
        {
          ignoreVoid: true,
          allowForKnownSafeCalls: [
            { from: "package", name: "NavigateFunction", package: "react-router" },
            { from: "package", name: "act", package: "@testing-library/react" },
            { from: "package", name: "act", package: "react" },
          ],
        },
      ],
      // Template texts of numbers are the usual way to build labels and keys.
      "@typescript-eslint/restrict-template-expressions": ["error", { allowNumber: true }],
      // An async function without await is how an interface of promises is met.
      "@typescript-eslint/require-await": "off",
      // Rejections carry whatever the platform or a library throws.
      "@typescript-eslint/prefer-promise-reject-errors": "off",
    },
  },
  {
    files: ["src/**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      "no-restricted-imports": [
        "error",
        {
          paths: [{ name: "zod", message: "Import `z` from src/domain/zod.ts (it turns off zod's eval probe)." }],
        },
      ],
    },
  },
  {
    // Tests may put layers together (a data test rendering a kit widget); the
    // sources they check may not.
    files: ["src/**/*.{ts,tsx}"],
    ignores: ["src/**/*.test.{ts,tsx}"],
    plugins: { layers },
    rules: { "layers/import-direction": "error" },
  },
  {
    // The UI kit shows and collects; calling the API is the data layer's and the
    // families' business.
    files: ["src/ui/**/*.{ts,tsx}"],
    ignores: ["src/ui/**/*.test.{ts,tsx}"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          paths: [{ name: "zod", message: "Import `z` from src/domain/zod.ts (it turns off zod's eval probe)." }],
          patterns: [
            { regex: "/data/api$", message: "The UI kit does not call the API; take the operation as a prop." },
          ],
        },
      ],
    },
  },
  {
    files: ["src/domain/zod.ts"],
    rules: { "no-restricted-imports": "off" },
  },
  {
    // Tests poke at loosely typed answers and mocks on purpose.
    files: ["src/**/*.test.{ts,tsx}", "tests/**/*.mjs", "scripts/**/*.mjs", "eslint/**/*.js", "*.config.{js,ts}"],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
    rules: {
      "@typescript-eslint/no-unsafe-assignment": "off",
      "@typescript-eslint/no-unsafe-member-access": "off",
      "@typescript-eslint/no-unsafe-call": "off",
      "@typescript-eslint/no-unsafe-argument": "off",
      "@typescript-eslint/no-unsafe-return": "off",
      "@typescript-eslint/no-non-null-assertion": "off",
      "@typescript-eslint/unbound-method": "off",
      "@typescript-eslint/no-explicit-any": "off",
      "@typescript-eslint/no-unnecessary-type-assertion": "off",
      "@typescript-eslint/only-throw-error": "off",
      "@typescript-eslint/no-base-to-string": "off",
    },
  },
  {
    files: ["**/*.{js,mjs}"],
    ...tseslint.configs.disableTypeChecked,
  },
  {
    // The shell's page scripts: classic scripts run as the page starts, in the
    // application's main world or the bridge's own.
    files: ["native/src/shell/scripts/*.js"],
    languageOptions: { sourceType: "script", globals: { ...globals.browser } },
  },
);
