// One product: prices, average cost, quantities in total and per branch, and its
// movements; selling, changing, correcting the count and archiving it.
import { useInfiniteQuery, useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { Link, useNavigate } from "react-router-dom";
import { errorMessage } from "../../data/errors";
import { useReadyShop } from "../../data/shop";
import { shortDate } from "../../domain/dates";
import { formatMoney } from "../../domain/money";
import { productCategoryLabel, stockMovementKindLabels, stockReasonLabels } from "../../domain/vocabulary";
import { Button, cx, FormError } from "../../ui/FormKit";
import { Badge, Card, KeyValue } from "../../ui/pieces";
import { ErrorScreen, LoadingScreen } from "../../ui/screens";
import { refreshAfterStockChange } from "../../records/stock";
import { archiveProduct, movementsQuery, productQuery, unarchiveProduct, type StockMovement } from "./api";
import { ProductForm } from "./ProductForm";
import { StockAdjustDialog } from "./StockAdjustDialog";
import { productDetailTexts as T } from "./texts";

const labelOf = (table: Record<string, string>, code: string) =>
  Object.prototype.hasOwnProperty.call(table, code) ? table[code] : code;

/** The movement's second line: reason, note, who, branch and day, those present. */
export function movementLine(movement: StockMovement): string {
  return [
    movement.reason !== null ? labelOf(stockReasonLabels, movement.reason) : null,
    movement.note,
    movement.by,
    movement.branch,
    shortDate(movement.createdAt),
  ]
    .filter((part): part is string => Boolean(part))
    .join(" · ");
}

function MovementRow({ movement }: { movement: StockMovement }) {
  const body = (
    <>
      <span>
        <strong className={movement.qty > 0 ? "st-profit" : "st-loss"}>
          {movement.qty > 0 ? `+${movement.qty}` : movement.qty}
        </strong>{" "}
        <strong>{labelOf(stockMovementKindLabels, movement.kind)}</strong>
      </span>
      <span className="muted">{movementLine(movement)}</span>
    </>
  );
  const to = movement.saleId
    ? `/deals/sale/${movement.saleId}`
    : movement.purchaseId
      ? `/deals/purchase/${movement.purchaseId}`
      : null;
  return to ? (
    <Link className="pr-move pr-move-link" to={to}>
      {body}
    </Link>
  ) : (
    <div className="pr-move">{body}</div>
  );
}

function Movements({ shopId, productId }: { shopId: string; productId: string }) {
  const query = useInfiniteQuery(movementsQuery(shopId, productId));
  const rows = query.data?.pages.flatMap((page) => page.movements) ?? [];
  return (
    <div className="pr-moves">
      {query.isSuccess && rows.length === 0 && <p className="muted">{T.noMovements}</p>}
      {rows.map((movement) => (
        <MovementRow key={movement.id} movement={movement} />
      ))}
      {query.isError && rows.length === 0 && <p role="alert">{errorMessage(query.error)}</p>}
      {query.hasNextPage && (
        <Button kind="ghost" disabled={query.isFetchingNextPage} onClick={() => void query.fetchNextPage()}>
          {T.more}
        </Button>
      )}
    </div>
  );
}

export function ProductDetail({ productId }: { productId: string }) {
  const shop = useReadyShop();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const query = useQuery(productQuery(shop.shopId, productId));
  const [editing, setEditing] = useState(false);
  const [adjusting, setAdjusting] = useState(false);
  const [archiving, setArchiving] = useState(false);
  const [archiveError, setArchiveError] = useState<string | null>(null);
  if (query.isPending) return <LoadingScreen />;
  if (query.isError) return <ErrorScreen message={errorMessage(query.error)} retry={() => void query.refetch()} />;
  const { product, levels } = query.data;
  const total = levels.reduce((sum, level) => sum + level.qty, 0);
  const archived = product.archivedAt !== null;

  const toggleArchive = async () => {
    setArchiving(true);
    setArchiveError(null);
    try {
      await (archived ? unarchiveProduct : archiveProduct)(shop.shopId, product.id);
      await refreshAfterStockChange(queryClient);
    } catch (failure) {
      setArchiveError(errorMessage(failure));
    } finally {
      setArchiving(false);
    }
  };

  return (
    <article className="ui-pane st-pane" aria-label={product.name}>
      <header className="ui-pane-head">
        <div className="st-pane-title">
          <h2>{product.name}</h2>
          <div className="st-pane-facts">
            <span className="muted">{productCategoryLabel(product.category)}</span>
            {archived && <Badge dot tone="gray" label={T.archived} />}
          </div>
        </div>
        <div className="ui-pane-actions">
          {total > 0 && !archived && (
            <Button onClick={() => navigate(`/deals/sale/new?productId=${encodeURIComponent(product.id)}`)}>
              {T.sell}
            </Button>
          )}
          <Button kind="second" onClick={() => setEditing(true)}>
            {T.edit}
          </Button>
          {shop.role !== "staff" && (
            <Button kind="second" onClick={() => setAdjusting(true)}>
              {T.adjust}
            </Button>
          )}
          <Button kind="second" disabled={archiving} onClick={() => void toggleArchive()}>
            {archived ? T.unarchive : T.archive}
          </Button>
          <Button kind="ghost" aria-label={T.close} onClick={() => navigate("/stock/products")}>
            ✕
          </Button>
        </div>
      </header>
      <FormError text={archiveError} />
      <div className="st-cards">
        <Card>
          <KeyValue k={T.listPrice} value={formatMoney(product.listPrice)} strong />
          {product.minPrice !== null && <KeyValue k={T.minPrice} value={formatMoney(product.minPrice)} />}
          <KeyValue k={T.avgCost} value={formatMoney(product.avgCost)} />
          <KeyValue k={T.units} value={`${total} ${T.unitsSuffix}`} />
          {product.barcode && <KeyValue k={T.barcode} value={<span className="mono">{product.barcode}</span>} />}
          {product.description && <p className={cx("muted", "pr-description")}>{product.description}</p>}
        </Card>
        {levels.length > 1 && (
          <Card title={T.levels}>
            {levels.map((level) => (
              <KeyValue key={level.branchId} k={level.branch} value={`${level.qty} ${T.unitsSuffix}`} />
            ))}
          </Card>
        )}
      </div>
      <h3 className="pr-section">{T.movements}</h3>
      <Movements shopId={shop.shopId} productId={product.id} />
      {editing && <ProductForm product={product} onClose={() => setEditing(false)} onSaved={() => setEditing(false)} />}
      {adjusting && <StockAdjustDialog productId={product.id} levels={levels} onClose={() => setAdjusting(false)} />}
    </article>
  );
}
