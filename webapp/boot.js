// The page's start, a file of its own so that a Content-Security-Policy without inline scripts passes:
// the game's files by their hashed names, the loading text, and the service worker, asked to cache
// the rest of the game once the first frame is drawn (so a first visit downloads each file once).
(function () {
  var files = @WEB_FILES@;
  var statusBox = document.getElementById('status');
  window.Module = {
    canvas: document.getElementById('canvas'),
    wpFiles: files,
    locateFile: function (path, prefix) {
      return (prefix || '') + (files.names[path] || path);
    },
    // The loader reports "(done/total)" while it downloads; only the share is shown to the player.
    // Some engines count a compressed file's total as sent and its progress as unpacked, so the share
    // can pass 100: it stops at 99 until the game draws.
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m && !statusBox.hidden && Number(m[2]) > 0)
        statusBox.textContent = '載入中… ' + Math.min(99, Math.floor((100 * m[1]) / m[2])) + '%';
    },
    onAbort: function () {
      statusBox.hidden = false;
      statusBox.textContent = '無法啟動遊戲，請重新載入頁面。';
    },
  };
  if (!('serviceWorker' in navigator)) {
    window.addEventListener('wordpuzzle-ready', function () {
      statusBox.textContent = '';
      statusBox.hidden = true;
    });
    return;
  }
  // Asked at every start whether a newer build is out: the browser's own check may wait much longer.
  navigator.serviceWorker
    .register('sw.js')
    .then(function (r) {
      return r.update();
    })
    .catch(function (e) {
      console.warn('service worker:', e);
    });
  // The first drawn frame takes the loading text away; what the game has not fetched yet is then
  // cached in the background, from the browser's own cache where the page already fetched it.
  window.addEventListener('wordpuzzle-ready', function () {
    statusBox.textContent = '';
    statusBox.hidden = true;
    navigator.serviceWorker.ready.then(function (r) {
      // The page's own address: the browser's cache holds the page under it (with its parameters).
      if (r.active) r.active.postMessage({ fill: location.href.split('#')[0] });
    });
  });
})();
