// Puts the print station in its two places at start-up: the sidebar's foot and the
// print settings dialog. Its code loads on first use, as a chunk of its own.
import { lazy, Suspense } from "react";
import { registerPrintCounterSettings } from "../printing/PrintCounterSlot";
import { registerPrintStation } from "./PrintStationSlot";

const stationModule = () => import("../printing/station");
const LazyServer = lazy(() => stationModule().then((station) => ({ default: station.PrintQueueServer })));
const LazySettings = lazy(() => stationModule().then((station) => ({ default: station.PrintCounterSettings })));

function StationServer() {
  return (
    <Suspense fallback={null}>
      <LazyServer />
    </Suspense>
  );
}

function StationSettings() {
  return (
    <Suspense fallback={null}>
      <LazySettings />
    </Suspense>
  );
}

export function registerPrintingStation(): void {
  registerPrintStation(StationServer);
  registerPrintCounterSettings(StationSettings);
}
