// What other families may use of the repairs family.
export { afterVoid, repairListQuery, voidPayment } from "./api";
export { repairListItemSchema, type RepairListItem } from "./record";
export { RepairRow } from "./RepairRow";
