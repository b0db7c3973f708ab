// Where the sidebar's sections lie in its scrolling column at 100 % (light, then
// dark) and at 150 %: after each stage the test takes a screenshot and answers F8.
const until = async (check, ms) => {
  for (const end = Date.now() + ms * timeScale; ; await new Promise((r) => setTimeout(r, 50))) {
    const value = check();
    if (value || Date.now() > end) return value || null;
  }
};
const user = await until(() => document.querySelector('[data-testid=user-email]'), 60000);
if (!user) return { signedIn: false, text: document.body.innerText.slice(0, 300) };
let answered = 0;
window.addEventListener('keydown', (e) => { if (e.key === 'F8') answered++; });
const column = document.querySelector('[data-testid=sidebar-column]');
const zoom = [...document.querySelectorAll('label')].find((l) => l.textContent.includes('Yazı boyutu'))?.querySelector('select');
if (!column || !zoom) return { signedIn: true, problem: 'no sidebar column or zoom choice' };
const box = (element) => {
  const r = element.getBoundingClientRect();
  return { top: r.top, bottom: r.bottom };
};
const inside = (element) => {
  const outer = box(column);
  const inner = box(element);
  return inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5;
};
const links = () => [...column.querySelectorAll('nav a')];
const measure = () => {
  const nav = column.querySelector('nav');
  return {
    zoom: zoom.value,
    innerHeight: window.innerHeight,
    outerHeight: window.outerHeight,
    scrollTop: column.scrollTop,
    scrolls: column.scrollHeight > column.clientHeight + 1,
    navScrolls: nav.scrollHeight > nav.clientHeight + 1,
    labels: links().map((a) => a.textContent),
    firstInside: inside(links()[0]),
    lastInside: inside(links().at(-1)),
  };
};
const stages = {};
for (const [name, step, scheme] of [['100-light', '1', 'Açık'], ['100-dark', '1', 'Koyu'], ['150-light', '1.5', 'Açık']]) {
  [...document.querySelectorAll('.frame-scheme [role=radio]')].find((b) => b.textContent.trim() === scheme)?.click();
  if (zoom.value !== step) {
    zoom.value = step;
    zoom.dispatchEvent(new Event('change', { bubbles: true }));
  }
  // The step has reached the webview when the CSS viewport is the window divided by it.
  await until(() => Math.abs(window.innerWidth * Number(step) - window.outerWidth) < 3, 5000);
  await document.fonts.ready;
  await new Promise((r) => setTimeout(r, 400));
  column.scrollTo(0, 0);
  stages[name] = measure();
  if (step === '1.5') {
    // Every section, and the foot's last button, is reached by scrolling the one column.
    const signOut = [...column.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Çıkış yap');
    stages[name].reached = [...links(), signOut].map((element) => {
      element.scrollIntoView({ block: 'nearest' });
      return inside(element);
    });
    stages[name].scrolledTo = column.scrollTop;
    column.scrollTo(0, 0);
  }
  console.log('E2E-STAGE sidebar-' + name);
  const before = answered;
  await until(() => answered > before, 15000);
}
zoom.value = '1';
zoom.dispatchEvent(new Event('change', { bubbles: true }));
return { signedIn: true, stages };
