// The owner's export from the analytics screen, three times: two saves (the test
// presses "Excel olarak indir" with the pointer, and "Klasörde göster" after the
// second), then one that stalls after its first bytes and is cancelled with
// "Vazgeç". The page reports the saved paths and the dialog after the cancel.
const user = await signedInFrame();
if (!user) return { signedIn: false, text: document.body.innerText.slice(0, 300) };
openPath('/analytics');
const exportButton = () => buttonNamed("Excel'e aktar");
if (!(await until(exportButton, 30000))) return { signedIn: true, problem: 'no export button', text: document.body.innerText.slice(0, 400) };
const openDialog = async () => {
  exportButton().click();
  const dialog = await until(() => document.querySelector('dialog[open]'));
  return { dialog, start: await until(() => buttonNamed('Excel olarak indir', dialog)) };
};
const closeDialog = async (dialog) => {
  (buttonNamed('Kapat', dialog) ?? dialog.querySelector('.ui-dialog-close')).click();
  return until(() => !document.querySelector('dialog[open]'));
};

const paths = [];
let revealClicks = 0;
for (const round of ['first', 'second']) {
  const { dialog, start } = await openDialog();
  stage('start-' + round, await windowPoint(start));
  const path = await until(() => dialog.querySelector('.export-path'), 120000);
  if (!path) return { signedIn: true, problem: 'not saved', paths, text: dialog.innerText };
  paths.push(text(path));
  if (round === 'second') {
    const reveal = buttonNamed('Klasörde göster', dialog);
    reveal.addEventListener('click', () => (revealClicks += 1));
    stage('reveal', await windowPoint(reveal));
    await until(() => revealClicks > 0, 30000);
  }
  await closeDialog(dialog);
}

const { dialog, start } = await openDialog();
stage('start-stalled', await windowPoint(start));
const progress = () => text(dialog.querySelector('.export-progress-text'));
const stalled = await until(() => (progress() && progress() !== 'Hazırlanıyor…' ? progress() : null), 60000);
stage('stalled', { progress: stalled, ...(await windowPoint(buttonNamed('Vazgeç', dialog))) });
const back = await until(() => {
  const again = buttonNamed('Excel olarak indir', dialog);
  return again && !again.disabled && !dialog.querySelector('.export-progress') ? again : null;
}, 30000);
const afterCancel = {
  firstState: back !== null,
  open: dialog.open,
  failure: text(dialog.querySelector('[role=alert]')),
  saved: text(dialog.querySelector('.export-saved')),
};
await closeDialog(dialog);
return { signedIn: true, paths, revealClicks, stalled, afterCancel };
