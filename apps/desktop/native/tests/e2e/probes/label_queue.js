// The ordinary print fixture's repair detail: the printer settings are opened and
// the test chooses the raw queue with the keyboard, presses "Test etiketi bas" with
// the pointer, then presses Ctrl+P twice (the second time with the queue paused).
// The page reports each outcome line it shows.
const { failure, menu, dialog, chosen } = await chooseQueueInPrinterSettings();
if (failure) return failure;
const statusLine = () => text(dialog.querySelector('[data-testid=printer-status]'));
const status = await until(() => (statusLine() && statusLine() !== 'Bağlantı kontrol ediliyor…' ? statusLine() : null), 20000);
const outcome = (root) => text(root.querySelector('.pr-line'));
const settled = (root, before) => until(() => {
  const now = outcome(root);
  return now && now !== 'Gönderiliyor…' && now !== before ? now : null;
}, 60000);
stage('queue-chosen', await windowPoint(buttonNamed('Test etiketi bas', dialog)));
const tested = await settled(dialog, null);
buttonNamed('Tamam', dialog).click();
await until(() => !document.querySelector('dialog[open]'));
document.activeElement?.blur();
stage('menu-ready', { tested });
const printed = await settled(menu, null);
stage('printed', { printed });
const paused = await settled(menu, printed);
return { signedIn: true, chosen, status, tested, printed, paused, stored: JSON.parse(localStorage.getItem('tamrel.print') ?? 'null') };
