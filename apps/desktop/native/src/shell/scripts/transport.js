// The bridge world: carries the page's calls (bridge.js) to the native message
// handler, prefixed with the sender's origin and whether it is the top frame, and
// hands the program's answers back.
(function () {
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
