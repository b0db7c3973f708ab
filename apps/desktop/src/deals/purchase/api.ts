// Recording a device purchase.
import { z } from "zod";
import { apiClient, readAnswer } from "../../data/api";
import { idempotencyHeader } from "../../data/idempotency";
import type { PurchaseBody } from "./purchaseForm";

const purchaseAnswer = z.object({ purchaseId: z.string(), itemId: z.string().nullable().optional() });
export type PurchaseAnswer = z.output<typeof purchaseAnswer>;

export interface DevicePurchaseRequest extends PurchaseBody {
  branchId: string;
  contactId?: string;
}

export const createDevicePurchase = (shopId: string, body: DevicePurchaseRequest, idempotencyKey: string) =>
  readAnswer(
    purchaseAnswer,
    apiClient.v1.shops[":shopId"].purchases.$post({ param: { shopId }, json: body }, { headers: idempotencyHeader(idempotencyKey) }),
  );
