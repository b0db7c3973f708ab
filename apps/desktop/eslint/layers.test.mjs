// The layer rule on a table of imports: file → import → allowed or the message.
import { RuleTester } from "eslint";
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
      { ...at("auth/PasswordResetScreen.tsx", 'import { useRecovery } from "../app/recovery";'), errors: [upward] },
      { ...at("repairs/RepairsPage.tsx", 'import { contactQuery } from "../contacts/api";'), errors: [internals] },
      { ...at("repairs/RepairsPage.tsx", 'const picker = import("../contacts/CustomerPicker");'), errors: [internals] },
      { ...at("stock/a/b.ts", 'export * from "../../models/deviceChoice";'), errors: [internals] },
    ],
  },
);
