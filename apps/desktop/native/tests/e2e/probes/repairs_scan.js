// Opens the service desk, leaves nothing focused and tells the test which ticket's
// label to scan ("E2E-STAGE repairs-ready <id>"); waits for that ticket's pane, says
// so ("E2E-STAGE ticket-open"), then waits for Ctrl+N to reach the new form.
const user = await until(() => document.querySelector('[data-testid=user-email]'), 60000);
if (!user) return { signedIn: false, text: document.body.innerText.slice(0, 300) };
const link = [...document.querySelectorAll('aside a')].find((a) => a.textContent.trim() === 'Servis');
if (!link) return { signedIn: true, problem: 'no repairs entry' };
link.click();
const row = await until(() => document.querySelectorAll('.rp-row')[2], 20000);
if (!row) return { signedIn: true, problem: 'no repair rows', text: document.body.innerText.slice(0, 300) };
const id = row.getAttribute('href').split('/').pop();
const ticket = row.querySelector('.rp-row-ticket').textContent.trim();
document.activeElement?.blur();
console.log('E2E-STAGE repairs-ready ' + id);
const heading = await until(() => location.pathname === '/repairs/' + id && document.querySelector('.rp-detail h2'), 30000);
const search = document.querySelector('input[type=search]');
const opened = { path: location.pathname, heading: heading ? heading.textContent : null, search: search ? search.value : null };
console.log('E2E-STAGE ticket-open');
const form = await until(() => location.pathname === '/repairs/new' && document.querySelector('h1'), 20000);
return { signedIn: true, id, ticket, ...opened, newPath: location.pathname, newTitle: form ? form.textContent : null };
