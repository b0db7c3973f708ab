// The stock screen: devices or products on the left, the open record on the right.
import { useEffect, useState } from "react";
import { useNavigate, useParams } from "react-router-dom";
import { useReadyShop } from "../data/shop";
import { Button } from "../ui/FormKit";
import { SegmentTabs } from "../ui/layout";
import { MessageScreen } from "../ui/screens";
import { DeviceDetail } from "./DeviceDetail";
import { DeviceStockList } from "./DeviceStockList";
import { ProductDetail } from "./products/ProductDetail";
import { ProductForm } from "./products/ProductForm";
import { ProductList } from "./products/ProductList";
import "./products/products.css";
import { stockTexts } from "./texts";
import "./stock.css";

export type StockSegment = "devices" | "products";

/** Both modules: the route's segment; one module: its own segment. */
export function stockSegment(
  modules: { devices: boolean; products: boolean },
  routeSegment: string | undefined,
): StockSegment {
  if (modules.devices && modules.products) return routeSegment === "products" ? "products" : "devices";
  return modules.products ? "products" : "devices";
}

const isNewRecordKey = (event: KeyboardEvent) =>
  (event.metaKey || event.ctrlKey) && !event.altKey && !event.shiftKey && event.key.toLowerCase() === "n";

const segmentTabs = [
  { value: "devices", label: stockTexts.devices },
  { value: "products", label: stockTexts.products },
] as const;

export function StockPage() {
  const { modules } = useReadyShop();
  const { id: routeSegment, mode: recordId } = useParams();
  const navigate = useNavigate();
  const [noRecords, setNoRecords] = useState(false);
  const segment = stockSegment(modules, routeSegment);
  const both = modules.devices && modules.products;
  // The new-product form, open with what it starts from; devices enter stock only by purchase.
  const [newProduct, setNewProduct] = useState<{ name?: string; barcode?: string } | null>(null);

  useEffect(() => {
    if (segment !== "products") return;
    const onKey = (event: KeyboardEvent) => {
      if (!isNewRecordKey(event)) return;
      event.preventDefault();
      setNewProduct((open) => open ?? {});
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [segment]);

  return (
    <section className="ui-page" data-screen="/stock">
      <div className="ui-page-head">
        <h1 className="page-title">{stockTexts.title}</h1>
        {both && <SegmentTabs options={segmentTabs} value={segment} onChange={(s) => navigate(`/stock/${s}`)} />}
        <span className="ui-spacer" />
        {segment === "devices" ? (
          <Button onClick={() => navigate("/deals/purchase/new")}>{stockTexts.buyDevice}</Button>
        ) : (
          <Button onClick={() => navigate("/deals/purchase/products")}>{stockTexts.buyProduct}</Button>
        )}
      </div>
      {segment === "devices" ? (
        <div className="ui-split">
          <DeviceStockList openId={recordId ?? null} onNoRecords={setNoRecords} />
          <div className="st-detail">
            {recordId ? (
              <DeviceDetail key={recordId} itemId={recordId} />
            ) : (
              <MessageScreen body={noRecords ? stockTexts.noDevices : stockTexts.pickDevice} />
            )}
          </div>
        </div>
      ) : (
        <div className="ui-split">
          <ProductList onNew={setNewProduct} onNoRecords={setNoRecords} />
          <div className="st-detail">
            {recordId ? (
              <ProductDetail key={recordId} productId={recordId} />
            ) : (
              <MessageScreen body={noRecords ? stockTexts.noProducts : stockTexts.pickProduct} />
            )}
          </div>
        </div>
      )}
      {segment === "products" && newProduct && (
        <ProductForm
          initial={newProduct}
          onClose={() => setNewProduct(null)}
          onSaved={(product) => {
            setNewProduct(null);
            navigate(`/stock/products/${product.id}`);
          }}
        />
      )}
    </section>
  );
}
