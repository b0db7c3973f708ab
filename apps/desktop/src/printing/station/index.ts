// The print station: the sidebar's server and panel, and its print settings section.
export { PrintCounterSettings } from "./PrintCounterSettings";
export { PrintQueueServer } from "./PrintQueueServer";
