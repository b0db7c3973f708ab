// The till's entries; the test presses Ctrl+N in the window and the page reports
// the form that opened.
const user = await signedInFrame();
if (!user) return { signedIn: false, text: document.body.innerText.slice(0, 300) };
openPath('/money');
const heading = await until(() => named('h1', 'Gelir / gider'), 30000);
if (!heading) return { signedIn: true, problem: 'no till screen', text: document.body.innerText.slice(0, 400) };
await until(() => document.querySelector('.money-row'), 30000);
document.activeElement?.blur();
const before = document.querySelectorAll('dialog[open]').length;
stage('money-ready', { dialogs: before });
const dialog = await until(() => document.querySelector('dialog[open]'), 30000);
return {
  signedIn: true,
  path: location.pathname,
  dialogsBefore: before,
  title: dialog ? text(dialog.querySelector('h2')) : null,
  focusedInForm: dialog ? dialog.contains(document.activeElement) : false,
};
