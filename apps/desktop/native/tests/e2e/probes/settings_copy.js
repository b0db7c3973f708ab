// Opens Ayarlar → Ekip, focuses the first pending code's "Kopyala" button and tells
// the test to press it from the keyboard ("E2E-STAGE copy"); then reports whether
// the button claimed the copy and which code it copied.
const until = async (check, ms) => {
  for (const end = Date.now() + ms * timeScale; ; await new Promise((r) => setTimeout(r, 50))) {
    const value = check();
    if (value || Date.now() > end) return value || null;
  }
};
const user = await until(() => document.querySelector('[data-testid=user-email]'), 60000);
if (!user) return { signedIn: false, text: document.body.innerText.slice(0, 300) };
[...document.querySelectorAll('aside a')].find((a) => a.textContent.trim() === 'Ayarlar')?.click();
const nav = await until(() => document.querySelector('nav[aria-label=Ayarlar]'), 20000);
[...(nav?.querySelectorAll('button') ?? [])].find((b) => b.textContent.trim() === 'Ekip')?.click();
const row = await until(() => document.querySelector('[data-testid=pending-invitation]'), 20000);
if (!row) return { signedIn: true, problem: 'no pending code', text: document.body.innerText.slice(0, 300) };
const code = row.querySelector('strong').textContent;
const button = [...row.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Kopyala');
const clicks = [];
button.addEventListener('click', (e) => clicks.push({ trusted: e.isTrusted }));
const api = { asyncClipboard: typeof navigator.clipboard?.writeText === 'function', secure: window.isSecureContext };
button.scrollIntoView({ block: 'center' });
button.focus();
console.log('E2E-STAGE copy ' + JSON.stringify({ focused: document.activeElement === button }));
const claimed = await until(() => button.textContent.trim() === 'Kopyalandı', 4000);
return { signedIn: true, code, claimed: Boolean(claimed), clicks, api };
