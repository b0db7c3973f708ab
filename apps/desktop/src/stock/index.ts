// What other families may use of the stock family.
export { itemQuery, refreshAfterStockChange } from "./api";
export { fetchStockPage, stockQuery, type Item, type StockParams } from "./api";
