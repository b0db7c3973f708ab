// The shop's own device models: search, usage, and the form of the open model.
import { useEffect, useRef, useState } from "react";
import { Link, useNavigate, useParams } from "react-router-dom";
import { errorMessage } from "../data/errors";
import { useReadyShop } from "../data/shop";
import { deviceCategoryLabels } from "../domain/vocabulary";
import { Button, cx } from "../ui/FormKit";
import { useDebounced } from "../ui/listTools";
import { ScannerKeyFocus } from "../ui/ScannerKeyFocus";
import { MessageScreen } from "../ui/screens";
import { AddModelDialog } from "./AddModelDialog";
import { useShopModels } from "./api";
import { ModelForm, usageText } from "./ModelForm";
import { modelTexts } from "./texts";
import "./models.css";

/** Cmd or Ctrl with N, the way every list screen opens its new-record form. */
export function isNewRecordKey(event: KeyboardEvent): boolean {
  return (event.metaKey || event.ctrlKey) && !event.altKey && !event.shiftKey && event.key.toLowerCase() === "n";
}

export function ModelsPage() {
  const { shopId } = useReadyShop();
  const { id } = useParams();
  const navigate = useNavigate();
  const [text, setText] = useState("");
  const [adding, setAdding] = useState(false);
  const searchBox = useRef<HTMLInputElement>(null);
  const search = useDebounced(text.trim());
  const query = useShopModels(shopId, search);
  const rows = query.data?.pages.flatMap((page) => page.models) ?? [];
  const open = id ? rows.find((m) => m.id === id) : undefined;

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!isNewRecordKey(event)) return;
      event.preventDefault();
      setAdding(true);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  return (
    <section className="md-page" data-screen="/models">
      <div className="md-head">
        <h1 className="page-title">{modelTexts.title}</h1>
        <Button title={modelTexts.addShortcut} onClick={() => setAdding(true)}>
          {modelTexts.addPlus}
          {modelTexts.add}
        </Button>
      </div>
      <div className="md-split">
        <div className="md-list">
          <input
            ref={searchBox}
            className="ui-input"
            type="search"
            aria-label={modelTexts.search}
            placeholder={modelTexts.search}
            value={text}
            onChange={(e) => setText(e.target.value)}
          />
          <ScannerKeyFocus search={searchBox} disabled={adding} />
          <p className="muted">{modelTexts.hint}</p>
          <div className={cx("md-rows", query.isPlaceholderData && "md-rows-dim")} aria-busy={query.isFetching}>
            {rows.map((model) => (
              <Link
                key={model.id}
                to={`/models/${model.id}`}
                className={cx("md-row", model.id === id && "md-row-on")}
                aria-current={model.id === id ? "page" : undefined}
              >
                <strong>
                  {model.brand} {model.name}
                </strong>
                <span className="muted">{deviceCategoryLabels[model.category]}</span>
                <span className="md-row-usage">{usageText(model.usageCount)}</span>
              </Link>
            ))}
            {query.isError && rows.length === 0 && (
              <div className="md-empty">
                <p role="alert">{errorMessage(query.error)}</p>
                <Button kind="ghost" onClick={() => void query.refetch()}>
                  {modelTexts.retry}
                </Button>
              </div>
            )}
            {query.isSuccess && !query.isPlaceholderData && rows.length === 0 && (
              <p className="muted">{search ? modelTexts.noMatch : modelTexts.none}</p>
            )}
            {query.hasNextPage && (
              <Button kind="ghost" disabled={query.isFetchingNextPage} onClick={() => void query.fetchNextPage()}>
                {modelTexts.more}
              </Button>
            )}
          </div>
        </div>
        <div className="md-detail">
          {open ? (
            <ModelForm key={`${open.id}|${open.brand}|${open.name}|${open.category}`} shopId={shopId} model={open} />
          ) : (
            <MessageScreen body={id && query.isSuccess ? modelTexts.noMatch : modelTexts.pick} />
          )}
        </div>
      </div>
      {adding && (
        <AddModelDialog
          shopId={shopId}
          initialName={text.trim()}
          onClose={() => setAdding(false)}
          onAdded={(model) => {
            setAdding(false);
            navigate(`/models/${model.id}`);
          }}
        />
      )}
    </section>
  );
}
