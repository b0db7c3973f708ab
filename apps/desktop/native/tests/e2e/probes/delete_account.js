// Deletes the signed-in account through Ayarlar → Profilim → "Hesabımı sil…" and
// waits for the sign-in form.
const user = await until(() => document.querySelector('[data-testid=user-email]'), 60000);
if (!user) return { signedIn: false, text: document.body.innerText.slice(0, 300) };
const email = user.textContent;
[...document.querySelectorAll('aside a')].find((a) => a.textContent.trim() === 'Ayarlar')?.click();
const nav = await until(() => document.querySelector('nav[aria-label=Ayarlar]'), 20000);
if (!nav) return { signedIn: true, problem: 'no settings navigation' };
buttonNamed('Profilim', nav)?.click();
const ask = await until(() => buttonNamed('Hesabımı sil…', document), 10000);
if (!ask) return { signedIn: true, problem: 'no delete button' };
ask.click();
const dialog = await until(() => document.querySelector('dialog[open]'), 10000);
const field = dialog?.querySelector('input');
if (!field) return { signedIn: true, problem: 'no confirmation field' };
// A controlled input takes a value through the native setter and an input event.
Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, 'SİL');
field.dispatchEvent(new Event('input', { bubbles: true }));
const confirm = await until(() => {
  const button = buttonNamed('Hesabımı kalıcı olarak sil', dialog);
  return button && !button.disabled ? button : null;
}, 5000);
if (!confirm) return { signedIn: true, problem: 'confirmation stayed disabled' };
confirm.click();
const form = await until(() => document.querySelector('input[type=email]'), 20000);
return { signedIn: document.querySelector('[data-testid=user-email]') !== null, deletedEmail: email, signInForm: form !== null };
