// What other families may use of the deals family.
export { useVoidDeal, voidReason } from "./api";
