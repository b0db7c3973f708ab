// Runs on every page the window shows (--each-page): the first waits for the test
// to kill its web process; the page the shell loads again reports.
const visits = Number(localStorage.getItem('visits') || 0) + 1;
localStorage.setItem('visits', String(visits));
if (visits === 1) {
  // The count reaches storage through another process than the log line does:
  // give it time to land before the test kills this page's process.
  await new Promise((done) => setTimeout(done, 1500));
  console.log('STAGE crash-me');
  await new Promise(() => {});
}
const name = await window.__SHELL_BRIDGE__.invoke('plugin:app|name');
if (visits === 2) console.log('STAGE crash-me-again');
return { visits, href: location.href, name };
