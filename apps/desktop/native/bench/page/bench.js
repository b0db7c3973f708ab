// Measurement page: logs "DCL <epoch ms>" at DOMContentLoaded, then, where a bridge
// exists, the round-trip times of 1,000 sequential no-op calls and of one 1 MB call:
// "BRIDGE <p50 ms> <p99 ms> <mean ms> <1 MB call ms>".
document.addEventListener('DOMContentLoaded', function () { console.log('DCL ' + Date.now()); });
window.addEventListener('load', async function () {
  var call = null;
  if (window.__SHELL_BRIDGE__) {
    call = function (args) { return window.__SHELL_BRIDGE__.invoke('plugin:app|name', args); };
  } else if (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.bare) {
    call = function (args) { return window.webkit.messageHandlers.bare.postMessage(JSON.stringify({ cmd: 'name', args: args })); };
  }
  if (!call) { console.log('NOBRIDGE'); return; }
  for (var i = 0; i < 50; i++) await call({});
  // The page clock is coarse (about 1 ms), so calls are timed in blocks of 10:
  // percentiles are over 100 blocks, each block's time divided by 10.
  var blocks = [];
  var start = performance.now();
  for (var b = 0; b < 100; b++) {
    var t = performance.now();
    for (var j = 0; j < 10; j++) await call({});
    blocks.push((performance.now() - t) / 10);
  }
  var mean = (performance.now() - start) / 1000;
  blocks.sort(function (a, b) { return a - b; });
  var big = { blob: 'x'.repeat(1 << 20) };
  var t1 = performance.now();
  await call(big);
  var bigMs = performance.now() - t1;
  console.log('BRIDGE ' + blocks[49].toFixed(3) + ' ' + blocks[98].toFixed(3) + ' ' + mean.toFixed(3) + ' ' + bigMs.toFixed(1));
});
