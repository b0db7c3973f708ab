// The ordinary print fixture's repair detail with labels printed through the system
// print dialog (a raw queue chosen too, so that a label sent the other way would
// show): the test presses Ctrl+P, sees the dialog and closes it with Escape.
const { failure, menu, dialog, chosen } = await chooseQueueInPrinterSettings();
if (failure) return failure;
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
