// One own model: rename it, change its type while unused, delete it while unused.
import { useState, type FormEvent } from "react";
import { useNavigate } from "react-router-dom";
import { errorMessage } from "../data/errors";
import { deviceCategoryLabels, MODEL_CATEGORY_ORDER, type DeviceCategory } from "../domain/vocabulary";
import { ConfirmDialog } from "../ui/Dialog";
import { Button, ChoiceGroup, FormError, TextField } from "../ui/FormKit";
import { Card } from "../ui/pieces";
import { modelBody, useDeleteModel, useUpdateModel, type DeviceModel } from "./api";
import { modelFormTexts, modelTexts } from "./texts";

export function usageText(count: number): string {
  return count > 0 ? `${count}${modelTexts.usedIn}` : modelTexts.unused;
}

const categoryOptions = MODEL_CATEGORY_ORDER.map((c) => ({ value: c, label: deviceCategoryLabels[c] }));

export function ModelForm({ shopId, model }: { shopId: string; model: DeviceModel }) {
  const navigate = useNavigate();
  const [brand, setBrand] = useState(model.brand);
  const [name, setName] = useState(model.name);
  const [category, setCategory] = useState<DeviceCategory>(model.category);
  const [confirming, setConfirming] = useState(false);
  const update = useUpdateModel(shopId);
  const removal = useDeleteModel(shopId);
  const used = model.usageCount > 0;
  const busy = update.isPending || removal.isPending;
  const changed = brand !== model.brand || name !== model.name || category !== model.category;
  const body = modelBody(brand, name, category);

  const restore = () => {
    setBrand(model.brand);
    setName(model.name);
    setCategory(model.category);
  };

  const save = (event: FormEvent) => {
    event.preventDefault();
    if (!body || !changed || busy) return;
    removal.reset();
    update.mutate({ modelId: model.id, body });
  };

  const remove = () => {
    update.reset();
    removal.mutate(model.id, {
      onSuccess: () => navigate("/models", { replace: true }),
      onError: () => setConfirming(false),
    });
  };

  const failure = update.error ?? removal.error;
  return (
    <div className="ui-pane md-pane">
      <header className="md-pane-head">
        <h2>
          {model.brand} {model.name}
        </h2>
        <span className="muted">{usageText(model.usageCount)}</span>
        <span className="md-spacer" />
        {!used && (
          <Button kind="second" disabled={busy} onClick={() => setConfirming(true)}>
            {modelFormTexts.delete}
          </Button>
        )}
        <Button kind="ghost" aria-label={modelFormTexts.close} onClick={() => navigate("/models")}>
          ✕
        </Button>
      </header>
      <Card title={modelFormTexts.card}>
        <form className="md-form" onSubmit={save}>
          {used ? (
            <TextField label={modelFormTexts.type} value={deviceCategoryLabels[model.category]} disabled readOnly />
          ) : (
            <ChoiceGroup
              label={modelFormTexts.type}
              options={categoryOptions}
              value={category}
              onChange={setCategory}
            />
          )}
          <div className="md-pair">
            <TextField label={modelFormTexts.brand} required maxLength={40} value={brand} onChange={setBrand} />
            <TextField label={modelFormTexts.name} required maxLength={80} value={name} onChange={setName} />
          </div>
          {used && <p className="muted">{modelFormTexts.usedHint}</p>}
          <FormError text={failure ? errorMessage(failure) : null} />
          <div className="md-actions">
            {changed && (
              <Button kind="ghost" disabled={busy} onClick={restore}>
                {modelFormTexts.cancel}
              </Button>
            )}
            <Button type="submit" disabled={!body || !changed || busy}>
              {modelFormTexts.save}
            </Button>
          </div>
        </form>
      </Card>
      <ConfirmDialog
        open={confirming}
        title={modelFormTexts.delete}
        actionLabel={modelFormTexts.delete}
        body={`${model.brand} ${model.name}${modelFormTexts.deleteBody}`}
        pending={removal.isPending}
        onCancel={() => !removal.isPending && setConfirming(false)}
        onConfirm={remove}
      />
    </div>
  );
}
