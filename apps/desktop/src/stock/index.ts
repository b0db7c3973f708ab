// What other families may use of the stock family.
export { itemQuery } from "./api";
export { fetchStockPage, stockQuery, type Item, type StockParams } from "./api";
export {
  adjustStock,
  archiveProduct,
  createProduct,
  fetchProduct,
  fetchProductPage,
  findProductByBarcode,
  movementsQuery,
  productListQuery,
  productQuery,
  productsQuery,
  unarchiveProduct,
  updateProduct,
  type OpeningEntry,
  type Product,
  type ProductCreateBody,
  type ProductDetail,
  type ProductFields,
  type ProductListParams,
  type ProductPage,
  type ProductRow,
  type StockAdjustBody,
  type StockLevel,
  type StockMovement,
} from "./products/api";
export { ProductForm, type ProductFormProps } from "./products/ProductForm";
