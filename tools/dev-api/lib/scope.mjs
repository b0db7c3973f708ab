// Which branches a request covers: the caller's visible branches, narrowed to the
// one in x-branch-id when it names one of them.
import { visibleBranches } from "./access.mjs";
import { apiError } from "./http.mjs";

export function branchScope(req, shop, member) {
  const visible = visibleBranches(shop, member);
  const header = req.headers["x-branch-id"];
  if (typeof header === "string" && header !== "") {
    const chosen = visible.find((b) => b.id === header.toLowerCase());
    if (!chosen) throw apiError(403, "forbidden", { reason: "branch_not_visible" });
    return { ids: new Set([chosen.id]), visible, chosen };
  }
  return { ids: new Set(visible.map((b) => b.id)), visible, chosen: null };
}

export function branchName(shop, branchId) {
  return shop.branches.find((b) => b.id === branchId)?.name ?? "";
}
