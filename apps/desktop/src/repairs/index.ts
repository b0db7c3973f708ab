// What other families may use of the repairs family.
export { afterVoid, getRepair, repairListQuery, voidPayment } from "./api";
export {
  repairLabelData,
  repairListItemSchema,
  type Repair,
  type RepairLabelData,
  type RepairListItem,
} from "./record";
export { RepairRow } from "./RepairRow";
