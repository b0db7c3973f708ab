// Recording a device purchase goes through the trade routes of the deals family.
import { createDevicePurchase as recordDevicePurchase, type DevicePurchaseAnswer } from "../../records/deals/api";
import type { PurchaseBody } from "./purchaseForm";

export type PurchaseAnswer = DevicePurchaseAnswer;

export interface DevicePurchaseRequest extends PurchaseBody {
  branchId: string;
  contactId?: string;
}

export const createDevicePurchase = (shopId: string, body: DevicePurchaseRequest, idempotencyKey: string) =>
  recordDevicePurchase(shopId, body, idempotencyKey);
