// The layer rule on a table of imports: file → import → allowed or the message.
import { RuleTester } from "eslint";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { describe, it } from "node:test";
import layers from "./layers.js";

RuleTester.describe = describe;
RuleTester.it = it;
RuleTester.itOnly = it.only;

const src = "/work/app/src";
const at = (file, code) => ({ filename: `${src}/${file}`, code });
const upward = { messageId: "upward" };
const internals = { messageId: "familyInternals" };

new RuleTester({ languageOptions: { ecmaVersion: 2022, sourceType: "module" } }).run(
  "import-direction",
  layers.rules["import-direction"],
  {
    valid: [
      at("data/api.ts", 'import { money } from "../domain/money";'),
      at("ui/Dialog.tsx", 'import { errorMessage } from "../data/errors";'),
      at("contacts/ContactsPage.tsx", 'import { Dialog } from "../ui/Dialog";'),
      at("contacts/ContactsPage.tsx", 'import { contactQuery } from "./api";'),
      at("repairs/RepairsPage.tsx", 'import { contactQuery } from "../contacts";'),
      at("repairs/RepairsPage.tsx", 'import { CustomerPicker } from "../records/contacts/CustomerPicker";'),
      at("records/contacts/CustomerPicker.tsx", 'import { Dialog } from "../../ui/Dialog";'),
      at("repairs/RepairsPage.tsx", 'import { contactQuery } from "../contacts/index";'),
      at("app/screens.tsx", 'const page = import("../contacts/ContactsPage");'),
      at("main.tsx", 'import { mountApp } from "./app/App";'),
      at("data/api.ts", 'import { startDevApi } from "../../../tools/dev-api/server.mjs";'),
      at("data/api.ts", 'import { z } from "zod";'),
    ],
    invalid: [
      { ...at("domain/money.ts", 'import { apiClient } from "../data/api";'), errors: [upward] },
      { ...at("data/branchChoice.ts", 'import { ChoiceGroup } from "../ui/FormKit";'), errors: [upward] },
      { ...at("ui/Dialog.tsx", 'export { ContactsPage } from "../contacts/ContactsPage";'), errors: [upward] },
      { ...at("records/deals/VoidDealDialog.tsx", 'import { itemQuery } from "../../stock";'), errors: [upward] },
      { ...at("ui/Dialog.tsx", 'import { voidPayment } from "../records/payments";'), errors: [upward] },
      { ...at("auth/PasswordResetScreen.tsx", 'import { useRecovery } from "../app/recovery";'), errors: [upward] },
      { ...at("repairs/RepairsPage.tsx", 'import { contactQuery } from "../contacts/api";'), errors: [internals] },
      { ...at("repairs/RepairsPage.tsx", 'const picker = import("../contacts/CustomerPicker");'), errors: [internals] },
      { ...at("stock/a/b.ts", 'export * from "../../models/deviceChoice";'), errors: [internals] },
    ],
  },
);

// A circle between families is read from the files on disk: a small tree where
// printing imports repairs and repairs imports contacts.
const tree = mkdtempSync(join(tmpdir(), "layers-")) + "/src";
const files = {
  "printing/index.ts": 'export { labelOf } from "./labels";',
  "printing/labels.ts": 'import { repairQuery } from "../repairs";\nexport const labelOf = repairQuery;',
  "repairs/index.ts": 'export { repairQuery } from "./api";',
  "repairs/api.ts": 'import { contactQuery } from "../contacts";\nexport const repairQuery = contactQuery;',
  "contacts/index.ts": "export const contactQuery = 1;",
  "stock/index.ts": "export const itemQuery = 1;",
  // Inside a folder: the verdict reads a type of the queue's, which calls the verdict.
  "registry/verdict.ts":
    'import type { View } from "./queue";\nimport { parse } from "./lookup";\nexport const worse = parse;',
  "registry/queue.ts": 'import { worse } from "./verdict";\nexport const run = worse;',
  "registry/lookup.ts": "export const parse = 1;",
};
for (const [file, code] of Object.entries(files)) {
  mkdirSync(dirname(join(tree, file)), { recursive: true });
  writeFileSync(join(tree, file), code);
}
const inTree = (file, code) => ({ filename: `${tree}/${file}`, code });
const circle = { messageId: "circle" };
const fileCircle = { messageId: "fileCircle" };

new RuleTester({ languageOptions: { ecmaVersion: 2022, sourceType: "module" } }).run(
  "import-direction (circles)",
  layers.rules["import-direction"],
  {
    valid: [
      inTree("contacts/ContactsPage.tsx", 'import { itemQuery } from "../stock";'),
      inTree("printing/PrintMenu.tsx", 'import { contactQuery } from "../contacts";'),
      inTree("registry/RegistryCheck.tsx", 'import { run } from "./queue";'),
      inTree("registry/queue.ts", 'import { parse } from "./lookup";'),
    ],
    invalid: [
      // Back along one edge, and back through a third family.
      { ...inTree("repairs/RepairDetail.tsx", 'import { labelOf } from "../printing";'), errors: [circle] },
      { ...inTree("contacts/ContactDetail.tsx", 'const labels = import("../printing");'), errors: [circle] },
      // A file circle inside a folder, also where the file on disk imports only a type back.
      { ...inTree("registry/queue.ts", 'import { worse } from "./verdict";'), errors: [fileCircle] },
      { ...inTree("registry/verdict.ts", 'import { View } from "./queue";'), errors: [fileCircle] },
    ],
  },
);
