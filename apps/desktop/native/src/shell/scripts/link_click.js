// Main world of the application page: hands the link clicks that belong in the
// desktop's browser or mail program (a new-window target, Ctrl or Shift) to
// plugin:opener|open_url.
(function () {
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
    try { url = new URL(link.href, location.href); } catch { return; }
    if (SCHEMES.indexOf(url.protocol) < 0) return;
    event.preventDefault();
    window.__SHELL_BRIDGE__.invoke('plugin:opener|open_url', { url: url.href }).catch(function () {});
  });
})();
