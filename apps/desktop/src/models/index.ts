// What other families may use of the model catalogue and device pickers.
export { modelCategoriesQuery } from "./api";
export {
  deviceChoiceCategory,
  deviceChoiceLabel,
  emptyDeviceChoice,
  toItemInput,
  type DeviceChoice,
  type ItemInput,
} from "./deviceChoice";
export { DevicePicker } from "./DevicePicker";
