// The promised time of a repair: quick days, another day from the calendar, a
// timed or day-only promise, or a window between two days.
import { useState, type MouseEvent } from "react";
import { localDay } from "../domain/dates";
import { DatePicker } from "../ui/DatePicker";
import { Dialog } from "../ui/Dialog";
import { Button, cx } from "../ui/FormKit";
import { formStyles } from "../ui/formStyles";
import { CalendarIcon } from "../ui/icons";
import {
  dayOf,
  defaultTime,
  instantAt,
  longPromiseText,
  pressQuickDay,
  QUICK_DAY_OFFSETS,
  setTimed,
  setWindow,
  TIME_PRESETS,
  timeOf,
  type PromiseFields,
} from "./promise";
import { promiseTexts } from "./texts";

export interface PromisedTimeFieldProps {
  form: PromiseFields;
  onChange: (changes: PromiseFields) => void;
  error?: string | null;
}

const quickDays = [
  { offset: QUICK_DAY_OFFSETS[0], label: promiseTexts.today },
  { offset: QUICK_DAY_OFFSETS[1], label: promiseTexts.tomorrow },
  { offset: QUICK_DAY_OFFSETS[2], label: promiseTexts.inThreeDays },
];

type Editing = "start" | "end" | null;

export function PromisedTimeField({ form, onChange, error }: PromisedTimeFieldProps) {
  const [editing, setEditing] = useState<Editing>(null);
  const timed = !form.promisedAllDay;
  const startDay = form.promisedAt ? dayOf(form.promisedAt) : null;
  const pick = (instant: string) => {
    onChange(editing === "end" ? { ...form, promisedUntil: instant } : { ...form, promisedAt: instant });
    setEditing(null);
  };

  return (
    <div className="rp-promise" role="group" aria-label={promiseTexts.label}>
      <div className="rp-promise-head">
        <span className="rp-label">{promiseTexts.label}</span>
        <label className="rp-check">
          <input type="checkbox" checked={timed} onChange={(event) => onChange(setTimed(form, event.target.checked))} />
          {promiseTexts.timed}
        </label>
        <label className="rp-check">
          <input
            type="checkbox"
            checked={form.deliveryRange}
            onChange={(event) => onChange(setWindow(form, event.target.checked))}
          />
          {promiseTexts.window}
        </label>
      </div>
      {form.deliveryRange ? (
        <div className="rp-window">
          <WindowButton
            label={promiseTexts.earliest}
            instant={form.promisedAt}
            timed={timed}
            onClick={() => setEditing("start")}
          />
          <WindowButton
            label={promiseTexts.latest}
            instant={form.promisedUntil}
            timed={timed}
            onClick={() => setEditing("end")}
          />
        </div>
      ) : (
        <>
          <div className={formStyles.chips}>
            {quickDays.map(({ offset, label }) => {
              const day = localDay(offset);
              const on = startDay === day;
              return (
                <button
                  key={offset}
                  type="button"
                  aria-pressed={on}
                  className={cx(formStyles.chip, on && formStyles.chipOn)}
                  onClick={() => onChange(pressQuickDay(form, day))}
                >
                  {label}
                </button>
              );
            })}
            <button type="button" className={formStyles.chip} onClick={() => setEditing("start")}>
              <span className={formStyles.chipIcon}>
                <CalendarIcon />
              </span>{" "}
              {promiseTexts.otherDay}
            </button>
          </div>
          {form.promisedAt && <div className="rp-promise-day">{longPromiseText(form.promisedAt, timed)}</div>}
        </>
      )}
      {error && (
        <p className="rp-error" role="alert">
          {error}
        </p>
      )}
      {editing && (
        <PromisedDayDialog
          title={
            editing === "end" ? promiseTexts.latest : form.deliveryRange ? promiseTexts.earliest : promiseTexts.label
          }
          value={editing === "end" ? form.promisedUntil : form.promisedAt}
          earliestDay={editing === "end" && startDay ? startDay : localDay()}
          timed={timed}
          defaultTime={defaultTime(timed)}
          onClose={() => setEditing(null)}
          onPick={pick}
        />
      )}
    </div>
  );
}

function WindowButton({
  label,
  instant,
  timed,
  onClick,
}: {
  label: string;
  instant: string | null;
  timed: boolean;
  onClick: () => void;
}) {
  return (
    <button type="button" className="rp-window-button" onClick={onClick}>
      <span>{label}</span>
      <span>{instant ? longPromiseText(instant, timed) : promiseTexts.pickDay}</span>
    </button>
  );
}

export interface PromisedDayDialogProps {
  title: string;
  value: string | null;
  earliestDay: string;
  timed: boolean;
  defaultTime: string;
  onClose: () => void;
  onPick: (instant: string) => void;
}

export function PromisedDayDialog({
  title,
  value,
  earliestDay,
  timed,
  defaultTime: fallbackTime,
  onClose,
  onPick,
}: PromisedDayDialogProps) {
  const [day, setDay] = useState<string | null>(value ? dayOf(value) : null);
  const [time, setTime] = useState(value && timed ? timeOf(value) : fallbackTime);
  const instantOf = (chosen: string) => instantAt(chosen, timed ? time : defaultTime(false));

  // A double click on a day takes it at once.
  const onDoubleClick = (event: MouseEvent<HTMLDivElement>) => {
    const target = (event.target as HTMLElement).closest<HTMLElement>("[data-day]");
    const chosen = target?.dataset.day;
    if (chosen && !(target as HTMLButtonElement).disabled) onPick(instantOf(chosen));
  };

  return (
    <Dialog open onClose={onClose} title={title}>
      <div onDoubleClick={onDoubleClick}>
        <DatePicker value={day} min={earliestDay} onChange={(chosen) => setDay(chosen)} />
      </div>
      {timed && (
        <div className="rp-time-row">
          <span className="rp-label">{promiseTexts.time}</span>
          {TIME_PRESETS.map((preset) => (
            <button
              key={preset}
              type="button"
              aria-pressed={preset === time}
              className={cx(formStyles.chip, preset === time && formStyles.chipOn)}
              onClick={() => setTime(preset)}
            >
              {preset}
            </button>
          ))}
          <input
            type="time"
            className={formStyles.timeInput}
            aria-label={promiseTexts.time}
            value={time}
            onChange={(event) => {
              if (event.target.value !== "") setTime(event.target.value);
            }}
          />
        </div>
      )}
      <Button disabled={!day} onClick={() => day && onPick(instantOf(day))}>
        {day ? `${promiseTexts.done} · ${longPromiseText(instantOf(day), timed)}` : promiseTexts.pickDay}
      </Button>
    </Dialog>
  );
}
