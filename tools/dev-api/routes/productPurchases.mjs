// Buying counted products into one branch's stock: several products, each with a
// quantity and a unit cost, an optional seller, and the payments; what stays unpaid
// goes on the seller's account. The purchase is kept in the same deal store as the
// device purchases; the quantities move through lib/productStock.mjs.
import { requireShop } from "../lib/access.mjs";
import { apiError } from "../lib/http.mjs";
import { PAYMENT_METHODS, postLine, recordPayment } from "../lib/ledger.mjs";
import { applyStockChanges, findProduct } from "../lib/productStock.mjs";
import { seededId } from "../lib/days.mjs";
import { seedIds } from "../lib/seedIds.mjs";
import { liveContact } from "./contacts.mjs";
import { productSeed, stockBranch } from "./products.mjs";
import { addPurchase } from "./stock.mjs";

const MAX_KURUS = 10_000_000_000;
const MAX_QTY = 100_000;

const invalid = (field, message) => apiError(400, "validation_failed", message ? { field, message } : { field });
const isKurus = (value, min) => Number.isInteger(value) && value >= min && value <= MAX_KURUS;

function checkLines(state, shopId, value) {
  if (!Array.isArray(value) || value.length < 1 || value.length > 100) throw invalid("lines");
  const seen = new Set();
  return value.map((line) => {
    if (!line || typeof line !== "object") throw invalid("lines");
    if (!Number.isInteger(line.quantity) || line.quantity < 1 || line.quantity > MAX_QTY) throw invalid("lines");
    if (!isKurus(line.unitCost, 1)) throw invalid("lines");
    const product = findProduct(state, shopId, line.productId);
    if (!product) throw apiError(404, "not_found", { productId: line.productId ?? null });
    if (seen.has(product.id)) throw invalid("lines", "repeated product");
    seen.add(product.id);
    return { product, quantity: line.quantity, unitCost: line.unitCost };
  });
}

function checkPayments(value, total) {
  const payments = value ?? [];
  if (!Array.isArray(payments) || payments.length > 3) throw invalid("payments");
  for (const payment of payments) {
    if (!PAYMENT_METHODS.includes(payment?.method) || !isKurus(payment.amount, 1)) throw invalid("payments");
  }
  const paid = payments.reduce((sum, p) => sum + p.amount, 0);
  if (paid > total) throw invalid("payments", "payments above the total");
  return { payments: payments.map(({ method, amount }) => ({ method, amount })), paid };
}

/**
 * Records a checked product purchase: the deal, the stock coming in at its unit costs,
 * the unpaid rest on the seller's account and the payments. Answers the deal.
 */
function recordProductPurchase(state, shopId, { branchId, contact, lines, payments, by, id, createdAt }) {
  const total = lines.reduce((sum, l) => sum + l.quantity * l.unitCost, 0);
  const deal = addPurchase(state, shopId, {
    ...(id ? { id } : {}),
    ...(createdAt ? { createdAt } : {}),
    branchId,
    lines: lines.map((l) => ({ productId: l.product.id, label: l.product.name, quantity: l.quantity, price: l.unitCost })),
    contactId: contact?.id ?? null,
    sellerName: contact?.name ?? null,
    payments,
    createdBy: by,
  });
  applyStockChanges(
    state,
    lines.map((l) => ({
      shopId, productId: l.product.id, branchId, qty: l.quantity, kind: "purchase", unitCost: l.unitCost, purchaseId: deal.id, by, ...(createdAt ? { createdAt } : {}),
    })),
  );
  if (contact) postLine(state, { shopId, contactId: contact.id, source: "purchase", amount: -total, branchId, by, purchaseId: deal.id, ...(createdAt ? { createdAt } : {}) });
  for (const payment of payments) {
    recordPayment(state, {
      shopId, contactId: contact?.id, amount: payment.amount, method: payment.method, direction: "out", branchId, by, source: "purchase", purchaseId: deal.id,
      ...(createdAt ? { createdAt } : {}),
    });
  }
  return deal;
}

export function productPurchaseRoutes(router, state) {
  router.add("POST", "/v1/shops/:shopId/purchases/products", ({ params, user, body: given }) => {
    const body = given && typeof given === "object" ? given : {};
    const { shop, member } = requireShop(state, params, user);
    const branch = stockBranch(shop, member, body.branchId);
    const contact = body.contactId === undefined ? null : liveContact(state, shop.id, body.contactId);
    const lines = checkLines(state, shop.id, body.lines);
    const total = lines.reduce((sum, l) => sum + l.quantity * l.unitCost, 0);
    const { payments, paid } = checkPayments(body.payments, total);
    const archived = lines.find((l) => l.product.archivedAt);
    if (archived) throw apiError(409, "product_archived", { productId: archived.product.id });
    if (paid < total && !contact) throw apiError(422, "credit_needs_contact");
    const deal = recordProductPurchase(state, shop.id, { branchId: branch.id, contact, lines, payments, by: user.id });
    return { status: 201, body: { purchaseId: deal.id } };
  });
}

/** Fixed product purchases of the seed. */
export const productPurchaseSeed = {
  /** 6 of the two-branch product into Merkez at 9.500 TL, paid in cash, 30 days ago. */
  twoBranches: seededId("dea20000", 1),
};

/** Runs after the products seed, into the deal store the stock seed made. */
export function seedProductPurchases(state) {
  if (!(state.deals instanceof Map)) return;
  const product = findProduct(state, seedIds.teknoShop, productSeed.twoBranches);
  if (!product) return;
  recordProductPurchase(state, seedIds.teknoShop, {
    id: productPurchaseSeed.twoBranches,
    createdAt: new Date(Date.now() - 30 * 86_400_000).toISOString(),
    branchId: seedIds.teknoMerkez,
    contact: null,
    lines: [{ product, quantity: 6, unitCost: 9_500 }],
    payments: [{ method: "cash", amount: 57_000 }],
    by: "Ayşe Demir",
  });
}
