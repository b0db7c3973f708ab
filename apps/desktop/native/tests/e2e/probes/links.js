// Links clicked in the page: the test clicks the three links below with the real
// pointer (after "E2E-STAGE links {rects}"); then the page's own openExternal runs
// from the sign-up screen's privacy link, and the opener is called directly.
const until = async (check, ms) => {
  for (const end = Date.now() + ms * timeScale; ; await new Promise((r) => setTimeout(r, 50))) {
    const value = check();
    if (value || Date.now() > end) return value || null;
  }
};
if (!(await until(() => document.querySelector('input[type=email]'), 60000))) return { problem: 'no sign-in form' };
const start = location.href;
const links = [
  ['whatsapp', 'https://wa.me/905551112233?text=' + encodeURIComponent('Cihazınız hazır. Takip: TR-1042')],
  ['tracking', 'https://takip.tamrel.app/r/7f1c2e9a'],
  ['tel', 'tel:+905551112233'],
];
const box = document.createElement('div');
box.style.cssText = 'position:fixed;left:100px;top:100px;z-index:99999;display:flex;gap:20px;padding:20px;background:#fff';
for (const [name, href] of links) {
  const a = document.createElement('a');
  a.href = href;
  a.target = '_blank';
  a.dataset.name = name;
  a.textContent = name;
  a.style.cssText = 'display:block;width:120px;height:40px;background:#ddd';
  box.append(a);
}
document.body.append(box);
const clicks = [];
document.addEventListener('click', (e) => {
  const a = e.target.closest && e.target.closest('a[data-name]');
  if (a) clicks.push({ name: a.dataset.name, trusted: e.isTrusted });
});
// Window coordinates: the application menu bar sits above the webview.
const chrome = window.outerHeight - window.innerHeight;
const rects = Object.fromEntries(
  [...box.children].map((a) => {
    const r = a.getBoundingClientRect();
    return [a.dataset.name, { x: Math.round(r.x + r.width / 2), y: Math.round(chrome + r.y + r.height / 2) }];
  }),
);
console.log('E2E-STAGE links ' + JSON.stringify(rects));
await until(() => clicks.length >= links.length, 15000);
await new Promise((r) => setTimeout(r, 500));
box.remove();
const afterClicks = location.href;

// The page's openExternal: the privacy link of the sign-up form.
document.querySelector('a[href="/sign-up"]')?.click();
const privacy = await until(
  () => [...document.querySelectorAll('button.auth-link')].find((b) => /gizlilik/i.test(b.textContent)),
  5000,
);
privacy?.click();
const call = (url) =>
  window.__SHELL_BRIDGE__.invoke('plugin:opener|open_url', { url }).then(
    () => 'ok',
    (e) => 'error: ' + String(e && e.message ? e.message : e),
  );
const direct = { whatsapp: await call(links[0][1]), tel: await call('tel:+905551112233') };
await new Promise((r) => setTimeout(r, 300));
return { start, afterClicks, clicks, privacyFound: Boolean(privacy), direct, end: location.href };
