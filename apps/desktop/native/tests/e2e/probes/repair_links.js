// A ready ticket whose customer has a phone: the test clicks "WhatsApp ile gönder"
// with the real pointer (after "E2E-STAGE notify {x,y}"), then "Tarayıcıda aç" in
// the tracking dialog (after "E2E-STAGE tracking {x,y}"); the page reports what the
// addresses must be.
const user = await until(() => document.querySelector('[data-testid=user-email]'), 60000);
if (!user) return { signedIn: false };
[...document.querySelectorAll('aside a')].find((a) => a.textContent.trim() === 'Servis')?.click();
await until(() => document.querySelector('.rp-row'), 20000);
[...document.querySelectorAll('[role=tab]')].find((t) => t.textContent.startsWith('Hazır'))?.click();
await new Promise((r) => setTimeout(r, 800));
// Window coordinates: the page may be zoomed, and the menu bar sits above the webview.
const centre = (el) => {
  const scale = window.outerWidth / window.innerWidth;
  const chrome = window.outerHeight - window.innerHeight * scale;
  const r = el.getBoundingClientRect();
  return { x: Math.round((r.x + r.width / 2) * scale), y: Math.round(chrome + (r.y + r.height / 2) * scale) };
};
let whatsApp = null;
for (const row of [...document.querySelectorAll('.rp-row')].slice(0, 15)) {
  row.click();
  const ticket = row.querySelector('.rp-row-ticket').textContent.trim();
  const pane = await until(() => document.querySelector('.rp-detail h2')?.textContent.includes(ticket + ' ') && document.querySelector('.rp-detail .rp-notify'), 10000);
  const button = pane && buttonNamed('WhatsApp ile gönder', document.querySelector('.rp-detail'));
  if (button && !button.disabled) {
    whatsApp = button;
    break;
  }
}
if (!whatsApp) return { signedIn: true, problem: 'no ready ticket with a phone' };
whatsApp.scrollIntoView({ block: 'center' });
await new Promise((r) => setTimeout(r, 300));
const repairId = location.pathname.split('/').pop();
const heading = document.querySelector('.rp-detail h2').textContent;
console.log('E2E-STAGE notify ' + JSON.stringify(centre(whatsApp)));
await new Promise((r) => setTimeout(r, 3000));
buttonNamed('Takip Linki', document.querySelector('.rp-detail')).click();
const dialog = await until(() => document.querySelector('dialog[open]'), 5000);
const link = dialog.querySelector('.rp-link-button').textContent.trim();
const open = buttonNamed('Tarayıcıda aç', dialog);
console.log('E2E-STAGE tracking ' + JSON.stringify(centre(open)));
await new Promise((r) => setTimeout(r, 3000));
return { signedIn: true, repairId, heading, link };
