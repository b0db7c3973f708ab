// The page's own update code, bundled for the end-to-end test page: the probe script
// drives the updater through these, exactly as the app frame does.
import { checkForUpdate, progressTracker } from "../../../../src/app/updates";
import { invokeCommand, ShellChannel } from "../../../../src/data/bridge";

Object.assign(window, { e2e: { checkForUpdate, progressTracker, invokeCommand, ShellChannel } });
document.documentElement.dataset.ready = "1";
