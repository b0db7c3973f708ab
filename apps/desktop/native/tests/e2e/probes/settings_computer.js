// Opens Ayarlar → Bu bilgisayar, reads the program's version line, then opens the
// printer settings from there and reports the dialog's title.
const user = await until(() => document.querySelector('[data-testid=user-email]'), 60000);
if (!user) return { signedIn: false, text: document.body.innerText.slice(0, 300) };
[...document.querySelectorAll('aside a')].find((a) => a.textContent.trim() === 'Ayarlar')?.click();
const nav = await until(() => document.querySelector('nav[aria-label=Ayarlar]'), 20000);
if (!nav) return { signedIn: true, problem: 'no settings navigation' };
buttonNamed('Bu bilgisayar', nav)?.click();
const version = await until(() => document.querySelector('.settings-version'), 10000);
const open = await until(() => buttonNamed('Yazıcı ayarları', document.querySelector('.settings-content')), 10000);
open?.click();
const dialog = await until(() => document.querySelector('dialog[open]'), 10000);
return {
  signedIn: true,
  version: version ? version.textContent : null,
  dialogTitle: dialog ? dialog.querySelector('h2')?.textContent ?? '' : null,
};
