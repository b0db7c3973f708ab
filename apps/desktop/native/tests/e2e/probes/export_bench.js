// Measuring a large export: the analytics screen's export, four times (the test
// makes the fourth file larger). Each time the test presses "Excel olarak indir"
// ("E2E-STAGE start-<n>"); the page reports the time from that click to "Dosya
// kaydedildi." and the longest gap between two painted frames meanwhile, and says
// "E2E-STAGE saved-<n>" once the file is saved. After the third, the same request
// is made alone (fetch and read the body, nothing saved) three times, for the time
// the download itself takes.
const user = await signedInFrame();
if (!user) return { signedIn: false, text: document.body.innerText.slice(0, 300) };
const realFetch = window.fetch;
let exportRequest = null;
// Where the time goes: the body read (the click to the file posted to the shell's
// save route) and the save (the post to its answer).
const marks = {};
window.fetch = (input, init) => {
  if (String(input).includes('/export')) exportRequest = { url: String(input), headers: init?.headers };
  if (!String(input).includes('/__save_download')) return realFetch(input, init);
  marks.sent = performance.now();
  return realFetch(input, init).finally(() => (marks.answered = performance.now()));
};
openPath('/analytics');
const exportButton = () => buttonNamed("Excel'e aktar");
if (!(await until(exportButton, 30000))) return { signedIn: true, problem: 'no export button' };
const runs = [];
const alone = [];
for (let round = 1; round <= 4; round += 1) {
  if (round === 4) {
    for (let i = 0; i < 3; i += 1) {
      const begun = performance.now();
      const answer = await realFetch(exportRequest.url, { headers: exportRequest.headers });
      const size = (await answer.arrayBuffer()).byteLength;
      alone.push({ ms: Math.round(performance.now() - begun), bytes: size });
    }
  }
  exportButton().click();
  const dialog = await until(() => document.querySelector('dialog[open]'));
  const start = await until(() => buttonNamed('Excel olarak indir', dialog));
  for (const key of Object.keys(marks)) delete marks[key];
  let clickedAt = null;
  start.addEventListener('click', (e) => e.isTrusted && (clickedAt = performance.now()), { capture: true, once: true });
  stage('start-' + round, await windowPoint(start));
  await until(() => clickedAt !== null, 60000);
  let longestGap = 0;
  let longestGapWhileSaving = 0;
  let lastFrame = clickedAt;
  let savedAt = null;
  await new Promise((resolve) => {
    const frame = (now) => {
      longestGap = Math.max(longestGap, now - lastFrame);
      if (marks.sent !== undefined && marks.sent < now) longestGapWhileSaving = Math.max(longestGapWhileSaving, now - lastFrame);
      lastFrame = now;
      if (named('p', 'Dosya kaydedildi.', dialog)) {
        savedAt = now;
        resolve();
      } else if (now - clickedAt > 300000 || dialog.textContent.includes('Dosya hazırlanamadı')) resolve();
      else requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
  stage('saved-' + round);
  runs.push({
    ms: savedAt === null ? null : Math.round(savedAt - clickedAt),
    longestFrameGapMs: Math.round(longestGap),
    phases: {
      readBody: Math.round(marks.sent - clickedAt),
      save: Math.round(marks.answered - marks.sent),
      toShown: Math.round(savedAt - marks.answered),
      longestFrameGapAfterThePost: Math.round(longestGapWhileSaving),
    },
    path: text(dialog.querySelector('.export-path')),
  });
  (buttonNamed('Kapat', dialog) ?? dialog.querySelector('.ui-dialog-close')).click();
  await until(() => !document.querySelector('dialog[open]'));
}
return { signedIn: true, runs, alone };
