// Opens the stock screen, leaves nothing focused and tells the test to scan
// ("E2E-STAGE stock-ready"); then waits for the scanned device's detail.
const user = await until(() => document.querySelector('[data-testid=user-email]'), 60000);
if (!user) return { signedIn: false, text: document.body.innerText.slice(0, 300) };
const link = [...document.querySelectorAll('aside a')].find((a) => a.textContent.trim() === 'Stok');
if (!link) return { signedIn: true, problem: 'no stock entry' };
link.click();
const row = await until(() => document.querySelector('.st-row'), 20000);
if (!row) return { signedIn: true, problem: 'no stock rows', text: document.body.innerText.slice(0, 300) };
document.activeElement?.blur();
const listPath = location.pathname;
console.log('E2E-STAGE stock-ready');
const heading = await until(() => location.pathname !== listPath && document.querySelector('.st-pane h2'), 30000);
const search = document.querySelector('input[type=search]');
return {
  signedIn: true,
  path: location.pathname,
  heading: heading ? heading.textContent : null,
  search: search ? search.value : null,
};
