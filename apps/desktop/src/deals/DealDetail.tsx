// One sale or purchase: its party, totals and lines, and its void.
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { Link, useNavigate } from "react-router-dom";
import { errorMessage } from "../data/errors";
import { useReadyShop } from "../data/shop";
import { weekdayDateTime } from "../domain/dates";
import { formatMoney } from "../domain/money";
import type { DealKind } from "../domain/vocabulary";
import { Button } from "../ui/FormKit";
import { Badge, Card, KeyValue } from "../ui/pieces";
import { ErrorScreen, LoadingScreen } from "../ui/screens";
import { dealQuery, type DealAnswer, type DealLine } from "../records/deals/api";
import { dealDetailTexts as T } from "./texts";
import { voidDealTexts } from "../records/deals/texts";
import { VoidDealDialog } from "../records/deals/VoidDealDialog";

const lineLink = (line: DealLine) =>
  line.itemId ? `/stock/devices/${line.itemId}` : line.productId ? `/stock/products/${line.productId}` : null;

function LineRow({ line }: { line: DealLine }) {
  const to = lineLink(line);
  const body = (
    <>
      <span className="dl-line-head">
        <strong>{line.label}</strong>
        <strong>{formatMoney(line.price * line.quantity)}</strong>
      </span>
      <span className="dl-line-foot">
        <span className="muted">
          {line.quantity}
          {T.times}
          {formatMoney(line.price)}
        </span>
        {line.belowMin && <Badge tone="orange" label={T.belowMin} />}
      </span>
    </>
  );
  return to ? (
    <Link to={to} className="dl-line" data-line={line.id}>
      {body}
    </Link>
  ) : (
    <div className="dl-line" data-line={line.id}>
      {body}
    </div>
  );
}

function PartyCard({ kind, answer }: { kind: DealKind; answer: DealAnswer }) {
  const { deal } = answer;
  return (
    <Card>
      <KeyValue
        k={T.party[kind]}
        value={
          deal.contact ? (
            <Link to={`/contacts/${deal.contact.id}`}>{deal.contact.name}</Link>
          ) : (
            (deal.sellerName ?? T.noParty[kind])
          )
        }
      />
      <KeyValue k={T.branch} value={deal.branch} />
      <KeyValue k={T.createdBy} value={deal.createdBy} />
    </Card>
  );
}

function TotalsCard({ answer }: { answer: DealAnswer }) {
  const { total, paid } = answer.deal;
  return (
    <Card>
      <KeyValue k={T.total} value={formatMoney(total)} strong />
      <KeyValue k={T.paid} value={formatMoney(paid)} />
      {total > paid && <KeyValue k={T.rest} value={formatMoney(total - paid)} tone="payable" />}
    </Card>
  );
}

export function DealDetail({ kind, id }: { kind: DealKind; id: string }) {
  const { shopId } = useReadyShop();
  const navigate = useNavigate();
  const query = useQuery(dealQuery(shopId, kind, id));
  const [voiding, setVoiding] = useState(false);

  if (query.isPending) return <LoadingScreen />;
  if (query.isError && !query.data)
    return <ErrorScreen message={errorMessage(query.error)} retry={() => void query.refetch()} />;
  const answer = query.data;
  const { deal, lines } = answer;

  return (
    <div className="ui-pane" data-deal-detail={id}>
      <div className="ui-pane-head">
        <div>
          <h2 className="dl-pane-title">{T.heading[kind]}</h2>
          <div className="dl-pane-sub">
            <span className="muted">{weekdayDateTime(deal.createdAt)}</span>
            {deal.voidedAt && (
              <span className="dl-voided">
                <Badge dot tone="red" label={T.voided} />
                {deal.voidReason && <span className="muted"> · {deal.voidReason}</span>}
              </span>
            )}
          </div>
        </div>
        <div className="ui-pane-actions">
          {!deal.voidedAt && (
            <Button kind="danger" onClick={() => setVoiding(true)}>
              {voidDealTexts.voidAction[kind]}
            </Button>
          )}
          <Button kind="ghost" aria-label={T.close} title={T.close} onClick={() => navigate(`/deals/${kind}`)}>
            ✕
          </Button>
        </div>
      </div>
      <div className="dl-cards">
        <PartyCard kind={kind} answer={answer} />
        <TotalsCard answer={answer} />
      </div>
      <Card className="dl-lines">
        {lines.map((line) => (
          <LineRow key={line.id} line={line} />
        ))}
      </Card>
      {voiding && (
        <VoidDealDialog shopId={shopId} kind={kind} id={id} lines={lines} onClose={() => setVoiding(false)} />
      )}
    </div>
  );
}
