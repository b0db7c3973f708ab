// The compiled-in front end: the shell flag and a mounted root.
const root = document.getElementById('root');
await new Promise((r) => setTimeout(r, 300));
return { isShell: window.isShell === true, mounted: root !== null && root.childElementCount > 0, title: document.title };
