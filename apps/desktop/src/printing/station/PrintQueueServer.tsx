// This computer as its branch's print station, mounted once in the sidebar: while
// serving is on inside the program it runs one station for the shop and branch,
// and shows its state in the panel.
import { useEffect, useRef } from "react";
import { useNavigate } from "react-router-dom";
import { isShell } from "../../data/bridge";
import type { Branch } from "../../data/account";
import { useReadyShop } from "../../data/shop";
import { getRepair } from "../../records/repairs/api";
import { showToast } from "../../ui/toasts";
import { printerStatus, printRaw } from "../printers";
import { getPrintSettings, usePrintSettings } from "../settings";
import { claimJob, finishJob, takeCounter } from "./counters";
import { browserSocketEnvironment } from "./environment";
import { buildPrintDevice } from "./identity";
import { PrintCounterPanel } from "./PrintCounterPanel";
import { startStation, type StationDeps } from "./service";
import { printCounterSocket } from "./socket";

/** The branches a station may serve: those not locked. */
export function servableBranches(branches: readonly Branch[]): Branch[] {
  return branches.filter((branch) => !branch.locked);
}

/** The chosen branch when it may be served; else the only one that may; else none. */
export function servedBranch(branches: readonly Branch[], queueBranchId: string | undefined): Branch | null {
  const open = servableBranches(branches);
  return open.find((branch) => branch.id === queueBranchId) ?? (open.length === 1 ? open[0] : null);
}

export function PrintQueueServer() {
  const settings = usePrintSettings();
  const shop = useReadyShop();
  if (!isShell() || !settings.serveQueue) return null;
  const branch = servedBranch(shop.branches, settings.queueBranchId);
  return (
    <>
      {branch && <Station shopId={shop.shopId} shopName={shop.shopName} branchId={branch.id} />}
      <PrintCounterPanel branch={branch} />
    </>
  );
}

function Station({ shopId, shopName, branchId }: { shopId: string; shopName: string; branchId: string }) {
  const navigate = useNavigate();
  const navigateRef = useRef(navigate);
  navigateRef.current = navigate;

  useEffect(() => {
    const environment = browserSocketEnvironment();
    const deps: StationDeps = {
      settings: getPrintSettings,
      device: buildPrintDevice,
      connect: (shop, branch, deviceSource, handlers) =>
        printCounterSocket(shop, branch, deviceSource, handlers, environment),
      take: takeCounter,
      claim: claimJob,
      finish: finishJob,
      fetchRepair: getRepair,
      printRaw,
      printerStatus,
      notify: (toast) => void showToast(toast),
      openRepair: (repairId) => navigateRef.current(`/repairs/${repairId}`),
    };
    return startStation({ shopId, shopName, branchId }, deps);
  }, [shopId, shopName, branchId]);

  return null;
}
