// One repair as other families read it (label printing, the print station).
import { z } from "../../domain/zod";
import { apiClient, readAnswer } from "../../data/api";
import { repairSchema, type Repair } from "./record";

export const repairAnswerSchema = z.object({ repair: repairSchema });

export async function getRepair(shopId: string, repairId: string): Promise<Repair> {
  const answer = await readAnswer(
    repairAnswerSchema,
    apiClient.v1.shops[":shopId"].repairs[":repairId"].$get({ param: { shopId, repairId } }),
  );
  return answer.repair;
}
