// What other families may use of label printing.
export { PrintSettingsDialog } from "./PrintSettingsDialog";
