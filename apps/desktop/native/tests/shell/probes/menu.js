// Right-click targets: the test right-clicks each (after "STAGE menu {rects}") with
// the real pointer and presses F9 when done. The page also starts two downloads of
// its own: a link with the download attribute, and one of its files by script.
const area = document.createElement('div');
area.style.cssText = 'position:fixed;inset:0;background:#fff;z-index:1000;font:16px sans-serif';
area.innerHTML = `
  <p id="m-text" style="position:absolute;left:40px;top:40px;margin:0;width:300px">seçili metin burada</p>
  <a id="m-link" href="file:///etc/passwd" style="position:absolute;left:40px;top:100px">bağlantı</a>
  <img id="m-image" alt="" width="48" height="48" style="position:absolute;left:40px;top:160px;background:#888"
       src="data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=">
  <div id="m-plain" style="position:absolute;left:400px;top:300px;width:120px;height:120px"></div>
  <input id="m-field" value="düzenlenebilir" style="position:absolute;left:40px;top:260px;width:240px">`;
document.body.appendChild(area);
const range = document.createRange();
range.selectNodeContents(document.getElementById('m-text'));
getSelection().removeAllRanges();
getSelection().addRange(range);

const contextmenus = [];
document.addEventListener('contextmenu', (e) => contextmenus.push(e.target.id));
const chrome = window.outerHeight - window.innerHeight;
const rects = {};
for (const id of ['m-text', 'm-link', 'm-image', 'm-plain', 'm-field']) {
  const r = document.getElementById(id).getBoundingClientRect();
  rects[id] = { x: Math.round(r.x + Math.min(r.width / 2, 30)), y: Math.round(chrome + r.y + r.height / 2) };
}

const saved = document.createElement('a');
saved.href = '/probe.js';
saved.download = 'kayit.js';
document.body.appendChild(saved);
saved.click();

const done = new Promise((resolve) => document.addEventListener('keydown', (e) => e.key === 'F9' && resolve()));
console.log('STAGE menu ' + JSON.stringify(rects));
await done;
return { contextmenus, href: location.href };
