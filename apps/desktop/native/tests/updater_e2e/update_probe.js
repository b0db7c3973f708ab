// Runs in the page at every start (the body of an async function). The first start
// finds the release, installs it with progress, keeps what it saw in local storage
// (the restart ends this process before its answer could be printed) and restarts.
// The restarted program answers both starts: what the first saw, and its own check.
const e2e = window.e2e;
const earlier = localStorage.getItem('e2e.install');
let release;
try {
  release = await e2e.checkForUpdate();
} catch (error) {
  return { first: { checkError: String(error) }, second: null };
}
if (earlier !== null) return { first: JSON.parse(earlier), second: { release } };
if (release === null) return { first: null, second: { release } };

const events = [];
const percents = [];
const track = e2e.progressTracker((percent) => percents.push(percent));
const onEvent = new e2e.ShellChannel((message) => {
  events.push(message);
  track(message);
});
try {
  await e2e.invokeCommand('plugin:updater|download_and_install', { onEvent, rid: release.rid });
} catch (error) {
  return { first: { release, events, percents, error: String(error) }, second: null };
}
localStorage.setItem('e2e.install', JSON.stringify({ release, events, percents }));
await e2e.invokeCommand('plugin:process|restart', {});
return { restarting: true };
