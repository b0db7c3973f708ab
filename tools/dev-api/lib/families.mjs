// The screen families' records: each family's route file exports its routes and,
// when it keeps records, a seed. Seeds run in this order after the core seed, so a
// family may read the records of the families listed before it.
import { contactsRoutes, seedContacts } from "../routes/contacts.mjs";
import { dealsRoutes } from "../routes/deals.mjs";
import { devicePurchaseRoutes } from "../routes/devicePurchases.mjs";
import { exportRoutes } from "../routes/export.mjs";
import { moneyRoutes, seedMoney } from "../routes/money.mjs";
import { productPurchaseRoutes, seedProductPurchases } from "../routes/productPurchases.mjs";
import { productsRoutes, seedProducts } from "../routes/products.mjs";
import { summaryRoutes } from "../routes/summary.mjs";
import { modelsRoutes, seedModels } from "../routes/models.mjs";
import { seedPrintFixtures } from "../routes/printFixtures.mjs";
import { closePrintStationSockets, printStationRoutes, printStationTestRoutes, printStationUpgrade, seedPrintStation } from "../routes/printStation.mjs";
import { registryRoutes, seedRegistry } from "../routes/registry.mjs";
import { repairsRoutes, seedRepairs } from "../routes/repairs.mjs";
import { seedStock, stockRoutes } from "../routes/stock.mjs";

export const familySeeds = [seedContacts, seedModels, seedStock, seedProducts, seedProductPurchases, seedRegistry, seedRepairs, seedPrintFixtures, seedMoney, seedPrintStation];

export const familyRoutes = [
  contactsRoutes,
  modelsRoutes,
  stockRoutes,
  productsRoutes,
  productPurchaseRoutes,
  dealsRoutes,
  registryRoutes,
  repairsRoutes,
  moneyRoutes,
  devicePurchaseRoutes,
  exportRoutes,
  summaryRoutes,
  printStationRoutes,
];

/** Families' own test routes, under /__test/. */
export const familyTestRoutes = [printStationTestRoutes];

/** WebSocket upgrades: each maker answers (req, socket, head) => true when the request was its own. */
export const familyUpgrades = [printStationUpgrade];

/** Run before a reset and when the server stops: close what outlives a request (sockets). */
export const familyClosers = [closePrintStationSockets];
