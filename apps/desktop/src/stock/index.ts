// What other families may use of the stock family.
export { refreshAfterStockChange } from "./api";
