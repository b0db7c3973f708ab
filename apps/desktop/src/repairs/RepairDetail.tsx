// The chosen ticket beside the list: its basic facts, with the way to its edit form.
import { useQuery } from "@tanstack/react-query";
import { Link } from "react-router-dom";
import { dateTime } from "../domain/dates";
import { formatPhone } from "../domain/phone";
import { repairStatusLabels } from "../domain/vocabulary";
import { useShop } from "../data/account";
import { errorMessage } from "../data/errors";
import { useReadyShop } from "../data/shop";
import { PrintMenu } from "../printing/PrintMenu";
import { Badge, Card, KeyValue } from "../ui/pieces";
import { ErrorScreen, LoadingScreen } from "../ui/screens";
import { repairQuery } from "./api";
import { faultLabel, STATUS_ROAD } from "./record";
import { detailTexts } from "./texts";

export function RepairDetail({ repairId }: { repairId: string }) {
  const { shopId, shopName, branches } = useReadyShop();
  const shop = useShop(shopId);
  const query = useQuery(repairQuery(shopId, repairId));
  if (query.isPending) return <LoadingScreen />;
  if (query.isError) return <ErrorScreen message={errorMessage(query.error)} retry={() => void query.refetch()} />;
  const repair = query.data;
  return (
    <section className="rp-detail" aria-label={`#${repair.ticketNo}`}>
      <header className="rp-detail-head">
        <div className="rp-detail-title">
          <h2 className="mono">#{repair.ticketNo}</h2>
          <Badge dot tone={STATUS_ROAD[repair.status].tone} label={repairStatusLabels[repair.status]} />
        </div>
        <div className="rp-detail-actions">
          <Link className="ui-button ui-button-second" to={`/repairs/${repair.id}/edit`}>
            {detailTexts.edit}
          </Link>
          <Link className="ui-button ui-button-ghost" to="/repairs" aria-label={detailTexts.close}>
            ✕
          </Link>
        </div>
      </header>
      <Card>
        <KeyValue k={detailTexts.customer} value={repair.contact.name} />
        {repair.contact.phone && <KeyValue k="" value={formatPhone(repair.contact.phone)} />}
        <KeyValue k={detailTexts.device} value={repair.device} />
        <KeyValue k={detailTexts.faults} value={repair.faults.map(faultLabel).join(", ")} />
        <KeyValue k={detailTexts.created} value={dateTime(repair.createdAt)} />
      </Card>
      <PrintMenu
        repair={repair}
        shopName={shopName}
        branchName={branches.find((b) => b.id === repair.branchId)?.name ?? ""}
        pickupDays={shop.data?.shop.pickupDays ?? 15}
      />
    </section>
  );
}
