export { ExportDialog } from "./ExportDialog";
export { exportData, exportFileName, type ExportProgress } from "./exportData";
