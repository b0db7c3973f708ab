// A sale of a device and a product from Merkez in the real window, then its void.
// The test scans the product's barcode into the basket search ("E2E-STAGE scan"),
// presses "Kaydet" and the void's confirmation with the pointer, and looks at the
// stock between the stages; the page reports what it showed.
const [itemId] = ['17e50000-0000-4000-8000-000000000002'];
const user = await signedInFrame();
if (!user) return { signedIn: false, text: document.body.innerText.slice(0, 300) };
openPath('/deals/sale/new?itemId=' + itemId);
const deviceLine = await until(() => document.querySelector('tr.sl-line'), 30000);
if (!deviceLine) return { signedIn: true, problem: 'no basket line', text: document.body.innerText.slice(0, 400) };
fill(fieldLabelled('Satış fiyatı', deviceLine), '25.000');
const search = await until(() => document.querySelector('[role=combobox][aria-label="IMEI, seri no, barkod veya ad"]'));
search.focus();
stage('scan');
const productLine = await until(() => [...document.querySelectorAll('tr.sl-line')].find((row) => row.textContent.includes('Silikon kılıf iPhone 13')), 30000);
if (!productLine) return { signedIn: true, problem: 'the scanned product is not in the basket', text: text(document.querySelector('.ui-summary')) };
const save = await until(() => {
  const button = document.querySelector('.ui-summary .ui-summary-action');
  return button && !button.disabled ? button : null;
}, 20000);
if (!save) return { signedIn: true, problem: 'Kaydet stays disabled', summary: text(document.querySelector('.ui-summary')) };
const summary = text(document.querySelector('.ui-summary'));
stage('save', await windowPoint(save));
const saleId = await until(() => location.pathname.match(/^\/deals\/sale\/([0-9a-f-]{36})$/)?.[1], 40000);
if (!saleId) return { signedIn: true, problem: 'the sale did not open', path: location.pathname, alerts: [...document.querySelectorAll('[role=alert]')].map(text) };
const pane = await until(() => document.querySelector('.dl-detail'));
const voidButton = await until(() => buttonNamed('Satışı iptal et', pane), 20000);
await answeredStage('sold', { saleId });

voidButton.click();
const dialog = await until(() => document.querySelector('dialog[open]'));
fill(await until(() => fieldLabelled('İptal sebebi', dialog)), 'İade');
const confirm = await until(() => {
  const button = buttonNamed('Satışı iptal et', dialog);
  return button && !button.disabled ? button : null;
});
stage('void', await windowPoint(confirm));
const voided = await until(() => !document.querySelector('dialog[open]') && !buttonNamed('Satışı iptal et', document.querySelector('.dl-detail')) && named('*', 'İptal edildi', document.querySelector('.dl-detail')), 40000);
return { signedIn: true, saleId, summary, voided: voided !== null, path: location.pathname };
