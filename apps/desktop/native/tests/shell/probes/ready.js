// The compiled-in front end: the shell flag and a mounted root (waited for, at most 10 s).
const root = document.getElementById('root');
for (let i = 0; i < 200 && !(root && root.childElementCount > 0); i++) {
  await new Promise((r) => setTimeout(r, 50));
}
return { isShell: window.isShell === true, mounted: root !== null && root.childElementCount > 0, title: document.title };
