// What other families may use of label printing.
export { PrintMenu } from "./PrintMenu";
export { PrintSettingsDialog } from "./PrintSettingsDialog";
