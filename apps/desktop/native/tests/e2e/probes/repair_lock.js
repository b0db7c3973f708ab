// An open ticket with a PIN lock: the page reveals it, and the test presses "Kopyala"
// with the real pointer (after "E2E-STAGE lock {x,y}"); the page reports the value.
const user = await until(() => document.querySelector('[data-testid=user-email]'), 60000);
if (!user) return { signedIn: false };
[...document.querySelectorAll('aside a')].find((a) => a.textContent.trim() === 'Servis')?.click();
await until(() => document.querySelector('.rp-row'), 20000);
let card = null;
for (const row of [...document.querySelectorAll('.rp-row')].slice(0, 40)) {
  row.click();
  const ticket = row.querySelector('.rp-row-ticket').textContent.trim();
  const pane = await until(() => document.querySelector('.rp-detail h2')?.textContent.includes(ticket + ' ') && document.querySelector('.rp-detail .rp-notify'), 10000);
  const title = pane && [...document.querySelectorAll('.rp-detail .ui-card-title')].find((t) => t.textContent.trim() === 'Cihaz şifresi · PIN');
  if (title) {
    card = title.closest('.ui-card');
    break;
  }
}
if (!card) return { signedIn: true, problem: 'no open ticket with a PIN', titles: [...document.querySelectorAll('.ui-card-title')].map((t) => t.textContent) };
buttonNamed('Göster', card).click();
const copy = await until(() => buttonNamed('Kopyala', card), 10000);
const value = card.querySelector('.rp-secret-shown').textContent;
copy.scrollIntoView({ block: 'center' });
await new Promise((r) => setTimeout(r, 300));
const scale = window.outerWidth / window.innerWidth;
const chrome = window.outerHeight - window.innerHeight * scale;
const r = copy.getBoundingClientRect();
console.log('E2E-STAGE lock ' + JSON.stringify({ x: Math.round((r.x + r.width / 2) * scale), y: Math.round(chrome + (r.y + r.height / 2) * scale) }));
const copied = await until(() => buttonNamed('Kopyalandı', card), 10000);
return { signedIn: true, value, copied: Boolean(copied) };
