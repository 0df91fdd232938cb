// The least a canvas game can do per frame: one full-screen picture drawn into a canvas at the
// device pixel ratio. The bench times the same things on it as on the game (first frame, a frame,
// a tap to the frame that shows it, memory), so the machine's own speed cancels out.
(function () {
  var canvas = document.getElementById('canvas');
  var ctx = canvas.getContext('2d', { alpha: false });
  var picture = new Image();
  var forced = 0;
  var pending = false;
  window.floor = { firstFrameMs: null, drawnAt: 0, frames: 0, ticks: null };
  function size() {
    var dpr = window.devicePixelRatio || 1;
    canvas.width = Math.round(canvas.clientWidth * dpr);
    canvas.height = Math.round(canvas.clientHeight * dpr);
  }
  function draw() {
    var start = performance.now();
    pending = false;
    ctx.drawImage(picture, 0, 0, canvas.width, canvas.height);
    window.floor.frames++;
    window.floor.drawnAt = performance.now();
    if (window.floor.firstFrameMs === null) window.floor.firstFrameMs = performance.now();
    if (window.floor.ticks) window.floor.ticks.push([start, performance.now() - start]);
    if (forced > 0) {
      --forced;
      ask();
    }
  }
  function ask() {
    if (!pending) {
      pending = true;
      requestAnimationFrame(draw);
    }
  }
  window.floor.redraw = function (n) {
    forced = n;
    ask();
  };
  // Every input redraws the whole picture: the least a game does for a player's change.
  ['pointerdown', 'pointermove', 'pointerup', 'pointercancel'].forEach(function (t) { canvas.addEventListener(t, ask); });
  window.addEventListener('keydown', ask);
  size();
  picture.src = 'picture.png';
  picture.decode().then(ask);
})();
