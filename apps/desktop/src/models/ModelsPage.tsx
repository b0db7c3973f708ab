// The shop's own device models: search, usage, and the form of the open model.
import { useEffect, useRef, useState } from "react";
import { useNavigate, useParams } from "react-router-dom";
import { useReadyShop } from "../data/shop";
import { deviceCategoryLabels } from "../domain/vocabulary";
import { Button, cx } from "../ui/FormKit";
import { ListRows, ListSearch } from "../ui/layout";
import { useDebounced } from "../ui/listTools";
import { MessageScreen } from "../ui/screens";
import { RowLink } from "../ui/RowLink";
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
    <section className="ui-page" data-screen="/models">
      <div className="ui-page-head">
        <h1 className="page-title">{modelTexts.title}</h1>
        <span className="ui-spacer" />
        <Button title={modelTexts.addShortcut} onClick={() => setAdding(true)}>
          {modelTexts.addPlus}
          {modelTexts.add}
        </Button>
      </div>
      <div className="ui-split">
        <div className="ui-list">
          <ListSearch box={searchBox} label={modelTexts.search} value={text} onChange={setText} scannerOff={adding} />
          <p className="muted">{modelTexts.hint}</p>
          <ListRows
            query={query}
            count={rows.length}
            empty={<p className="muted">{search ? modelTexts.noMatch : modelTexts.none}</p>}
            texts={modelTexts}
          >
            {rows.map((model) => (
              <RowLink
                key={model.id}
                to={`/models/${model.id}`}
                className={cx("ui-row md-row", model.id === id && "ui-row-on")}
                aria-current={model.id === id ? "page" : undefined}
              >
                <strong>
                  {model.brand} {model.name}
                </strong>
                <span className="muted">{deviceCategoryLabels[model.category]}</span>
                <span className="md-row-usage">{usageText(model.usageCount)}</span>
              </RowLink>
            ))}
          </ListRows>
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
