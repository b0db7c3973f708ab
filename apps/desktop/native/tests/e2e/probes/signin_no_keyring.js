// Signs in through the form where the keyring cannot keep the session, and reports
// whether the frame came and what the page said about it.
const notice = 'Oturumunuz bu bilgisayarda saklanamadı; program kapanınca yeniden giriş yapmanız gerekecek.';
const focusedEmail = () => {
  const el = document.querySelector('input[type=email]');
  return el && document.activeElement === el ? el : null;
};
if (!(await until(focusedEmail, 60000))) return { problem: 'no focused sign-in form' };
stage('sign-in-form');
const user = await signedInFrame();
const told = await until(() => document.body.innerText.includes(notice), 10000);
await pause(1000);  // a second notice would come by now
return {
  signedIn: user !== null,
  email: text(user),
  notices: document.body.innerText.split(notice).length - 1,
  told: told === true,
  sessionInLocalStorage: Object.keys(localStorage).some((key) => key.includes('auth-token')),
  text: user ? '' : document.body.innerText.slice(0, 300),
};
