// The sale form's page: reads the device or product to start from and settles the
// branch (fixed by what is sold, else chosen), then holds one form per branch.
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { useSearchParams } from "react-router-dom";
import { useBranchChoice } from "../../data/branchChoice";
import { errorMessage } from "../../data/errors";
import { useReadyShop } from "../../data/shop";
import { itemQuery, productQuery, type Item, type ProductDetail } from "../../stock";
import { BranchBar, branchSummaryLines } from "../../ui/BranchBar";
import { ErrorScreen, LoadingScreen } from "../../ui/screens";
import type { SummaryLine } from "../../ui/StepForm";
import { SaleForm } from "./SaleForm";
import { saleTexts as T } from "./texts";

/** A product's branch is fixed when exactly one branch holds some of it. */
export function productFixedBranch(detail: Pick<ProductDetail, "levels">): string | null {
  const stocked = detail.levels.filter((l) => l.qty > 0);
  return stocked.length === 1 ? stocked[0].branchId : null;
}

export function SalePage() {
  const [search] = useSearchParams();
  const itemId = search.get("itemId");
  const productId = itemId ? null : search.get("productId");
  const { shopId } = useReadyShop();
  const item = useQuery({ ...itemQuery(shopId, itemId ?? ""), enabled: itemId !== null });
  const product = useQuery({ ...productQuery(shopId, productId ?? ""), enabled: productId !== null });

  // A refresh after a failed save must not take the form (and its key) away: the
  // screens stand in only until the record is first read.
  const source = itemId !== null ? item : productId !== null ? product : null;
  if (source && source.data === undefined) {
    if (source.isError) return <ErrorScreen message={errorMessage(source.error)} retry={() => void source.refetch()} />;
    return <LoadingScreen />;
  }
  return (
    <SaleBranch
      key={`${itemId ?? ""}|${productId ?? ""}`}
      device={itemId !== null ? (item.data?.item ?? null) : null}
      product={productId !== null ? (product.data ?? null) : null}
    />
  );
}

/** Settles the branch once, from what the sale starts with; later reads of the record do not move it. */
function SaleBranch({ device, product }: { device: Item | null; product: ProductDetail | null }) {
  const { branches, branchCount } = useReadyShop();
  const choice = useBranchChoice();
  const [fixed] = useState(() => (device ? device.branchId : product ? productFixedBranch(product) : null));
  const [basketCount, setBasketCount] = useState(0);
  const branchId = fixed ?? choice.branchId;

  const fixedLines: SummaryLine[] =
    branchCount > 1 && fixed
      ? [
          {
            id: "step-basket#branch",
            label: T.branch,
            value: branches.find((b) => b.id === fixed)?.name ?? "",
            state: "done",
          },
        ]
      : [];

  return (
    <section data-screen="/deals/sale/new">
      <SaleForm
        // A new branch starts a new form: basket, buyer, payment and idempotency key.
        key={branchId ?? "none"}
        branchId={branchId}
        device={device}
        product={product}
        branchBar={fixed ? null : <BranchBar choice={choice} lockText={basketCount > 0 ? T.branchLocked : undefined} />}
        branchLines={fixed ? fixedLines : branchSummaryLines(choice)}
        onBasket={setBasketCount}
      />
    </section>
  );
}
