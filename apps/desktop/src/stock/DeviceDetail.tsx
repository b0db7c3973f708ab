// One serialised device: ownership, prices and expected profit, identifiers and
// SIM state, box contents, note and history, with its edit and sale.
import { useState } from "react";
import { useNavigate } from "react-router-dom";
import { errorMessage } from "../data/errors";
import { useReadyShop } from "../data/shop";
import { istanbulDay, longDate } from "../domain/dates";
import { formatMoney, optionalDifference } from "../domain/money";
import { accessoryLabel } from "../domain/vocabulary";
import { Button } from "../ui/FormKit";
import { SimIcon } from "../ui/icons";
import { Badge, Card, FactChip, InfoBlock, KeyValue } from "../ui/pieces";
import { ErrorScreen, LoadingScreen } from "../ui/screens";
import { useItem, type Item, type ItemIdentifier } from "./api";
import { DealHistory } from "./DealHistory";
import { DeviceFacts } from "./DeviceFacts";
import { identifierKeys, simChip, simStatusText } from "./deviceRules";
import { ItemEditDialog } from "./ItemEditDialog";
import { detailTexts, ownershipLabels } from "./texts";

const ownershipTone = { stock: "blue", sold: "green", customer: "gray" } as const;

/** One row per IMEI: its registration or Turkish-SIM window against today's Istanbul day. */
export function SimStatusRows({
  identifiers,
  today = istanbulDay(),
}: {
  identifiers: readonly ItemIdentifier[];
  today?: string;
}) {
  const keys = identifierKeys(identifiers);
  return (
    <>
      {identifiers.map((identifier, i) =>
        identifier.kind === "imei" ? (
          <KeyValue
            key={`sim${identifier.value}`}
            k={`${keys[i]}${detailTexts.simSuffix}`}
            value={simStatusText(identifier, today)}
          />
        ) : null,
      )}
    </>
  );
}

function PricesCard({ item, today }: { item: Item; today: string }) {
  const profit = item.ownership === "stock" ? optionalDifference(item.cost, item.listPrice) : null;
  return (
    <Card title={detailTexts.prices}>
      {item.cost !== null && <KeyValue k={detailTexts.cost} value={formatMoney(item.cost)} />}
      {item.listPrice !== null && <KeyValue k={detailTexts.listPrice} value={formatMoney(item.listPrice)} strong />}
      {item.minPrice !== null && <KeyValue k={detailTexts.minPrice} value={formatMoney(item.minPrice)} />}
      {profit !== null && (
        <KeyValue
          k={detailTexts.profit}
          value={<span className={profit >= 0 ? "st-profit" : "st-loss"}>{formatMoney(profit)}</span>}
        />
      )}
      {item.batteryHealth != null && <KeyValue k={detailTexts.battery} value={`%${item.batteryHealth}`} />}
      {item.warrantyEnd && (
        <KeyValue
          k={detailTexts.warrantyEnd}
          value={`${item.warrantyEnd < today ? detailTexts.ended : ""}${longDate(item.warrantyEnd)}`}
        />
      )}
    </Card>
  );
}

function IdentifiersCard({ item }: { item: Item }) {
  const keys = identifierKeys(item.identifiers);
  return (
    <Card title={detailTexts.identifiersCard}>
      {item.identifiers.map((identifier, i) => (
        <KeyValue
          key={`${identifier.kind}${identifier.value}`}
          k={keys[i]}
          value={<span className="mono">{identifier.value}</span>}
        />
      ))}
      {item.origin === "abroad" && <SimStatusRows identifiers={item.identifiers} />}
      {item.boxContents && item.boxContents.length > 0 && (
        <InfoBlock k={detailTexts.box}>
          <ul className="st-box">
            {item.boxContents.map((entry) => (
              <li key={entry}>{accessoryLabel(entry)}</li>
            ))}
          </ul>
        </InfoBlock>
      )}
      {item.note && <InfoBlock k={detailTexts.note}>{item.note}</InfoBlock>}
    </Card>
  );
}

export function DeviceDetail({ itemId }: { itemId: string }) {
  const shop = useReadyShop();
  const navigate = useNavigate();
  const query = useItem(shop.shopId, itemId);
  const [editing, setEditing] = useState(false);
  if (query.isPending) return <LoadingScreen />;
  if (query.isError) return <ErrorScreen message={errorMessage(query.error)} retry={() => void query.refetch()} />;
  const detail = query.data;
  const { item } = detail;
  const today = istanbulDay();
  const branchName = shop.branchCount > 1 ? (shop.branches.find((b) => b.id === item.branchId)?.name ?? null) : null;
  const chip = item.sim ? simChip(item.sim) : null;

  return (
    <article className="ui-pane st-pane" aria-label={item.device}>
      <header className="ui-pane-head">
        <div className="st-pane-title">
          <h2>{item.device}</h2>
          <div className="st-pane-facts">
            <Badge dot tone={ownershipTone[item.ownership]} label={ownershipLabels[item.ownership]} />
            {chip && <FactChip icon={<SimIcon />} title={detailTexts.simTitle} label={chip.label} tone={chip.tone} />}
            <DeviceFacts
              condition={item.condition}
              refurbished={item.refurbished}
              origin={item.origin}
              branchName={branchName}
            />
          </div>
        </div>
        <div className="ui-pane-actions">
          {item.ownership === "stock" && (
            <>
              <Button onClick={() => navigate(`/deals/sale/new?itemId=${encodeURIComponent(item.id)}`)}>
                {detailTexts.sell}
              </Button>
              <Button kind="second" onClick={() => setEditing(true)}>
                {detailTexts.edit}
              </Button>
            </>
          )}
          <Button kind="ghost" aria-label={detailTexts.close} onClick={() => navigate("/stock/devices")}>
            ✕
          </Button>
        </div>
      </header>
      <div className="st-cards">
        <PricesCard item={item} today={today} />
        <IdentifiersCard item={item} />
      </div>
      <h3 className="st-section">{detailTexts.history}</h3>
      <DealHistory shopId={shop.shopId} detail={detail} />
      {editing && <ItemEditDialog shopId={shop.shopId} item={item} onClose={() => setEditing(false)} />}
    </article>
  );
}
