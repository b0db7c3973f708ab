// The ordinary print fixture's repair detail with labels printed through the system
// print dialog (a raw queue chosen too, so that a label sent the other way would
// show): the test presses Ctrl+P, sees the dialog and closes it with Escape.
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
const mode = named('[role=radio]', 'Yazdırma penceresiyle', dialog);
mode?.click();
const hint = await until(() => named('p.pr-hint', 'Diğer etiket yazıcıları: sistemin yazdırma penceresi açılır, yazıcıyı ve kağıt boyutunu oradan seçersiniz (50×30 mm).', dialog));
buttonNamed('Tamam', dialog).click();
await until(() => !document.querySelector('dialog[open]'));
document.activeElement?.blur();
let printCalls = 0;
const print = window.print.bind(window);
window.print = () => {
  printCalls += 1;
  return print();
};
stage('menu-ready', { chosen, dialogMode: hint !== null });
await until(() => printCalls > 0, 60000);
// The label is what the paper shows: the QR beside the ticket's texts.
const root = document.getElementById('print-root');
return { signedIn: true, chosen, printCalls, line: text(menu.querySelector('.pr-line')), printed: root ? root.innerText : null };
