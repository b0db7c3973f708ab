// What other families may use of the stock family.
export { itemQuery, refreshAfterStockChange } from "./api";
