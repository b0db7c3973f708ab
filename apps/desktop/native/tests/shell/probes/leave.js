// Runs on every page the window shows (--each-page). The first page tries to put
// a document of its own in the main frame, then about:blank; the page the shell
// brings back reports.
const visits = Number(localStorage.getItem('visits') || 0) + 1;
localStorage.setItem('visits', String(visits));
if (visits === 1) {
  const blob = URL.createObjectURL(new Blob(['<p>blob</p>'], { type: 'text/html' }));
  location.href = blob;
  await new Promise((r) => setTimeout(r, 500));
  localStorage.setItem('afterBlob', location.href);
  location.href = 'about:blank';
  await new Promise((r) => setTimeout(r, 10000));
  return { stayedOnBlank: true };
}
const name = await window.__SHELL_BRIDGE__.invoke('plugin:app|name');
return { visits, afterBlob: localStorage.getItem('afterBlob'), href: location.href, name };
