// Signs in through the form, lets the test make the auth service unreachable (F8
// answers), waits until the short-lived access token has expired, then signs out
// with the sidebar's button and times how long the sign-in form takes to come back.
const focusedEmail = () => {
  const el = document.querySelector('input[type=email]');
  return el && document.activeElement === el ? el : null;
};
if (!(await until(focusedEmail, 60000))) return { problem: 'no focused sign-in form' };
stage('sign-in-form');
if (!(await signedInFrame())) return { problem: 'not signed in', text: document.body.innerText.slice(0, 300) };
if (!(await answeredStage('signed-in'))) return { problem: 'the test did not answer' };
await pause(3500);
const button = buttonNamed('Çıkış yap');
if (!button) return { problem: 'no sign-out button' };
const started = Date.now();
button.click();
const form = await until(() => document.querySelector('input[type=email]'), 60000);
return {
  signInForm: form !== null,
  signedIn: document.querySelector('[data-testid=user-email]') !== null,
  ms: Date.now() - started,
};
