// Sort and filter lists of the list screens (labels live with their screens).
export const CONTACT_SORTS = ["nameAsc", "nameDesc", "owes", "owed"] as const;
export type ContactSort = (typeof CONTACT_SORTS)[number];
export const CONTACT_BALANCE_FILTERS = ["owes", "owed"] as const;
export type ContactBalanceFilter = (typeof CONTACT_BALANCE_FILTERS)[number];

export const PRODUCT_SORTS = ["nameAsc", "nameDesc", "lowStock", "priceDesc", "priceAsc", "popular"] as const;
export type ProductSort = (typeof PRODUCT_SORTS)[number];

export const DEAL_KINDS = ["sale", "purchase"] as const;
export type DealKind = (typeof DEAL_KINDS)[number];
export const DEAL_SORTS = ["newest", "oldest", "amountDesc"] as const;
export type DealSort = (typeof DEAL_SORTS)[number];

export const DEVICE_STOCK_FILTERS = ["stock", "faulty", "sim", "sold", "all"] as const;
export type DeviceStockFilter = (typeof DEVICE_STOCK_FILTERS)[number];
export const DEVICE_STOCK_SORTS = ["newest", "oldest", "priceDesc", "priceAsc"] as const;
export type DeviceStockSort = (typeof DEVICE_STOCK_SORTS)[number];

export const MONEY_ENTRY_SORTS = ["newest", "oldest", "amountDesc"] as const;
export type MoneyEntrySort = (typeof MONEY_ENTRY_SORTS)[number];

export const ANALYTICS_RANGES = ["7d", "30d", "12w", "12m"] as const;
export type AnalyticsRange = (typeof ANALYTICS_RANGES)[number];
export const DEFAULT_ANALYTICS_RANGE: AnalyticsRange = "30d";

export const STOCK_ADJUSTMENT_MODES = ["count", "delta"] as const;
export type StockAdjustmentMode = (typeof STOCK_ADJUSTMENT_MODES)[number];

export const DELIVERY_OUTCOMES = ["repaired", "unrepaired"] as const;
export type DeliveryOutcome = (typeof DELIVERY_OUTCOMES)[number];

export const SELLER_KINDS = ["person", "supplier"] as const;
export type SellerKind = (typeof SELLER_KINDS)[number];

export const IDENTIFIER_KINDS = ["imei", "serial"] as const;
export type IdentifierKind = (typeof IDENTIFIER_KINDS)[number];

export const INVITATION_ROLES = ["manager", "staff"] as const;
export type InvitationRole = (typeof INVITATION_ROLES)[number];

export const ITEM_OWNERSHIPS = ["stock", "sold", "customer"] as const;
export type ItemOwnership = (typeof ITEM_OWNERSHIPS)[number];
