#include "shell/page_scripts.hpp"

namespace tamrel::shell {

// Calls cross from the page's world to the bridge world as DOM events carrying
// strings: page code (of any frame) cannot reach the native handler itself, and
// the bridge world adds the sender's origin and frame, which page code cannot forge.

std::string_view bridge_script() {
  static constexpr std::string_view script = R"JS((function () {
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
    try { answer = JSON.parse(text.slice(cut + 1)); } catch (e) { return call.reject('malformed native answer: ' + text.slice(cut + 1, cut + 201)); }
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
)JS";
  return script;
}

std::string_view link_click_script() {
  static constexpr std::string_view script = R"JS((function () {
  'use strict';
  if (window.top !== window || location.protocol !== 'shell:' || location.host !== 'localhost') return;
  var SCHEMES = ['http:', 'https:', 'mailto:', 'tel:'];
  document.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var node = event.target;
    var link = node && typeof node.closest === 'function' ? node.closest('a') : null;
    if (!link || typeof link.href !== 'string' || link.href === '') return;
    var base = document.querySelector('base[target]');
    var target = link.target || (base ? base.target : '');
    if (!(target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    var url;
    try { url = new URL(link.href, location.href); } catch (e) { return; }
    if (SCHEMES.indexOf(url.protocol) < 0) return;
    event.preventDefault();
    window.__SHELL_BRIDGE__.invoke('plugin:opener|open_url', { url: url.href }).catch(function () {});
  });
})();
)JS";
  return script;
}

std::string_view transport_script() {
  static constexpr std::string_view script = R"JS((function () {
  'use strict';
  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tamrel;
  if (!handler) return;
  var sender = location.protocol + '//' + location.host + '\n' + (window.top === window ? '1' : '0') + '\n';
  function answer(id, text) {
    window.dispatchEvent(new CustomEvent('__tamrel_answer', { detail: id + '\n' + text }));
  }
  window.addEventListener('__tamrel_call', function (event) {
    var text = event.detail;
    if (typeof text !== 'string') return;
    var cut = text.indexOf('\n');
    if (cut < 1) return;
    var id = text.slice(0, cut);
    handler.postMessage(sender + text.slice(cut + 1)).then(function (reply) {
      // Anything but the program's answer text (a page being torn down) is a failure.
      answer(id, typeof reply === 'string' ? reply : JSON.stringify({ ok: false, error: 'no answer from the program' }));
    }, function (error) {
      answer(id, JSON.stringify({ ok: false, error: String(error && error.message || error) }));
    });
  });
})();
)JS";
  return script;
}

}  // namespace tamrel::shell
