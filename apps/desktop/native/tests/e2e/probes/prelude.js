// Helpers that probes started with the prelude share. A probe is the body of an
// async function; these lines come first in it.
const pause = (ms) => new Promise((r) => setTimeout(r, ms));
// The first truthy value of check() (which may be async), or null after ms.
const until = async (check, ms = 20000) => {
  for (const end = Date.now() + ms * timeScale; ; await pause(50)) {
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
const windowPoint = async (el, scroll = true) => {
  if (scroll) el.scrollIntoView({ block: 'center' });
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
const signedInFrame = () => until(() => document.querySelector('[data-testid=user-email]'), 60000);
const text = (el) => (el ? el.textContent.trim() : null);
// The form control a label names (by its "for", its inner control or an aria-label).
const fieldLabelled = (name, root = document) => {
  const labels = [...root.querySelectorAll('label')];
  const label = labels.find((l) => l.textContent.trim() === name) ?? labels.find((l) => l.textContent.trim().startsWith(name));
  if (label) return label.htmlFor ? document.getElementById(label.htmlFor) : label.querySelector('input, select, textarea');
  return root.querySelector(`[aria-label="${name}"]`);
};
// A value put into a controlled field the way typing would announce it.
const fill = (input, value) => {
  Object.getOwnPropertyDescriptor(Object.getPrototypeOf(input), 'value').set.call(input, value);
  input.dispatchEvent(new Event('input', { bubbles: true }));
};
// A stage the test answers with F8 once it has done its part (a screenshot, a look
// at the clipboard).
let f8Presses = 0;
window.addEventListener('keydown', (e) => e.key === 'F8' && (f8Presses += 1), true);
const answeredStage = async (name, value) => {
  const before = f8Presses;
  stage(name, value);
  return until(() => f8Presses > before, 60000);
};
// The ordinary print fixture's repair detail with its printer settings open; the test
// chooses a queue with the keyboard at the stage "choose-queue". Gives { menu, dialog,
// chosen }, or { failure } with what the probe should report instead.
const chooseQueueInPrinterSettings = async () => {
  const user = await signedInFrame();
  if (!user) return { failure: { signedIn: false, text: document.body.innerText.slice(0, 300) } };
  openPath('/repairs/7c1d9e2a-4b3f-4a51-8e6d-2f9b0c1a3d01');
  const menu = await until(() => document.querySelector('.pr-menu'), 30000);
  if (!menu) return { failure: { signedIn: true, problem: 'no print menu', text: document.body.innerText.slice(0, 400) } };
  buttonNamed('Yazıcı ayarları', menu).click();
  const dialog = await until(() => document.querySelector('dialog[open]'));
  const select = await until(() => {
    const found = dialog?.querySelector('select.pr-select');
    return found && found.options.length > 2 ? found : null;
  }, 20000);
  if (!select) return { failure: { signedIn: true, problem: 'no queue listed', text: dialog?.innerText } };
  select.focus();
  stage('choose-queue', { options: [...select.options].map((o) => o.value) });
  const chosen = await until(() => select.value || null, 30000);
  return { menu, dialog, chosen };
};
