// Query keys. The first element names the resource, the second is the shop id; the
// switch of shop or branch and every invalidation work on the first element.

/** Kept when the user switches shop or branch. */
export const keptOnSwitch: readonly string[] = ["me", "shop"];

export const meKeys = {
  all: ["me"] as const,
};

export const shopKeys = {
  all: ["shop"] as const,
  detail: (shopId: string) => ["shop", shopId] as const,
};

/**
 * The key factory of a shop's resource, from general to specific, so that an
 * invalidation can name the level it means.
 */
export function resourceKeys<R extends string>(resource: R) {
  return {
    all: [resource] as const,
    shop: (shopId: string) => [resource, shopId] as const,
    list: (shopId: string, filters: object = {}) => [resource, shopId, "list", filters] as const,
    detail: (shopId: string, id: string) => [resource, shopId, id] as const,
  };
}

export const invitationKeys = resourceKeys("invitations");
export const teamKeys = resourceKeys("team");
export const moneyEntryKeys = resourceKeys("money-entries");
export const summaryKeys = resourceKeys("summary");
export const analyticsKeys = resourceKeys("analytics");
export const analyticsReportKeys = resourceKeys("analytics-report");
export const contactKeys = {
  ...resourceKeys("contact"),
  ledger: (shopId: string, contactId: string) => ["contact", shopId, contactId, "ledger"] as const,
};
export const contactListKeys = {
  ...resourceKeys("contacts"),
  pages: (shopId: string, q: string, sort?: string) => ["contacts", shopId, q, "pages", sort ?? null] as const,
};
/** This computer's print queues and a printer's status: per computer, not per shop. */
export const printerKeys = { all: ["printers"] as const };
export const printerStatusKeys = {
  all: ["printer-status"] as const,
  target: (target: object) => ["printer-status", target] as const,
};

// Device models and serialised devices.
export const modelKeys = {
  all: ["models"] as const,
  search: (shopId: string, text: string, category: string | null) =>
    ["models", shopId, text, category ?? "all"] as const,
};
export const shopModelKeys = {
  all: ["shop-models"] as const,
  list: (shopId: string, text: string) => ["shop-models", shopId, text] as const,
};
export const modelCategoryKeys = {
  all: ["model-categories"] as const,
  shop: (shopId: string) => ["model-categories", shopId] as const,
};
export const stockKeys = {
  all: ["stock"] as const,
  list: (shopId: string, text: string, category: string | null, filter: string, branch: string | null, order: string) =>
    ["stock", shopId, text, category, filter, branch, order] as const,
};
export const itemKeys = {
  all: ["item"] as const,
  detail: (shopId: string, itemId: string) => ["item", shopId, itemId] as const,
};
export const repairKeys = {
  all: ["repair"] as const,
  detail: (shopId: string, repairId: string) => ["repair", shopId, repairId] as const,
};
export const repairListKeys = {
  all: ["repairs"] as const,
  list: (shopId: string, filter: object) => ["repairs", shopId, filter] as const,
};
export const printCounterKeys = resourceKeys("print-counters");
// Counted products: the paged list, one product, one product's movements.
export const productListKeys = {
  all: ["products"] as const,
  list: (
    shopId: string,
    params: {
      q: string;
      category: string | null;
      archived: boolean;
      sort: string | null;
      inStock: boolean;
      branchId: string | null;
    },
  ) =>
    [
      "products",
      shopId,
      params.q,
      {
        category: params.category,
        archived: params.archived,
        sort: params.sort,
        inStock: params.inStock,
        branchId: params.branchId,
      },
    ] as const,
};
export const productKeys = {
  all: ["product"] as const,
  detail: (shopId: string, productId: string) => ["product", shopId, productId] as const,
};
export const movementKeys = {
  all: ["movements"] as const,
  detail: (shopId: string, productId: string) => ["movements", shopId, productId] as const,
};
// Sales and purchases: the list by kind, search and order; one deal by kind and id.
export const dealKeys = {
  all: ["deal"] as const,
  list: (shopId: string, kind: string, q: string, sort: string) => ["deal", shopId, "list", kind, q, sort] as const,
  detail: (shopId: string, kind: string, id: string) => ["deal", shopId, kind, id] as const,
};
