// Bridge, page policy and link handling, seen from the page.
const out = {};
const bridge = window.__SHELL_BRIDGE__;
out.isShell = window.isShell;
out.inlineScriptRan = window.inlineRan === true;   // blocked by the served policy
out.moduleRan = window.moduleRan === true;
out.labels = [bridge.metadata.currentWindow.label, bridge.metadata.currentWebview.label];
const settle = (p) => p.then((value) => ({ value }), (error) => ({ error }));
out.computerName = await settle(bridge.invoke('computer_name'));
out.version = await settle(bridge.invoke('plugin:app|version', {}));
out.exit = await settle(bridge.invoke('plugin:process|exit', {}));
out.wrongCase = await settle(bridge.invoke('Computer_name', {}));
out.missingArg = await settle(bridge.invoke('secure_set', { key: 'k' }));
out.updater = await settle(bridge.invoke('plugin:updater|check', { headers: [] }));
out.outOfScope = await settle(bridge.invoke('plugin:opener|open_url', { url: 'https://elsewhere.example/' }));
// Arguments nested far deeper than any real call: refused when read, answered as an error.
let deep = [];
for (let i = 0; i < 5000; i++) deep = [deep];
out.deep = await settle(bridge.invoke('computer_name', { x: deep }));
// 200 calls at once: each promise gets its own answer.
const many = await Promise.all(Array.from({ length: 200 }, (_, i) =>
  bridge.invoke(i % 2 ? 'plugin:app|name' : 'Nope' + i).then((v) => v, (e) => e)));
out.concurrent = many.every((v, i) => (i % 2 ? v === 'Tamrel' : v === 'Command Nope' + i + ' not found'));
// Read-only globals.
try { window.isShell = false; } catch (e) {}
try { window.__SHELL_BRIDGE__ = null; } catch (e) {}
out.stillShell = window.isShell === true && window.__SHELL_BRIDGE__ === bridge;
// The native handler is not registered in the page's own world.
out.handlerHidden = typeof window.webkit === 'undefined';
// A call event as the bridge sends it, dispatched on a window: the answer text, or
// null when no transport picked it up. In the top frame this is the control that
// the raw path works; a frame must get no answer, or a transport runs inside it.
const rawCall = (win, id) => new Promise((resolve) => {
  const timer = setTimeout(() => resolve(null), 1500);
  win.addEventListener('__tamrel_answer', (event) => {
    if (!String(event.detail).startsWith(id + '\n')) return;
    clearTimeout(timer);
    resolve(event.detail.slice(id.length + 1));
  });
  win.dispatchEvent(new win.CustomEvent('__tamrel_call',
    { detail: id + '\n' + JSON.stringify({ cmd: 'plugin:app|name', args: {}, options: null }) }));
});
out.topRawAnswer = JSON.parse(await rawCall(window, '900001') ?? 'null');
const loaded = (frame) => new Promise((r) => frame.addEventListener('load', r, { once: true }));
const frame = document.createElement('iframe');
frame.srcdoc = '<p>frame</p>';
document.body.appendChild(frame);
await loaded(frame);
// A frame showing one of the program's own pages, where injected scripts would run.
const pageFrame = document.createElement('iframe');
pageFrame.src = '/index.html?frame';
document.body.appendChild(pageFrame);
await loaded(pageFrame);
out.frameHasBridge = [frame, pageFrame].map((f) => typeof f.contentWindow.__SHELL_BRIDGE__ !== 'undefined');
out.frameRawAnswers = [await rawCall(frame.contentWindow, '900002'), await rawCall(pageFrame.contentWindow, '900003')];
// Callbacks: one-shot and repeating.
const seen = [];
const once = bridge.transformCallback((p) => seen.push(['once', p]), true);
const again = bridge.transformCallback((p) => seen.push(['again', p]));
bridge.__deliver(once, 1); bridge.__deliver(once, 2);
bridge.__deliver(again, 3); bridge.__deliver(again, 4);
bridge.unregisterCallback(again); bridge.__deliver(again, 5);
out.callbacks = seen;
// Links: only target=_blank (or Ctrl/Shift) web links go to the opener.
const click = (id, init = {}) => document.getElementById(id).dispatchEvent(
  new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ...init }));
click('plain');
click('blank');
click('file');
click('tel');
click('plain-web', { ctrlKey: true });
click('plain-web', { metaKey: true, ctrlKey: true });
click('plain-web', { button: 1, shiftKey: true });
// A script navigating away is not followed and not opened.
location.href = 'https://tamrel.app/script-navigation';
await new Promise((r) => setTimeout(r, 300));
out.stayed = location.protocol === 'shell:';
return out;
