// Counted products and their quantities per branch: the one road through which a
// product's quantity changes (opening stock, purchases, sales, adjustments, voids).
//
// Stores (created by the products seed; every function here creates them when missing):
//   state.products           Map id -> Product
//       {id, shopId, name, description, category, barcode, listPrice, minPrice,
//        avgCost, lastCost, archivedAt, createdAt, levels: {branchId: qty}, soldUnits}
//   state.productMovements   Map productId -> Movement[]   oldest first
//       {id, shopId, productId, branchId, qty, kind, reason, note, by, createdAt, saleId, purchaseId}
//
// A product has a level in a branch once any quantity moved there (it may be 0).
//
// API:
//   addProduct(state, shopId, fields)      stores a product without stock and answers it
//   findProduct(state, shopId, id)         the shop's product or undefined
//   findProductByBarcode(state, shopId, code)
//   levelOf(product, branchId)             quantity in the branch (0 without a level)
//   totalUnits(product, branchIds?)        sum of the levels (of the given branches)
//   isBelowMin(product, price)             the unit price is under the product's minimum
//   applyStockChanges(state, changes)      checks every change, then applies all of them, or
//       throws 409 insufficient_stock {productId, available} and applies none. A change:
//       {shopId, productId, branchId, qty (signed, not 0), kind, reason?, note?, by?,
//        saleId?, purchaseId?, unitCost?, createdAt?}
//       kind: "sale" | "purchase" | "adjustment" | "void" | "opening" (stored as kind
//       "adjustment" with reason "opening"). `unitCost` on an incoming purchase or opening
//       weighs into avgCost and becomes lastCost; on an outgoing void of a purchase it takes
//       its share back out of avgCost. A sale counts its units for the "popular" order, a
//       void of a sale takes them back. Answers the stored movements.
//   applyStockDelta(state, change)         applyStockChanges with one change; answers its movement
//   stockShortfall(state, changes)         the insufficient_stock error the changes would raise, or null
//   dealStockReversal(deal)                the changes that take back a deal's product lines
//                                          (for a void: kind "void" with the deal's id)
import { randomUUID } from "node:crypto";
import { apiError } from "./http.mjs";

export const MOVEMENT_KINDS = ["sale", "purchase", "adjustment", "void"];
export const ADJUSTMENT_REASONS = ["count", "damaged", "lost", "other"];

export function productStores(state) {
  if (!(state.products instanceof Map)) state.products = new Map();
  if (!(state.productMovements instanceof Map)) state.productMovements = new Map();
  return state;
}

const newId = (state) => state.makeId?.() ?? randomUUID();

export function addProduct(state, shopId, fields) {
  productStores(state);
  const product = {
    id: fields.id ?? newId(state),
    shopId,
    name: fields.name,
    description: fields.description ?? null,
    category: fields.category ?? null,
    barcode: fields.barcode ?? null,
    listPrice: fields.listPrice ?? 0,
    minPrice: fields.minPrice ?? null,
    avgCost: fields.avgCost ?? 0,
    lastCost: fields.lastCost ?? null,
    archivedAt: fields.archivedAt ?? null,
    createdAt: fields.createdAt ?? new Date().toISOString(),
    levels: {},
    soldUnits: 0,
  };
  state.products.set(product.id, product);
  return product;
}

export function findProduct(state, shopId, id) {
  const product = typeof id === "string" ? state.products?.get(id.toLowerCase()) : undefined;
  return product && product.shopId === shopId ? product : undefined;
}

export function findProductByBarcode(state, shopId, code) {
  for (const product of state.products?.values() ?? []) {
    if (product.shopId === shopId && product.barcode !== null && product.barcode === code) return product;
  }
  return undefined;
}

export const levelOf = (product, branchId) => product.levels[branchId] ?? 0;

export function totalUnits(product, branchIds) {
  let sum = 0;
  for (const [branchId, qty] of Object.entries(product.levels)) {
    if (!branchIds || branchIds.has(branchId)) sum += qty;
  }
  return sum;
}

export const isBelowMin = (product, price) => product.minPrice !== null && price < product.minPrice;

/** The quantity each (product, branch) would reach, checked before anything is written. */
function plannedLevels(state, changes) {
  const planned = new Map();
  for (const change of changes) {
    const product = findProduct(state, change.shopId, change.productId);
    if (!product) throw new Error(`productStock: no product ${change.productId}`);
    if (!Number.isInteger(change.qty) || change.qty === 0) throw new Error("productStock: qty must be a non-zero integer");
    const slot = `${product.id}|${change.branchId}`;
    const before = planned.has(slot) ? planned.get(slot).after : levelOf(product, change.branchId);
    planned.set(slot, { product, branchId: change.branchId, after: before + change.qty, before });
  }
  return planned;
}

export function stockShortfall(state, changes) {
  productStores(state);
  for (const plan of plannedLevels(state, changes).values()) {
    if (plan.after < 0) {
      return apiError(409, "insufficient_stock", { productId: plan.product.id, available: levelOf(plan.product, plan.branchId) });
    }
  }
  return null;
}

function weighCost(product, change, onHandBefore) {
  if (change.unitCost === undefined || change.unitCost === null) return;
  const onHand = Math.max(0, onHandBefore);
  if (change.qty > 0 && (change.kind === "purchase" || change.kind === "opening")) {
    product.avgCost = Math.round((product.avgCost * onHand + change.unitCost * change.qty) / (onHand + change.qty));
    product.lastCost = change.unitCost;
  } else if (change.qty < 0 && change.kind === "void") {
    const left = onHand + change.qty;
    if (left > 0) product.avgCost = Math.max(0, Math.round((product.avgCost * onHand + change.unitCost * change.qty) / left));
  }
}

export function applyStockChanges(state, changes) {
  const refusal = stockShortfall(state, changes);
  if (refusal) throw refusal;
  const movements = [];
  for (const change of changes) {
    const product = findProduct(state, change.shopId, change.productId);
    weighCost(product, change, totalUnits(product));
    product.levels[change.branchId] = levelOf(product, change.branchId) + change.qty;
    if (change.kind === "sale") product.soldUnits -= change.qty;
    if (change.kind === "void" && change.saleId) product.soldUnits = Math.max(0, product.soldUnits - change.qty);
    const opening = change.kind === "opening";
    const movement = {
      id: change.id ?? newId(state),
      shopId: product.shopId,
      productId: product.id,
      branchId: change.branchId,
      qty: change.qty,
      kind: opening ? "adjustment" : change.kind,
      reason: opening ? "opening" : (change.reason ?? null),
      note: change.note ?? null,
      by: change.by ?? null,
      createdAt: change.createdAt ?? new Date().toISOString(),
      saleId: change.saleId ?? null,
      purchaseId: change.purchaseId ?? null,
    };
    const list = state.productMovements.get(product.id) ?? [];
    list.push(movement);
    state.productMovements.set(product.id, list);
    movements.push(movement);
  }
  return movements;
}

export const applyStockDelta = (state, change) => applyStockChanges(state, [change])[0];

export function dealStockReversal(deal) {
  const sale = deal.kind === "sale";
  return deal.lines
    .filter((line) => line.productId)
    .map((line) => ({
      shopId: deal.shopId,
      productId: line.productId,
      branchId: deal.branchId,
      qty: sale ? line.quantity : -line.quantity,
      kind: "void",
      ...(sale ? { saleId: deal.id } : { purchaseId: deal.id, unitCost: line.price }),
    }));
}

/** A product's movements, newest first. */
export function movementsOf(state, productId) {
  return [...(state.productMovements?.get(productId) ?? [])].reverse();
}
