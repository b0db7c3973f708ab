// Sales and purchases: the entry forms fill the screen; the history list comes here.
import { useNavigate, useParams } from "react-router-dom";
import { useReadyShop } from "../data/shop";
import { Button } from "../ui/FormKit";
import { MessageScreen } from "../ui/screens";
import { ProductPurchaseForm } from "./productPurchase";
import { DevicePurchaseForm } from "./purchase/DevicePurchaseForm";
import { dealsTexts as T } from "./texts";

export function DealsPage() {
  const { id: kind, mode } = useParams();
  const { modules } = useReadyShop();
  const navigate = useNavigate();
  if (kind === "purchase" && mode === "new" && modules.devices) return <DevicePurchaseForm />;
  if (kind === "purchase" && mode === "products" && modules.products) return <ProductPurchaseForm />;
  return (
    <section data-screen="/deals">
      <div className="page-head">
        <h1 className="page-title">{T.title}</h1>
        {modules.devices && <Button onClick={() => navigate("/deals/purchase/new")}>{T.buyDevice}</Button>}
      </div>
      <MessageScreen body={T.listPending} />
    </section>
  );
}
