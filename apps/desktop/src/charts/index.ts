export { BarChart, type BarChartProps } from "./BarChart";
export { ChartLegend, type ChartSeries } from "./ChartLegend";
export { HorizontalBars, type HorizontalBarRow } from "./HorizontalBars";
export { LineChart, type LineChartProps } from "./LineChart";
export { clampTooltip } from "./geometry";
