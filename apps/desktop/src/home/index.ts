export { TrendBadge, trendOf } from "./TrendBadge";
export { dayAndMonth } from "./labels";
