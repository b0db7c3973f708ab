// What other families may use of the model catalogue and device pickers.
export { modelCategoriesQuery } from "./api";
export { deviceChoiceCategory, deviceChoiceLabel, toItemInput, type DeviceChoice, type ItemInput } from "./deviceChoice";
