// Measuring a large export: the analytics screen's export, three times. Each time
// the test presses "Excel olarak indir" ("E2E-STAGE start-<n>"); the page reports
// the time from that click to "Dosya kaydedildi." and the longest gap between two
// painted frames meanwhile.
const user = await signedInFrame();
if (!user) return { signedIn: false, text: document.body.innerText.slice(0, 300) };
openPath('/analytics');
const exportButton = () => buttonNamed("Excel'e aktar");
if (!(await until(exportButton, 30000))) return { signedIn: true, problem: 'no export button' };
const runs = [];
for (let round = 1; round <= 3; round += 1) {
  exportButton().click();
  const dialog = await until(() => document.querySelector('dialog[open]'));
  const start = await until(() => buttonNamed('Excel olarak indir', dialog));
  let clickedAt = null;
  start.addEventListener('click', (e) => e.isTrusted && (clickedAt = performance.now()), { capture: true, once: true });
  stage('start-' + round, await windowPoint(start));
  await until(() => clickedAt !== null, 60000);
  let longestGap = 0;
  let lastFrame = clickedAt;
  let savedAt = null;
  await new Promise((resolve) => {
    const frame = (now) => {
      longestGap = Math.max(longestGap, now - lastFrame);
      lastFrame = now;
      if (named('p', 'Dosya kaydedildi.', dialog)) {
        savedAt = now;
        resolve();
      } else if (now - clickedAt > 300000) resolve();
      else requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
  runs.push({
    ms: savedAt === null ? null : Math.round(savedAt - clickedAt),
    longestFrameGapMs: Math.round(longestGap),
    path: text(dialog.querySelector('.export-path')),
  });
  (buttonNamed('Kapat', dialog) ?? dialog.querySelector('.ui-dialog-close')).click();
  await until(() => !document.querySelector('dialog[open]'));
}
return { signedIn: true, runs };
