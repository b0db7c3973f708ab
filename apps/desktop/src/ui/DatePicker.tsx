// A month calendar and a day field, on the computer's own calendar.
import { useRef, useState, type KeyboardEvent } from "react";
import { localDay, longDate } from "../domain/dates";
import { Dialog } from "./Dialog";
import { cx } from "./FormKit";
import { formStyles } from "./formStyles";
import { CalendarIcon, ChevronLeftIcon, ChevronRightIcon } from "./icons";
import { calendarTexts, stepFormTexts } from "./texts";

export interface MonthRef {
  year: number;
  /** 0 = January */
  month: number;
}

function dayParts(day: string): { year: number; month: number; date: number } {
  const [year, month, date] = day.split("-").map(Number);
  return { year, month: month - 1, date };
}

function monthOf(day: string): MonthRef {
  const { year, month } = dayParts(day);
  return { year, month };
}

function dayText(year: number, month: number, date: number): string {
  return localDay(0, new Date(year, month, date));
}

function addDays(day: string, offset: number): string {
  const { year, month, date } = dayParts(day);
  return localDay(offset, new Date(year, month, date));
}

function shiftMonth({ year, month }: MonthRef, by: number): MonthRef {
  const date = new Date(year, month + by, 1);
  return { year: date.getFullYear(), month: date.getMonth() };
}

const isDay = (value: string | null | undefined): value is string =>
  typeof value === "string" && /^\d{4}-\d{2}-\d{2}$/.test(value);

/** The month shown first: the value's, else the maximum's when it lies before today, else the minimum's, else today's. */
export function initialMonth(
  value?: string | null,
  min?: string | null,
  max?: string | null,
  today = localDay(),
): MonthRef {
  if (isDay(value)) return monthOf(value);
  if (isDay(max) && max < today) return monthOf(max);
  if (isDay(min)) return monthOf(min);
  return monthOf(today);
}

export interface MonthGrid {
  leading: number;
  days: string[];
  trailing: number;
}

/** Weeks start on Monday; empty cells fill the grid to 42, so it always has six rows. */
export function monthGrid({ year, month }: MonthRef): MonthGrid {
  const leading = (new Date(year, month, 1).getDay() + 6) % 7;
  const count = new Date(year, month + 1, 0).getDate();
  const days = Array.from({ length: count }, (_, index) => dayText(year, month, index + 1));
  return { leading, days, trailing: 42 - leading - count };
}

function monthTitle({ year, month }: MonthRef): string {
  const text = new Intl.DateTimeFormat("tr-TR", { month: "long", year: "numeric" }).format(new Date(year, month, 1));
  return text.charAt(0).toLocaleUpperCase("tr-TR") + text.slice(1);
}

const ARROW_STEPS: Record<string, number> = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -7, ArrowDown: 7 };

export interface DatePickerProps {
  value?: string | null;
  min?: string | null;
  max?: string | null;
  /** `how` tells a chosen day (click, Enter) from a move with the arrow keys. */
  onChange: (day: string, how: "pick" | "move") => void;
}

export function DatePicker({ value, min, max, onChange }: DatePickerProps) {
  const today = localDay();
  const [shown, setShown] = useState<MonthRef>(() => initialMonth(value, min, max, today));
  const gridRef = useRef<HTMLDivElement>(null);
  const outside = (day: string) => (isDay(min) && day < min) || (isDay(max) && day > max);

  const previous = shiftMonth(shown, -1);
  const next = shiftMonth(shown, 1);
  const previousDisabled = isDay(min) && monthGrid(previous).days.at(-1)! < min;
  const nextDisabled = isDay(max) && dayText(next.year, next.month, 1) > max;
  const grid = monthGrid(shown);
  const tabDay = isDay(value) ? value : today;

  const onDayKey = (event: KeyboardEvent<HTMLButtonElement>, day: string) => {
    const step = ARROW_STEPS[event.key];
    if (step === undefined) return;
    event.preventDefault();
    const target = addDays(day, step);
    if (outside(target)) return;
    onChange(target, "move");
    setShown(monthOf(target));
    requestAnimationFrame(() => {
      gridRef.current?.querySelector<HTMLButtonElement>(`[data-day="${target}"]`)?.focus();
    });
  };

  return (
    <div className="ui-calendar">
      <div className="ui-calendar-head">
        <button
          type="button"
          className="ui-calendar-nav"
          aria-label={calendarTexts.previousMonth}
          disabled={previousDisabled}
          onClick={() => setShown(previous)}
        >
          <ChevronLeftIcon />
        </button>
        <div className="ui-calendar-title" aria-live="polite">
          {monthTitle(shown)}
        </div>
        <button
          type="button"
          className="ui-calendar-nav"
          aria-label={calendarTexts.nextMonth}
          disabled={nextDisabled}
          onClick={() => setShown(next)}
        >
          <ChevronRightIcon />
        </button>
      </div>
      <div className="ui-calendar-grid" ref={gridRef}>
        {calendarTexts.weekdays.map((weekday) => (
          <div key={weekday} className="ui-calendar-weekday">
            {weekday}
          </div>
        ))}
        {Array.from({ length: grid.leading }, (_, index) => (
          <div key={`lead-${index}`} className="ui-calendar-empty" data-testid="calendar-empty" />
        ))}
        {grid.days.map((day) => {
          const chosen = day === value;
          return (
            <button
              key={day}
              type="button"
              data-day={day}
              className={cx("ui-calendar-day", chosen && "ui-calendar-chosen", day === today && "ui-calendar-today")}
              aria-label={longDate(day)}
              aria-pressed={chosen}
              disabled={outside(day)}
              tabIndex={day === tabDay ? 0 : -1}
              onClick={() => onChange(day, "pick")}
              onKeyDown={(event) => onDayKey(event, day)}
            >
              {dayParts(day).date}
            </button>
          );
        })}
        {Array.from({ length: grid.trailing }, (_, index) => (
          <div key={`trail-${index}`} className="ui-calendar-empty" data-testid="calendar-empty" />
        ))}
      </div>
    </div>
  );
}

export interface DateFieldProps {
  label: string;
  value: string | null | undefined;
  onChange: (day: string | null) => void;
  /** Only today and earlier. */
  past?: boolean;
  /** Only today and later. */
  future?: boolean;
  required?: boolean;
}

export function DateField({ label, value, onChange, past, future, required }: DateFieldProps) {
  const [open, setOpen] = useState(false);
  const today = localDay();
  return (
    <div className="ui-date-field">
      <div className={formStyles.dateCaption}>
        {label}
        {required && (
          <span className="ui-required" aria-hidden="true">
            {" "}
            *
          </span>
        )}
      </div>
      <div className={formStyles.row}>
        <button type="button" className={formStyles.dateButton} aria-label={label} onClick={() => setOpen(true)}>
          <span className={formStyles.dateIcon}>
            <CalendarIcon />
          </span>
          <span className={value ? formStyles.chosen : undefined}>
            {value ? longDate(value) : stepFormTexts.pickDay}
          </span>
        </button>
        {value && !required && (
          <button type="button" className={formStyles.link} onClick={() => onChange(null)}>
            {stepFormTexts.clear}
          </button>
        )}
      </div>
      <Dialog open={open} onClose={() => setOpen(false)} title={label}>
        <DatePicker
          value={value}
          max={past ? today : undefined}
          min={future ? today : undefined}
          onChange={(day, how) => {
            onChange(day);
            if (how === "pick") setOpen(false);
          }}
        />
      </Dialog>
    </div>
  );
}
