// Searches the catalogue (with the shop's own models) and can add a missing model.
import { useState } from "react";
import { deviceCategoryLabels } from "../domain/vocabulary";
import { errorMessage } from "../data/errors";
import { Button, FormError } from "../ui/FormKit";
import { Badge } from "../ui/pieces";
import { useDebounced } from "../ui/listTools";
import { SearchOptions, useSearchListbox } from "../ui/SearchListbox";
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
  const search = useDebounced(text.trim());
  const query = useModelSearch(shopId, search);
  const models = query.data?.pages.flatMap((page) => page.models) ?? [];
  const loaded = query.isSuccess && !query.isPlaceholderData;
  const box = useSearchListbox(models, setText, onPick);

  return (
    <div className="md-picker">
      <div className="md-picker-bar">
        <input
          className="ui-input"
          type="search"
          aria-label={pickerTexts.modelSearch}
          placeholder={pickerTexts.modelSearch}
          value={text}
          {...box.inputProps}
        />
        <Button kind="second" onClick={() => setAdding(true)}>
          {pickerTexts.notListed}
        </Button>
      </div>
      <div className="md-picker-results" aria-busy={query.isFetching}>
        <SearchOptions
          box={box}
          label={pickerTexts.modelSearch}
          className="md-picker-list"
          optionClassName="md-picker-model"
          keyOf={(model) => model.id}
        >
          {(model) => (
            <>
              <strong>
                {model.brand} {model.name}
              </strong>
              <span className="muted">
                {[deviceCategoryLabels[model.category], model.storageOptions.map(storageLabel).join(" / ")]
                  .filter(Boolean)
                  .join(" · ")}
              </span>
              {model.shopOnly && <Badge tone="blue" label={pickerTexts.shopOnly} />}
            </>
          )}
        </SearchOptions>
        {loaded && models.length === 0 && <p className="muted">{pickerTexts.noModel}</p>}
        {query.isError && models.length === 0 && <FormError text={errorMessage(query.error)} />}
        {box.shown && query.hasNextPage && (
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
