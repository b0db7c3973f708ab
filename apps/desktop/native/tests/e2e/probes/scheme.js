// Light, then dark: each time the test takes a screenshot and answers with F8.
const until = async (check, ms) => {
  for (const end = Date.now() + ms * timeScale; ; await new Promise((r) => setTimeout(r, 50))) {
    const value = check();
    if (value || Date.now() > end) return value || null;
  }
};
const user = await until(() => document.querySelector('[data-testid=user-email]'), 60000);
if (!user) return { signedIn: false };
let answered = 0;
window.addEventListener('keydown', (e) => { if (e.key === 'F8') answered++; });
const backgrounds = {};
for (const [name, label] of [['light', 'Açık'], ['dark', 'Koyu']]) {
  const button = [...document.querySelectorAll('.frame-scheme button, .frame-scheme [role=radio]')]
    .find((b) => b.textContent.trim() === label);
  if (!button) return { signedIn: true, problem: 'no scheme button ' + label };
  button.click();
  await new Promise((r) => setTimeout(r, 400));
  backgrounds[name] = getComputedStyle(document.body).backgroundColor;
  const before = answered;
  console.log('E2E-STAGE scheme-' + name);
  await until(() => answered > before, 15000);
}
return { signedIn: true, backgrounds };
