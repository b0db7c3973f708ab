// What other families may use of the repairs family.
export { repairListQuery } from "./api";
export { RepairRow } from "./RepairRow";
