// Main world of the application page (top frame only): isShell and
// __SHELL_BRIDGE__ (invoke, metadata, callbacks, __deliver). Calls cross to the
// bridge world (transport.js) as DOM events carrying strings: page code of any
// frame cannot reach the native handler itself, and the bridge world adds the
// sender's origin and frame, which page code cannot forge.
(function () {
  'use strict';
  if (window.top !== window || location.protocol !== 'shell:' || location.host !== 'localhost') return;
  if (window.__SHELL_BRIDGE__) return;
  var CALL = '__tamrel_call', ANSWER = '__tamrel_answer';
  var pending = new Map();
  var nextCall = 1;
  var callbacks = new Map();
  var nextCallback = 1;

  window.addEventListener(ANSWER, function (event) {
    var text = event.detail;
    if (typeof text !== 'string') return;
    var cut = text.indexOf('\n');
    var id = Number(text.slice(0, cut));
    var call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    var answer;
    try { answer = JSON.parse(text.slice(cut + 1)); } catch { return call.reject('malformed native answer: ' + text.slice(cut + 1, cut + 201)); }
    if (answer.ok) call.resolve(answer.value === undefined ? null : answer.value);
    else call.reject(answer.error);
  });

  function invoke(cmd, args, options) {
    return new Promise(function (resolve, reject) {
      var body;
      try {
        body = JSON.stringify({ cmd: String(cmd), args: args === undefined ? {} : args, options: options === undefined ? null : options });
      } catch (e) { return reject(String(e && e.message || e)); }
      var id = nextCall++;
      pending.set(id, { resolve: resolve, reject: reject });
      window.dispatchEvent(new CustomEvent(CALL, { detail: id + '\n' + body }));
    });
  }

  function transformCallback(callback, once) {
    var id = nextCallback++;
    callbacks.set(id, { fn: callback, once: Boolean(once) });
    return id;
  }
  function unregisterCallback(id) { callbacks.delete(id); }
  function deliver(id, payload) {
    var entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    entry.fn(payload);
  }

  var bridge = Object.freeze({
    invoke: invoke,
    transformCallback: transformCallback,
    unregisterCallback: unregisterCallback,
    __deliver: deliver,
    metadata: Object.freeze({
      currentWindow: Object.freeze({ label: 'main' }),
      currentWebview: Object.freeze({ windowLabel: 'main', label: 'main' })
    })
  });
  Object.defineProperty(window, '__SHELL_BRIDGE__', { value: bridge, writable: false, configurable: false, enumerable: false });
  Object.defineProperty(window, 'isShell', { value: true, writable: false, configurable: false, enumerable: false });
})();
