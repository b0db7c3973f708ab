// Where a start lands: the signed-in frame or the sign-in form (at most 60 s, scaled).
const until = async (check, ms) => {
  for (const end = Date.now() + ms * timeScale; ; await new Promise((r) => setTimeout(r, 50))) {
    const value = check();
    if (value || Date.now() > end) return value || null;
  }
};
const seen = await until(
  () => document.querySelector('[data-testid=user-email]') || document.querySelector('input[type=email]'),
  60000,
);
const user = document.querySelector('[data-testid=user-email]');
return {
  signedIn: user !== null,
  signInForm: document.querySelector('input[type=email]') !== null,
  email: user ? user.textContent : null,
  localStorageKeys: Object.keys(localStorage),
  text: seen ? '' : document.body.innerText.slice(0, 300),
};
