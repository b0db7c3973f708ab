// One contact: who they are, the account balance with payment and refund, and
// the tabs of their account, repairs, deals and known devices.
import { useInfiniteQuery, useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useNavigate } from "react-router-dom";
import { errorMessage } from "../data/errors";
import { useReadyShop, type ReadyShop } from "../data/shop";
import { shortDate } from "../domain/dates";
import { formatMoney } from "../domain/money";
import { formatPhone } from "../domain/phone";
import { deviceCategoryLabels, type PaymentDirection } from "../domain/vocabulary";
import { repairListQuery, RepairRow } from "../repairs";
import { CollectPaymentDialog } from "../ui/CollectPaymentDialog";
import { Button, cx } from "../ui/FormKit";
import type { PaymentNow } from "../ui/payment";
import { Badge, Card, InfoBlock } from "../ui/pieces";
import { ErrorScreen, LoadingScreen } from "../ui/screens";
import {
  afterAccountPayment,
  contactQuery,
  payOnAccount,
  type ContactAnswer,
  type DealSummary,
  type KnownDevice,
} from "../records/contacts/api";
import { AccountLedger } from "./AccountLedger";
import { NationalIdReveal } from "../records/contacts/NationalIdReveal";
import { balanceText, balanceTone, paymentBody, tillChoice } from "../records/contacts/rules";
import { detailTexts } from "../records/contacts/texts";

export function ContactDetail({ contactId }: { contactId: string }) {
  const shop = useReadyShop();
  const query = useQuery(contactQuery(shop.shopId, contactId));
  // A failed refresh keeps the contact shown (and an open payment dialog with its key).
  if (query.data) return <ContactView shop={shop} answer={query.data} />;
  if (query.isError) return <ErrorScreen message={errorMessage(query.error)} retry={() => void query.refetch()} />;
  return <LoadingScreen />;
}

interface PaymentRun {
  title: string;
  direction: PaymentDirection;
  suggested: number;
}

function ContactView({ shop, answer }: { shop: ReadyShop; answer: ContactAnswer }) {
  const navigate = useNavigate();
  const { contact, balance } = answer;
  const [tab, setTab] = useState<Tab>("ledger");
  const tone = balanceTone(balance);
  const [payment, setPayment] = useState<PaymentRun | null>(null);

  // The direction is the button pressed, fixed for as long as the dialog is open.
  const openPayment = () =>
    setPayment({
      title: balance > 0 ? detailTexts.collect : detailTexts.refund,
      direction: balance > 0 ? "in" : "out",
      suggested: Math.abs(balance),
    });

  const tabs: Tab[] = [
    "ledger",
    "repairs",
    "purchases",
    "sales",
    ...(answer.items.length > 0 ? (["items"] as const) : []),
  ];

  return (
    <>
      <div className="ct-detail-head">
        <div>
          <h2>{contact.name}</h2>
          {contact.phone && <div className="muted">{formatPhone(contact.phone)}</div>}
        </div>
        <div className="ct-actions">
          {/* Without the repairs module there is no repair screen to open. */}
          {shop.modules.repairs && (
            <Button onClick={() => navigate(`/repairs/new?${new URLSearchParams({ contactId: contact.id })}`)}>
              {detailTexts.newRepair}
            </Button>
          )}
          <Button kind="second" onClick={() => navigate(`/contacts/${contact.id}/edit`)}>
            {detailTexts.edit}
          </Button>
          <Button kind="ghost" aria-label={detailTexts.close} onClick={() => navigate("/contacts")}>
            ✕
          </Button>
        </div>
      </div>

      {(contact.email || contact.nationalIdTail) && (
        <Card>
          <div className="ct-two">
            {contact.email ? <InfoBlock k={detailTexts.email}>{contact.email}</InfoBlock> : <span />}
            {contact.nationalIdTail && (
              <NationalIdReveal shopId={shop.shopId} contactId={contact.id} tail={contact.nationalIdTail} />
            )}
          </div>
        </Card>
      )}

      <Card>
        <div className="ct-balance">
          <div>
            <div className="muted">{detailTexts.balance}</div>
            <div className={cx("ct-balance-value", tone && `ct-${tone}`)} data-testid="balance">
              {balanceText(balance, detailTexts.settled)}
            </div>
          </div>
          {balance !== 0 && (
            <Button kind="second" onClick={openPayment}>
              {balance > 0 ? detailTexts.collect : detailTexts.refund}
            </Button>
          )}
        </div>
      </Card>
      {payment && (
        <PaymentOnAccount shop={shop} contactId={contact.id} run={payment} onClose={() => setPayment(null)} />
      )}

      <div className="ct-tabs" role="tablist">
        {tabs.map((name) => (
          <button
            key={name}
            type="button"
            role="tab"
            className="ct-tab"
            aria-selected={tab === name}
            onClick={() => setTab(name)}
          >
            {tabLabels[name]}
          </button>
        ))}
      </div>
      <div role="tabpanel" aria-label={tabLabels[tab]}>
        {tab === "ledger" && <AccountLedger contactId={contact.id} />}
        {tab === "repairs" && <ContactRepairs shopId={shop.shopId} contactId={contact.id} />}
        {tab === "purchases" && <DealLines deals={answer.purchases} empty={detailTexts.noPurchases} />}
        {tab === "sales" && <DealLines deals={answer.sales} empty={detailTexts.noSales} />}
        {tab === "items" && <KnownDevices items={answer.items} />}
      </div>
    </>
  );
}

type Tab = "ledger" | "repairs" | "purchases" | "sales" | "items";
const tabLabels: Record<Tab, string> = {
  ledger: detailTexts.tabLedger,
  repairs: detailTexts.tabRepairs,
  purchases: detailTexts.tabPurchases,
  sales: detailTexts.tabSales,
  items: detailTexts.tabItems,
};

function PaymentOnAccount({
  shop,
  contactId,
  run,
  onClose,
}: {
  shop: ReadyShop;
  contactId: string;
  run: PaymentRun;
  onClose: () => void;
}) {
  const queryClient = useQueryClient();
  const till = tillChoice(shop.branch, shop.branches);

  const send = async (paid: PaymentNow, key: string, pickedBranch: string | null) => {
    const branchId = till.fixed ?? pickedBranch;
    if (!branchId) return;
    await payOnAccount(shop.shopId, contactId, paymentBody(paid, run.direction, branchId), key);
    void afterAccountPayment(queryClient);
  };

  return (
    <CollectPaymentDialog
      open
      title={run.title}
      suggested={run.suggested}
      branches={till.offered}
      onClose={onClose}
      onSubmit={send}
      refresh={() => afterAccountPayment(queryClient)}
    />
  );
}

function ContactRepairs({ shopId, contactId }: { shopId: string; contactId: string }) {
  const repairs = useInfiniteQuery(repairListQuery(shopId, { contactId }));
  const rows = repairs.data?.pages.flatMap((page) => page.repairs) ?? [];
  return (
    <Card>
      {rows.map((repair) => (
        <RepairRow key={repair.id} item={repair} />
      ))}
      {repairs.isSuccess && rows.length === 0 && <p className="muted">{detailTexts.noRepairs}</p>}
      {repairs.isError && <p className="muted">{errorMessage(repairs.error)}</p>}
      {repairs.hasNextPage && (
        <Button kind="ghost" disabled={repairs.isFetchingNextPage} onClick={() => void repairs.fetchNextPage()}>
          {detailTexts.more}
        </Button>
      )}
    </Card>
  );
}

function DealLines({ deals, empty }: { deals: DealSummary[]; empty: string }) {
  return (
    <Card>
      {deals.length === 0 && <p className="muted">{empty}</p>}
      {deals.map((deal) => {
        const voided = deal.voidedAt !== null;
        return (
          <div key={deal.id} className="ct-line">
            <div className="ct-line-top">
              <span className={cx(voided && "ct-struck")}>{deal.device}</span>
              <span className={cx(voided && "ct-struck")}>{formatMoney(deal.price)}</span>
            </div>
            <div className="ct-line-sub">
              {shortDate(deal.createdAt)}
              {voided && ` · ${detailTexts.voided}`}
            </div>
          </div>
        );
      })}
    </Card>
  );
}

function KnownDevices({ items }: { items: KnownDevice[] }) {
  return (
    <Card>
      {items.map((item) => (
        <div key={item.id} className="ct-line">
          <div className="ct-line-top">
            <span>{item.device}</span>
            {item.warranty && <Badge tone="green" label={detailTexts.warranty + shortDate(item.warranty.until)} />}
          </div>
          <div className="ct-line-sub">
            {[
              deviceCategoryLabels[item.category],
              ...item.identifiers.map((id) => (id.kind === "imei" ? detailTexts.imei : detailTexts.serial) + id.value),
            ].join(" · ")}
          </div>
        </div>
      ))}
    </Card>
  );
}
