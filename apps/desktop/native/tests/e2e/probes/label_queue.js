// The ordinary print fixture's repair detail: the printer settings are opened and
// the test chooses the raw queue with the keyboard, presses "Test etiketi bas" with
// the pointer, then presses Ctrl+P twice (the second time with the queue paused).
// The page reports each outcome line it shows.
const user = await signedInFrame();
if (!user) return { signedIn: false, text: document.body.innerText.slice(0, 300) };
openPath('/repairs/7c1d9e2a-4b3f-4a51-8e6d-2f9b0c1a3d01');
const menu = await until(() => document.querySelector('.pr-menu'), 30000);
if (!menu) return { signedIn: true, problem: 'no print menu', text: document.body.innerText.slice(0, 400) };
buttonNamed('Yazıcı ayarları', menu).click();
const dialog = await until(() => document.querySelector('dialog[open]'));
const select = await until(() => {
  const found = dialog?.querySelector('select.pr-select');
  return found && found.options.length > 2 ? found : null;
}, 20000);
if (!select) return { signedIn: true, problem: 'no queue listed', text: dialog?.innerText };
select.focus();
stage('choose-queue', { options: [...select.options].map((o) => o.value) });
const chosen = await until(() => select.value || null, 30000);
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
