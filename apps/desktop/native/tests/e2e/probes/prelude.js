// Helpers that probes started with the prelude share. A probe is the body of an
// async function; these lines come first in it.
const pause = (ms) => new Promise((r) => setTimeout(r, ms));
// The first truthy value of check() (which may be async), or null after ms.
const until = async (check, ms = 20000) => {
  for (const end = Date.now() + ms; ; await pause(50)) {
    const value = await check();
    if (value || Date.now() > end) return value || null;
  }
};
// The first element of selector under root whose trimmed text is text.
const named = (selector, text, root = document) =>
  [...root.querySelectorAll(selector)].find((el) => el.textContent.trim() === text) ?? null;
const buttonNamed = (text, root = document) => named('button', text, root);
const stage = (name, value) => console.log('E2E-STAGE ' + name + (value === undefined ? '' : ' ' + JSON.stringify(value)));
// The window point (in the X window's pixels) of an element's middle, after bringing it into view.
const windowPoint = async (el) => {
  el.scrollIntoView({ block: 'center' });
  await pause(300);
  const scale = window.outerWidth / window.innerWidth;
  const chrome = window.outerHeight - window.innerHeight * scale;
  const r = el.getBoundingClientRect();
  return { x: Math.round((r.x + r.width / 2) * scale), y: Math.round(chrome + (r.y + r.height / 2) * scale) };
};
// A route of the page, as a link inside it would open it.
const openPath = (path) => {
  history.pushState({}, '', path);
  dispatchEvent(new PopStateEvent('popstate'));
};
const signedInFrame = () => until(() => document.querySelector('[data-testid=user-email]'), 30000);
const text = (el) => (el ? el.textContent.trim() : null);
