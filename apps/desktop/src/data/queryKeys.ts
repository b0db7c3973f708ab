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
export const repairKeys = { all: ["repair"] as const, detail: (shopId: string, repairId: string) => ["repair", shopId, repairId] as const };
export const repairListKeys = { all: ["repairs"] as const, list: (shopId: string, filter: object) => ["repairs", shopId, filter] as const };
