// The shop's figures as the home summary and the analytics report show them,
// computed from the records held. Other families' stores are read defensively: a
// family that has not landed counts as zeros and empty lists. Voided records never
// count. Days, weeks (from Monday), months and hours are Istanbul's.
import * as repairStore from "./repairStore.mjs";
import { addDays, daysBetween, istanbulDay, mondayOf, monthStart, recordsOf, weekdayHour } from "./clock.mjs";

const listItemOfRepairs = typeof repairStore.repairListItem === "function" ? repairStore.repairListItem : null;

const num = (value) => (Number.isFinite(value) ? value : 0);
const dayOf = (instant) => {
  if (!instant) return null;
  const date = new Date(instant);
  return Number.isNaN(date.getTime()) ? null : istanbulDay(date);
};

export const emptySources = () => ({ device: 0, product: 0, repair: 0, income: 0, expense: 0 });
export const netOf = (s) => s.device + s.product + s.repair + s.income - s.expense;

/** A closed repair: the device has left the shop, repaired or not. */
export function isClosedRepair(repair) {
  return Boolean(repair.deliveredAt);
}

function partsCost(repair) {
  return recordsOf(repair.parts).reduce(
    (sum, p) => (p?.removedAt || p?.voidedAt ? sum : sum + num(p?.unitCost ?? p?.cost) * (num(p?.qty ?? p?.quantity) || 1)),
    0,
  );
}

/** The records of one shop within a branch scope. */
export function shopRecords(state, shop, branchIds) {
  const inScope = (r) => r && r.shopId === shop.id && (!r.branchId || branchIds.has(r.branchId));
  return {
    deals: recordsOf(state.deals).filter((d) => inScope(d) && !d.voidedAt),
    repairs: recordsOf(state.repairs).filter((r) => inScope(r) && !r.voidedAt && !r.deleted),
    entries: recordsOf(state.moneyEntries).filter((e) => inScope(e) && !e.voidedAt),
    items: recordsOf(state.items).filter(inScope),
    products: recordsOf(state.products).filter((p) => p && p.shopId === shop.id && !p.archived),
  };
}

/** Profit by source for every day that has any: Map day -> sources. */
export function dailySources(records) {
  const days = new Map();
  const at = (day) => {
    let sources = days.get(day);
    if (!sources) days.set(day, (sources = emptySources()));
    return sources;
  };
  for (const deal of records.deals) {
    if (deal.kind !== "sale") continue;
    const day = dayOf(deal.createdAt);
    if (!day) continue;
    for (const line of recordsOf(deal.lines)) {
      const quantity = num(line.quantity) || 1;
      const profit = (num(line.price) - num(line.costSnapshot)) * quantity;
      if (line.itemId) at(day).device += profit;
      else if (line.productId) at(day).product += profit;
    }
  }
  for (const repair of records.repairs) {
    const day = repair.deliveredAt ? dayOf(repair.deliveredAt) : null;
    if (!day || repair.status === "cancelled") continue;
    at(day).repair += num(repair.finalPrice) - partsCost(repair);
  }
  for (const entry of records.entries) at(entry.occurredOn)[entry.kind] += num(entry.amount);
  return days;
}

/** Sums of the days from `from` to `to` (both included). */
export function sumDays(days, from, to) {
  const total = emptySources();
  for (const [day, s] of days) {
    if (day < from || day > to) continue;
    for (const key of Object.keys(total)) total[key] += s[key];
  }
  return total;
}

export function stockFigures(records) {
  const stock = records.items.filter((i) => i.ownership === "stock");
  let productUnits = 0;
  let productStockCost = 0;
  let productStockWorth = 0;
  for (const p of records.products) {
    const levels = p.levels instanceof Map ? [...p.levels.values()] : Array.isArray(p.levels) ? p.levels.map((l) => l?.quantity ?? l) : typeof p.levels === "object" && p.levels ? Object.values(p.levels) : [p.stock ?? p.quantity ?? 0];
    const units = levels.reduce((sum, q) => sum + Math.max(0, num(q)), 0);
    productUnits += units;
    productStockCost += units * num(p.avgCost ?? p.cost);
    productStockWorth += units * num(p.price ?? p.listPrice);
  }
  return {
    stockCount: stock.length,
    stockCost: stock.reduce((sum, i) => sum + num(i.cost), 0),
    stockWorth: stock.reduce((sum, i) => sum + num(i.listPrice), 0),
    productUnits,
    productStockCost,
    productStockWorth,
  };
}

const promisedEnd = (repair) => repair.promisedUntil ?? repair.promisedAt ?? null;

export function isOverdue(repair, now) {
  const end = promisedEnd(repair);
  if (isClosedRepair(repair) || !end) return false;
  if (!repair.promisedAllDay) return Date.parse(end) < now.getTime();
  return istanbulDay(new Date(end)) < istanbulDay(now);
}

export function isDueToday(repair, now) {
  const end = promisedEnd(repair);
  return !isClosedRepair(repair) && Boolean(end) && dayOf(end) === istanbulDay(now) && !isOverdue(repair, now);
}

/** A repair as the lists show it: the repairs family's list entry when it is there. */
export function repairListEntry(state, repair) {
  if (listItemOfRepairs) return listItemOfRepairs(state, repair);
  const contact = state.contacts instanceof Map ? state.contacts.get(repair.contactId) : null;
  return {
    id: repair.id,
    ticketNo: repair.ticketNo ?? null,
    status: repair.status ?? "received",
    customerName: contact?.name ?? repair.customerName ?? "",
    customerPhone: contact?.phone ?? repair.customerPhone ?? null,
    deviceName: repair.deviceName ?? repair.device?.name ?? repair.customName ?? "",
    branchId: repair.branchId ?? null,
    promisedAt: repair.promisedAt ?? null,
    promisedUntil: repair.promisedUntil ?? null,
    promisedAllDay: Boolean(repair.promisedAllDay),
    createdAt: repair.createdAt ?? null,
    ...(repair.estimate !== undefined ? { estimate: repair.estimate } : {}),
  };
}

// --- the report's periods ---------------------------------------------------------

export const RANGES = ["7d", "30d", "12w", "12m"];

/** First and last day of a range ending today, and of the period before it. */
export function rangePeriod(range, today) {
  if (range === "12m") {
    const from = monthStart(today, -11);
    return { from, to: today, previousFrom: monthStart(today, -23), previousTo: addDays(from, -1) };
  }
  const length = range === "7d" ? 7 : range === "30d" ? 30 : null;
  if (length) {
    const from = addDays(today, -(length - 1));
    return { from, to: today, previousFrom: addDays(from, -length), previousTo: addDays(from, -1) };
  }
  const from = addDays(mondayOf(today), -77); // twelve weeks, the current one last
  return { from, to: today, previousFrom: addDays(from, -84), previousTo: addDays(from, -1) };
}

/** Bucket starts of a range: days, Mondays or first days of months. */
export function bucketStarts(range, from, to, unit = range === "12m" ? "month" : range === "12w" ? "week" : "day") {
  const starts = [];
  if (unit === "month") for (let m = from; m <= to; m = monthStart(m, 1)) starts.push(m);
  else for (let d = from; d <= to; d = addDays(d, unit === "week" ? 7 : 1)) starts.push(d);
  return starts;
}

function bucketed(days, starts, to) {
  return starts.map((start, i) => {
    const end = i + 1 < starts.length ? addDays(starts[i + 1], -1) : to;
    const s = sumDays(days, start, end);
    return { start, ...s, net: netOf(s) };
  });
}

export const AGE_BUCKETS = ["0-30", "30-60", "60-90", "90+"];
export const ageBucket = (days) => (days < 30 ? "0-30" : days < 60 ? "30-60" : days < 90 ? "60-90" : "90+");

/** Contacts who owe the shop, with how long their debt has waited. */
export function receivables(state, shop, today) {
  const owing = [];
  for (const contact of recordsOf(state.contacts)) {
    if (contact.shopId !== shop.id || contact.deleted) continue;
    const balance = state.balances instanceof Map ? num(state.balances.get(contact.id)) : 0;
    if (balance <= 0) continue;
    // The debt waits since the line that last took the balance above zero.
    const lines = recordsOf(state.ledger instanceof Map ? state.ledger.get(contact.id) : null)
      .slice()
      .sort((a, b) => String(a.createdAt).localeCompare(String(b.createdAt)));
    let running = 0;
    let since = null;
    for (const line of lines) {
      const before = running;
      running += num(line.amount);
      if (before <= 0 && running > 0) since = dayOf(line.createdAt);
    }
    const days = since ? Math.max(0, daysBetween(since, today)) : 0;
    owing.push({ contactId: contact.id, name: contact.name ?? "", days, balance });
  }
  const buckets = AGE_BUCKETS.map((bucket) => ({ bucket, amount: 0 }));
  for (const o of owing) buckets[AGE_BUCKETS.indexOf(ageBucket(o.days))].amount += o.balance;
  return {
    total: owing.reduce((sum, o) => sum + o.balance, 0),
    buckets,
    top: owing.sort((a, b) => b.balance - a.balance).slice(0, 5),
  };
}

function repairFigures(records, from, to) {
  const inPeriod = (day) => day && day >= from && day <= to;
  const received = records.repairs.filter((r) => inPeriod(dayOf(r.createdAt)));
  const delivered = records.repairs.filter((r) => r.deliveredAt && inPeriod(dayOf(r.deliveredAt)));
  const durations = delivered.map((r) => Math.max(0, (Date.parse(r.deliveredAt) - Date.parse(r.createdAt)) / 86_400_000));
  const promised = delivered.filter((r) => promisedEnd(r));
  const kept = promised.filter((r) => {
    const end = promisedEnd(r);
    return r.promisedAllDay ? dayOf(r.deliveredAt) <= dayOf(end) : Date.parse(r.deliveredAt) <= Date.parse(end);
  });
  const faultCounts = new Map();
  for (const r of received) for (const code of recordsOf(r.faults)) faultCounts.set(code, (faultCounts.get(code) ?? 0) + 1);
  return {
    received: received.length,
    delivered: delivered.length,
    avgDays: durations.length ? Math.round((durations.reduce((a, b) => a + b, 0) / durations.length) * 10) / 10 : null,
    onTime: { kept: kept.length, promised: promised.length },
    faults: [...faultCounts].sort((a, b) => b[1] - a[1] || String(a[0]).localeCompare(String(b[0]))).map(([code, count]) => ({ code, count })),
  };
}

function tradeFigures(records, from, to) {
  const items = new Map(records.items.map((i) => [i.id, i]));
  const inPeriod = (d) => {
    const day = dayOf(d.createdAt);
    return day && day >= from && day <= to;
  };
  const units = (deal) => recordsOf(deal.lines).reduce((sum, l) => sum + (num(l.quantity) || 1), 0);
  const sales = records.deals.filter((d) => d.kind === "sale" && inPeriod(d));
  const purchases = records.deals.filter((d) => d.kind === "purchase" && inPeriod(d));
  const waits = [];
  const models = new Map();
  for (const sale of sales) {
    for (const line of recordsOf(sale.lines)) {
      if (!line.itemId) continue;
      const item = items.get(line.itemId);
      if (item?.createdAt) waits.push(Math.max(0, (Date.parse(sale.createdAt) - Date.parse(item.createdAt)) / 86_400_000));
      const name = String(line.label ?? "").split(" · ")[0] || "—";
      const model = models.get(name) ?? { name, count: 0, profit: 0 };
      model.count += 1;
      model.profit += num(line.price) - num(line.costSnapshot);
      models.set(name, model);
    }
  }
  return {
    sold: { revenue: sales.reduce((sum, d) => sum + num(d.total), 0), count: sales.reduce((sum, d) => sum + units(d), 0) },
    bought: { amount: purchases.reduce((sum, d) => sum + num(d.total), 0), count: purchases.reduce((sum, d) => sum + units(d), 0) },
    avgDaysToSell: waits.length ? Math.round(waits.reduce((a, b) => a + b, 0) / waits.length) : null,
    topModels: [...models.values()].sort((a, b) => b.count - a.count || b.profit - a.profit).slice(0, 5),
  };
}

function heatmap(records, from, to) {
  const grid = Array.from({ length: 7 }, () => Array(24).fill(0));
  for (const record of [...records.deals, ...records.repairs]) {
    const day = dayOf(record.createdAt);
    if (!day || day < from || day > to) continue;
    const { weekday, hour } = weekdayHour(new Date(record.createdAt));
    if (weekday >= 0) grid[weekday][hour] += 1;
  }
  return grid;
}

function stockAge(records, today) {
  const buckets = AGE_BUCKETS.map((bucket) => ({ bucket, count: 0, cost: 0 }));
  for (const item of records.items) {
    if (item.ownership !== "stock") continue;
    const since = dayOf(item.createdAt) ?? today;
    const b = buckets[AGE_BUCKETS.indexOf(ageBucket(Math.max(0, daysBetween(since, today))))];
    b.count += 1;
    b.cost += num(item.cost);
  }
  return buckets;
}

/** The whole analytics report of one range. */
export function analyticsReport(state, shop, scope, range, today) {
  const records = shopRecords(state, shop, scope.ids);
  const days = dailySources(records);
  const { from, to, previousFrom, previousTo } = rangePeriod(range, today);
  const total = sumDays(days, from, to);
  const lineStarts = bucketStarts(range, from, to, range === "12m" ? "month" : "day");
  const report = {
    range,
    total: { ...total, net: netOf(total) },
    previousNet: netOf(sumDays(days, previousFrom, previousTo)),
    line: bucketed(days, lineStarts, to).map(({ start, net }) => ({ start, net })),
    buckets: bucketed(days, bucketStarts(range, from, to), to),
    repairs: repairFigures(records, from, to),
    trade: tradeFigures(records, from, to),
    receivables: receivables(state, shop, today),
    heatmap: heatmap(records, from, to),
    stockAge: stockAge(records, today),
  };
  if (scope.visible.length > 1 && !scope.chosen) {
    report.branches = scope.visible.map((branch) => {
      const own = dailySources(shopRecords(state, shop, new Set([branch.id])));
      return { id: branch.id, name: branch.name, net: netOf(sumDays(own, from, to)) };
    });
  }
  return report;
}
