// Runs on every page the window shows (--each-page): every page leaves the
// application for about:blank at once, as a page gone wrong would keep doing.
location.href = 'about:blank';
await new Promise(() => {});
