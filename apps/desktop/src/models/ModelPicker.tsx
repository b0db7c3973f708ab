// Searches the catalogue (with the shop's own models) and can add a missing model.
import { useId, useState, type KeyboardEvent } from "react";
import { deviceCategoryLabels } from "../domain/vocabulary";
import { errorMessage } from "../data/errors";
import { Button, FormError } from "../ui/FormKit";
import { Badge } from "../ui/pieces";
import { listboxOptionId, onListboxKey, useHighlightInView } from "../ui/listboxKeys";
import { useDebounced } from "../ui/listTools";
import { AddModelDialog } from "./AddModelDialog";
import { useModelSearch, type DeviceModel } from "./api";
import { storageLabel } from "./deviceChoice";
import { pickerTexts } from "./texts";
import "./models.css";

export interface ModelPickerProps {
  shopId: string;
  onPick: (model: DeviceModel) => void;
}

export function ModelPicker({ shopId, onPick }: ModelPickerProps) {
  const [text, setText] = useState("");
  const [adding, setAdding] = useState(false);
  const [closed, setClosed] = useState(false);
  const [highlight, setHighlight] = useState<number | null>(null);
  const listId = useId();
  const search = useDebounced(text.trim());
  const query = useModelSearch(shopId, search);
  const models = query.data?.pages.flatMap((page) => page.models) ?? [];
  const loaded = query.isSuccess && !query.isPlaceholderData;
  const shown = !closed && models.length > 0;
  useHighlightInView(listId, highlight);

  // A scanner's Return never sends the form around the picker; Enter picks the highlighted model.
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) =>
    onListboxKey(event, {
      count: models.length,
      setHighlight,
      setOpened: (opened) => setClosed(!opened),
      setText,
      enter: () => {
        if (shown && highlight !== null && models[highlight]) onPick(models[highlight]);
      },
    });

  return (
    <div className="md-picker">
      <div className="md-picker-bar">
        <input
          className="ui-input"
          type="search"
          aria-label={pickerTexts.modelSearch}
          aria-controls={shown ? listId : undefined}
          aria-activedescendant={shown && highlight !== null ? listboxOptionId(listId, highlight) : undefined}
          placeholder={pickerTexts.modelSearch}
          value={text}
          onChange={(e) => {
            setText(e.target.value);
            setHighlight(null);
            setClosed(false);
          }}
          onClick={() => setClosed(false)}
          onKeyDown={onKeyDown}
        />
        <Button kind="second" onClick={() => setAdding(true)}>
          {pickerTexts.notListed}
        </Button>
      </div>
      <div className="md-picker-results" aria-busy={query.isFetching}>
        {shown && (
          <div id={listId} role="listbox" aria-label={pickerTexts.modelSearch} className="md-picker-list">
            {models.map((model, index) => (
              <button
                key={model.id}
                id={listboxOptionId(listId, index)}
                type="button"
                role="option"
                aria-selected={highlight === index}
                tabIndex={-1}
                className="md-picker-model"
                onMouseEnter={() => setHighlight(index)}
                onClick={() => onPick(model)}
              >
                <strong>
                  {model.brand} {model.name}
                </strong>
                <span className="muted">
                  {[deviceCategoryLabels[model.category], model.storageOptions.map(storageLabel).join(" / ")]
                    .filter(Boolean)
                    .join(" · ")}
                </span>
                {model.shopOnly && <Badge tone="blue" label={pickerTexts.shopOnly} />}
              </button>
            ))}
          </div>
        )}
        {loaded && models.length === 0 && <p className="muted">{pickerTexts.noModel}</p>}
        {query.isError && models.length === 0 && <FormError text={errorMessage(query.error)} />}
        {shown && query.hasNextPage && (
          <Button kind="ghost" disabled={query.isFetchingNextPage} onClick={() => void query.fetchNextPage()}>
            {pickerTexts.more}
          </Button>
        )}
      </div>
      {adding && (
        <AddModelDialog
          shopId={shopId}
          initialName={text.trim()}
          onClose={() => setAdding(false)}
          onAdded={(model) => {
            setAdding(false);
            onPick(model);
          }}
        />
      )}
    </div>
  );
}
