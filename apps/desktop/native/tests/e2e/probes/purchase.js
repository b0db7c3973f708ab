// A device bought without a seller in the real window, its IMEIs checked at e-Devlet
// through the program's relay. The test types each IMEI into the field the page
// has focused ("E2E-STAGE imei-…"), presses buttons with the pointer and reads the
// clipboard; the page reports what it shows at each stage.
const user = await signedInFrame();
if (!user) return { signedIn: false, text: document.body.innerText.slice(0, 300) };
openPath('/deals/purchase/new');
const step = (id) => document.getElementById(id);
if (!(await until(() => step('step-device'), 30000))) return { signedIn: true, problem: 'no purchase form', text: document.body.innerText.slice(0, 400) };
const branchBar = step('step-branch');
if (branchBar) named('[role=radio]', 'Kadıköy', branchBar)?.click();
buttonNamed('Satıcısız devam et', step('step-seller')).click();
(await until(() => buttonNamed('Yine de devam et'))).click();
await until(() => named('*', 'Satıcı kaydedilmeyecek.', step('step-seller')));
fill(await until(() => step('step-device').querySelector('input[placeholder^="Model ara"]')), 'iPhone 6');
const model = await until(() => [...step('step-device').querySelectorAll('.md-picker-model')].find((m) => named('*', 'Apple iPhone 6', m)));
if (!model) return { signedIn: true, problem: 'no model to pick', text: step('step-device').innerText };
model.click();

const registry = () => step('step-edevlet');
const rows = () => [...registry().querySelectorAll('.registry-row')].map((row) => ({
  imei: text(row.querySelector('.registry-imei')).replace(/\s/g, ''),
  shown: [text(row.querySelector('.registry-mark')), text(row.querySelector('.registry-text strong'))].filter(Boolean).join(' ') || text(row.querySelector('.registry-failed, .registry-muted')),
}));
const stolenBlock = () => text(registry().querySelector('.registry-stolen'));
const save = () => buttonNamed('Kaydet', document.querySelector('.ui-summary'));
// Focuses an IMEI field for the test to type into; resolves with the time the last digit arrived.
const typed = async (label, name) => {
  const field = await until(() => fieldLabelled(label, step('step-device')));
  fill(field, '');
  field.focus();
  let at = null;
  const onInput = () => (at = field.value.replace(/\D/g, '').length === 15 ? performance.now() : null);
  field.addEventListener('input', onInput);
  stage(name);
  await until(() => at !== null && document.activeElement !== field, 60000);
  field.removeEventListener('input', onInput);
  return at;
};
const rowOf = (imei) => rows().find((row) => row.imei === imei);

// IMEI 1: the two-step answer.
const typedAt = await typed('IMEI 1', 'imei-1');
const first = await until(() => (rowOf('356938035640029')?.shown.includes('Kayıtlı') ? rowOf('356938035640029') : null), 30000);
const lookupMs = Math.round(performance.now() - typedAt);
if (!first) return { signedIn: true, problem: 'no registered row', rows: rows() };
stage('registered', { lookupMs, row: first });

// IMEI 2: reported stolen. Saving is barred, in light and in dark.
await typed('IMEI 2', 'imei-2');
const block = await until(() => stolenBlock(), 30000);
const stolen = { block, rows: rows(), saveDisabled: save()?.disabled ?? null };
registry().scrollIntoView({ block: 'center' });
document.activeElement?.blur();
const scheme = (name) => named('button, [role=radio]', name, document.querySelector('.frame-scheme'))?.click();
scheme('Açık');
await pause(400);
await answeredStage('stolen-light', stolen);
scheme('Koyu');
await pause(400);
await answeredStage('stolen-dark', stolen);
scheme('Açık');

// IMEI 2 again: e-Devlet fails for this one; the user opens e-Devlet by hand.
await typed('IMEI 2', 'imei-2-again');
const failedRow = await until(() => registry().querySelector('.registry-failed')?.closest('.registry-row'), 40000);
if (!failedRow) return { signedIn: true, problem: 'no failed row', rows: rows() };
const afterStolen = { block: stolenBlock(), rows: rows() };
stage('manual', await windowPoint(buttonNamed('e-Devlet’i aç', failedRow)));
const hint = await until(() => text(failedRow.querySelector('.registry-manual .registry-muted')), 30000);
await answeredStage('copied', { hint });

// The failed IMEI goes too; the device is bought with IMEI 1 alone.
const second = fieldLabelled('IMEI 2', step('step-device'));
fill(second, '');
second.blur();
await until(() => rows().length === 1);
const details = step('step-details');
named('[role=radio]', 'İkinci el', details).click();
(await until(() => named('strong', 'Kusursuz', details)))?.closest('label').querySelector('input').click();
fill(fieldLabelled('Alış fiyatı', step('step-price')), '10.000');
const ready = await until(() => (save() && !save().disabled ? save() : null), 20000);
if (!ready) return { signedIn: true, problem: 'Kaydet stays disabled', rows: rows(), summary: text(document.querySelector('.ui-summary')) };
let saveClicks = 0;
ready.addEventListener('click', (e) => e.isTrusted && (saveClicks += 1));
details.scrollIntoView({ block: 'start' });
await pause(300);
const inView = ready.getBoundingClientRect();
stage('save', await windowPoint(ready, inView.top < 0 || inView.bottom > innerHeight));
const landed = await until(() => (/^\/stock\/devices\/[0-9a-f-]{36}$/.test(location.pathname) ? location.pathname : null), 40000);
return {
  signedIn: true, lookupMs, first, stolen, afterStolen, hint, landed,
  heading: text(document.querySelector('h1')),
  problems: landed ? [] : [...document.querySelectorAll('[role=alert]')].map(text),
  saveClicks,
  path: location.pathname,
  dialog: text(document.querySelector('dialog[open]')),
};
