// Signs in through the real form: waits for the focused e-mail field, tells the
// test to type (console line "E2E-STAGE sign-in-form"), then waits for the frame.
const until = async (check, ms) => {
  for (const end = Date.now() + ms * timeScale; ; await new Promise((r) => setTimeout(r, 50))) {
    const value = check();
    if (value || Date.now() > end) return value || null;
  }
};
const field = await until(() => {
  const el = document.querySelector('input[type=email]');
  return el && document.activeElement === el ? el : null;
}, 60000);
if (!field) return { signedIn: false, problem: 'no focused sign-in form', text: document.body.innerText.slice(0, 300) };
console.log('E2E-STAGE sign-in-form');
const user = await until(() => document.querySelector('[data-testid=user-email]'), 60000);
return {
  signedIn: user !== null,
  email: user ? user.textContent : null,
  localStorageKeys: Object.keys(localStorage),
  text: user ? '' : document.body.innerText.slice(0, 300),
};
