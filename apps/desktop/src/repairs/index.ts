// What other families may use of the repairs family.
export { afterVoid, repairListQuery, voidPayment } from "./api";
export { RepairRow } from "./RepairRow";
