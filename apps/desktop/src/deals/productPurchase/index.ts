// The product purchase form, mounted by the deals screen.
export { ProductPurchaseForm } from "./ProductPurchaseForm";
export { ProductPicker, type PickerProduct } from "./ProductPicker";
