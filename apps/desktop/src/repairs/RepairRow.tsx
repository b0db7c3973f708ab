// One repair in a list: the service desk's list, a contact's repairs, the home due lists.
import { NavLink } from "react-router-dom";
import { dateTime, shortDate } from "../domain/dates";
import { isOverdue } from "../domain/repairs";
import { repairStatusLabels } from "../domain/vocabulary";
import { cx } from "../ui/FormKit";
import { CalendarIcon, ShopIcon } from "../ui/icons";
import { Badge, FactChip } from "../ui/pieces";
import { faultSummary, STATUS_ROAD, type RepairListItem } from "../records/repairs/record";
import { listTexts } from "./texts";
import "./repairs.css";

/** The date a row shows: delivered, else the end of the promise, else its start. */
export function rowDate(item: RepairListItem): { text: string; delivered: boolean } | null {
  const value = item.deliveredAt ?? item.promisedUntil ?? item.promisedAt;
  if (!value) return null;
  const timed = !item.deliveredAt && !item.promisedAllDay;
  return { text: timed ? dateTime(value) : shortDate(value), delivered: Boolean(item.deliveredAt) };
}

export function RepairRow({ item, branchName }: { item: RepairListItem; branchName?: string | null }) {
  const date = rowDate(item);
  const overdue = isOverdue(item);
  const summary = faultSummary(item.faults);
  const below = [item.contactName, summary].filter((part) => part !== "").join(" · ");
  const road = STATUS_ROAD[item.status];
  return (
    <NavLink
      to={`/repairs/${item.id}`}
      className={({ isActive }) => cx("ui-row ui-row-flat rp-row", isActive && "ui-row-on")}
    >
      <span className="rp-row-ticket mono">#{item.ticketNo}</span>
      <span className="rp-row-main">
        <span className="rp-row-device">{item.device}</span>
        {below && <span className="rp-row-below">{below}</span>}
        {(date || branchName) && (
          <span className="rp-row-facts">
            {date && (
              <FactChip
                icon={<CalendarIcon />}
                title={date.delivered ? listTexts.deliveredTitle : listTexts.promisedTitle}
                tone={overdue ? "danger" : undefined}
                label={overdue ? `${listTexts.overdue} · ${date.text}` : date.text}
              />
            )}
            {branchName && <FactChip icon={<ShopIcon />} title={listTexts.branchTitle} label={branchName} />}
          </span>
        )}
      </span>
      <span className="rp-row-status">
        <Badge dot tone={road.tone} label={repairStatusLabels[item.status]} />
      </span>
    </NavLink>
  );
}
