// This computer made its branch's print station from the print settings: the test
// chooses the raw queue and the branch with the keyboard and ticks serving with the
// pointer; the page then reports the sidebar panel and each phone label's notice.
const { failure, dialog, chosen } = await chooseQueueInPrinterSettings();
if (failure) return failure;
const section = await until(() => dialog.querySelector('[data-testid=print-counter-settings]'));
if (!section) return { signedIn: true, chosen, problem: 'no print station section', text: dialog.innerText };
const serve = section.querySelector('input[type=checkbox]');
stage('serve-point', await windowPoint(serve));
const branchSelect = await until(() => section.querySelector('select'), 30000);
if (!branchSelect) return { signedIn: true, chosen, problem: 'serving not ticked', checked: serve.checked };
branchSelect.focus();
stage('choose-branch', { options: [...branchSelect.options].map((o) => o.text) });
const branch = await until(() => (branchSelect.value ? branchSelect.selectedOptions[0].text : null), 30000);
buttonNamed('Tamam', dialog).click();
await until(() => !document.querySelector('dialog[open]'));
const panel = () => document.querySelector('[data-testid=print-counter-panel]');
const ready = await until(() => (panel()?.querySelector('.pc-ready') ? text(panel()) : null), 30000);
stage('serving', { chosen, branch, panel: ready ?? text(panel()) });
// Every notice title seen, in order: a notice leaves after a few seconds.
const seen = [];
const watch = setInterval(() => {
  for (const title of document.querySelectorAll('.ui-toast-title')) if (!seen.includes(text(title))) seen.push(text(title));
}, 50);
await until(() => seen.length >= 1, 60000);
stage('printed', { toasts: [...seen] });
await until(() => seen.length >= 2, 90000);
clearInterval(watch);
return {
  signedIn: true,
  chosen,
  branch,
  panel: ready,
  toasts: seen,
  stored: JSON.parse(localStorage.getItem('tamrel.print') ?? 'null'),
};
