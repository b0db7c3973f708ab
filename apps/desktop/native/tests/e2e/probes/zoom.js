// Chooses a zoom in the sidebar, then lets the test press Ctrl+minus; the CSS
// viewport width shows the webview's zoom (window width / zoom).
const until = async (check, ms) => {
  for (const end = Date.now() + ms * timeScale; ; await new Promise((r) => setTimeout(r, 50))) {
    const value = check();
    if (value || Date.now() > end) return value || null;
  }
};
const user = await until(() => document.querySelector('[data-testid=user-email]'), 60000);
if (!user) return { signedIn: false, text: document.body.innerText.slice(0, 300) };
const select = [...document.querySelectorAll('label')]
  .find((l) => l.textContent.includes('Yazı boyutu'))
  ?.querySelector('select');
if (!select) return { signedIn: true, problem: 'no zoom choice' };
// Wait until the frame's first application of its step has reached the webview.
await until(() => Math.abs(window.innerWidth * Number(select.value) - window.outerWidth) < 3, 5000);
const start = { width: window.innerWidth, stored: localStorage.getItem('tamrel.zoom'), chosen: select.value };
select.value = '1.5';
select.dispatchEvent(new Event('change', { bubbles: true }));
await until(() => window.innerWidth !== start.width, 5000);
const chosen = { width: window.innerWidth, stored: localStorage.getItem('tamrel.zoom'), chosen: select.value };
console.log('E2E-STAGE zoom-chosen');
await until(() => localStorage.getItem('tamrel.zoom') !== '1.5', 10000);
await until(() => window.innerWidth !== chosen.width, 5000);
const keyed = { width: window.innerWidth, stored: localStorage.getItem('tamrel.zoom'), chosen: select.value };
return { signedIn: true, start, chosen, keyed };
