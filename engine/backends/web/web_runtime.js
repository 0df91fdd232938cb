// The browser half of the web backend, prepended to the generated module (--pre-js). It prepares what
// the first frame needs (fonts, emoji pictures, the player's files from IndexedDB) before main() runs,
// and holds the canvas, input, audio and storage code that the C++ half calls through EM_JS.
/* global Module, FS, IDBFS, addRunDependency, removeRunDependency, ccall */

// Marks of the start (user timings "wp:…"): the bench and a trace read where a start's time goes.
WP_MARK('wp:script');
function WP_MARK(name) {
  if (typeof performance !== 'undefined' && performance.mark) performance.mark(name);
}

var WP = (Module.WP = {
  canvas: null,
  ctx: null,
  dpr: 1,
  events: [],
  fingers: new Map(),
  images: new Map(),
  font: { family: 'WP Noto Sans CJK TC', ascender: 1160, descender: -288, lineGap: 0, unitsPerEm: 1000 },
  emoji: new Map(),
  emojiMaxLength: 1,
  emojiAdvance: 136,
  widthCache: new Map(),
  audio: null,
  buffers: new Map(),
  voices: new Map(),
  nextVoice: 1,
  gestured: false,
  closed: false,
  persistentDir: '/persistent',
  sync: { running: false, again: false, timer: 0, waiters: [] },
  loop: { started: false, raf: 0, timer: 0, ended: false, ticks: 0 },
  redraw: false,
  log: [],
});

// The page's test hook and diagnostics; the browser test reads these.
var wpTest = (window.wpTest = window.wpTest || {});
wpTest.firstFrameMs = null;
wpTest.screenshots = {};
wpTest.replayFinished = false;
wpTest.closed = false;
wpTest.log = WP.log;
// Frames the game stepped, and frames that drew on the canvas (an idle page steps none and draws none).
wpTest.frames = function () {
  return WP.loop.ticks;
};
wpTest.drawn = function () {
  return WP.frames || 0;
};
// The next n frames draw the whole page although nothing changed (the browser bench times them).
wpTest.redraw = function (n) {
  WP.forcedFrames = n;
  WP.wake();
};
// Frames drawn whole and frames drawn only where they changed, with the share of the canvas each of
// the last 20 frames drew (1: whole).
wpTest.drawStats = function () {
  var region = WP.regionFrames || 0;
  return { whole: (WP.frames || 0) - region, region: region, copied: WP.copiedFrames || 0, shares: (WP.shares || []).slice(-20) };
};
// When the first frame at or after time t (performance.now()) was drawn, 0 before there is one (the
// bench's tap to the frame that shows it).
WP.drawnLog = [];
wpTest.firstDrawnAfter = function (t) {
  for (var i = 0; i < WP.drawnLog.length; ++i) if (WP.drawnLog[i] >= t) return WP.drawnLog[i];
  return 0;
};
// True while the game sleeps until the next event, with no frame due.
wpTest.asleep = function () {
  var l = WP.loop;
  return l.started && !l.raf && !l.timer && !l.ended;
};
// What the page's caches hold: entries, their pixels, and how many were last drawn before the last
// frame that drew the whole canvas (what a page before this one drew).
wpTest.caches = function () {
  var of = function (cache) {
    var stale = 0;
    cache.map.forEach(function (e) {
      if (e.frame < WP.wholeFrame) ++stale;
    });
    return { count: cache.map.size, pixels: cache.pixels, stale: stale };
  };
  var pictures = { count: 0, pixels: 0 };
  WP.images.forEach(function (p) {
    pictures.count++;
    pictures.pixels += (p.naturalWidth || p.width) * (p.naturalHeight || p.height);
  });
  return { texts: of(WP.textBitmaps), shapes: of(WP.shapeBitmaps), pictures: pictures };
};
wpTest.query = function (what, arg) {
  if (WP.closed || !Module.calledRun) return null;
  var r = ccall('wp_web_query', 'string', ['string', 'string'], [what, arg || '']);
  return r === '' ? null : JSON.parse(r);
};
wpTest.objectRect = function (path) {
  var r = wpTest.query('objectRect', path);
  if (!r) return null;
  var box = WP.canvas.getBoundingClientRect();
  var k = box.width / WP.canvas.width;
  return { x: box.left + r[0] * k, y: box.top + r[1] * k, width: r[2] * k, height: r[3] * k };
};
wpTest.childRects = function (path) {
  var rows = wpTest.query('childRects', path);
  if (!rows) return null;
  var box = WP.canvas.getBoundingClientRect();
  var k = box.width / WP.canvas.width;
  return rows.map(function (r) {
    return { name: r.name, active: r.active, x: box.left + r.x * k, y: box.top + r.y * k, width: r.width * k, height: r.height * k };
  });
};
wpTest.settings = function () {
  return wpTest.query('settings');
};
wpTest.page = function () {
  return wpTest.query('cameraX');
};
wpTest.scene = function () {
  return wpTest.query('scene');
};

(function () {
  // The engine writes every log line to stderr as "[error] …", "[warning] …" or "[info] …".
  function keep(line) {
    WP.log.push(line);
    if (WP.log.length > 2000) WP.log.shift();
    if (/^\[error\]/.test(line)) console.error(line);
    else if (/^\[warning\]/.test(line)) console.warn(line);
    else console.log(line);
  }
  Module.print = keep;
  Module.printErr = keep;
})();
// The page half's own problems, in the engine's form.
WP.error = function (text) {
  Module.printErr('[error] ' + text);
};

WP.locate = function (path) {
  return Module.locateFile ? Module.locateFile(path, '') : path;
};

// --- start-up: everything the first frame needs, before main() ------------------------------------

// The start's steps that need the module's run dependencies but not its memory. web_start.js, the
// module's last lines, begins them while the wasm still compiles: as preRun steps they would wait for it.
WP.startSteps = [];

// The fonts are fetched from the script's first lines, since they need nothing of the module; main()
// waits for them.
WP.fontsLoading = fetch(WP.locate('fonts/fonts.json'))
  .then(function (r) {
    if (!r.ok) throw new Error('fonts/fonts.json: HTTP ' + r.status);
    return r.json();
  })
  .then(function (info) {
    Object.assign(WP.font, info.text);
    WP.emojiAdvance = info.emoji.strikeAdvance || 136;
    var waits = [];
    Object.keys(info.emoji.pictures).forEach(function (key) {
      var p = info.emoji.pictures[key];
      var img = new Image();
      img.src = 'data:image/png;base64,' + p.png;
      WP.emoji.set(key, { img: img, width: p.width, height: p.height });
      WP.emojiMaxLength = Math.max(WP.emojiMaxLength, Array.from(key).length);
      waits.push(img.decode ? img.decode().catch(function () {}) : Promise.resolve());
    });
    // The first frame waits for the characters of the game's own texts; the content's come after it.
    var face = new FontFace(WP.font.family, 'url(' + WP.locate('fonts/' + info.text.file) + ')',
                            info.text.ranges ? { unicodeRange: info.text.ranges } : {});
    WP.moreFont = info.text.more || null;
    if (WP.moreFont) WP.laterText = WP.codeRanges(info.text.ranges);
    waits.push(
      face.load().then(function (f) {
        document.fonts.add(f);
      })
    );
    return Promise.all(waits);
  })
  .catch(function (e) {
    WP.error('Web: fonts are not loaded (' + e.message + '); texts use the browser font');
  });

WP.startSteps.push(function () {
  addRunDependency('wp-fonts');
  WP.fontsLoading.then(function () {
    WP_MARK('wp:fonts');
    removeRunDependency('wp-fonts');
  });
});

// --- canvas ---------------------------------------------------------------------------------------

// The canvas and its context, sized to the page, made before main() while the stored files are
// read: the first use of a canvas's new drawing memory costs as much as a frame (some 60 ms at
// 4x for a phone's screen), which the first frame paid. Until the first frame the canvas is hidden:
// the loading screen stays as it was (an opaque canvas is black), and the browser copies no canvas
// to the screen at each of its frames (as costly again).
WP.prepareCanvas = function () {
  if (WP.canvas) return;
  var c = Module.canvas || document.getElementById('canvas');
  if (!c) {
    c = document.createElement('canvas');
    c.id = 'canvas';
    c.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh';
    document.body.appendChild(c);
  }
  WP.canvas = c;
  // The canvas is the game: no scrolling, zooming, text selection or callouts on it.
  var st = c.style;
  st.touchAction = 'none';
  st.userSelect = 'none';
  st.webkitUserSelect = 'none';
  st.webkitTouchCallout = 'none';
  st.webkitTapHighlightColor = 'rgba(0,0,0,0)';
  st.outline = 'none';
  // A canvas whose size the page does not set grows with its backing store; sizing that to the
  // displayed size times the pixel ratio would then grow it every frame. Such a canvas fills the window.
  var shown = c.clientWidth;
  c.width = c.width + 7;
  if (c.clientWidth !== shown) {
    st.display = 'block';
    st.width = '100vw';
    st.height = '100vh';
  }
  WP.ctx = c.getContext('2d', { alpha: false });
  // A phone may drop the drawing memory of a page; every picture is then uploaded again.
  c.addEventListener('contextrestored', function () {
    WP.images.clear();
    WP.loading.clear();
    WP.textBitmaps.clear();
    WP.shapeBitmaps.clear();
    WP.restored = true;
    WP.wake();
  });
  // One watch on the canvas's box and size: the box is read again when next needed, the size at the
  // next frame. The canvas's own box may change without the window's (the page's style); where the
  // browser cannot tell, its size is read every frame.
  var moved = function () {
    WP.box = null;
    WP.replaceControls();
  };
  var resized = function () {
    WP.sizeChanged = true;
    moved();
    WP.wake();
  };
  // A new size is a new layout and a cleared canvas.
  window.addEventListener('resize', function () {
    WP.redraw = true;
    resized();
  });
  window.addEventListener('scroll', moved, { passive: true });
  if (typeof ResizeObserver === 'function') {
    new ResizeObserver(resized).observe(c);
    WP.sizeWatched = true;
  }
  WP.resize();
  if (!WP.ctx) return;
  st.visibility = 'hidden';
  WP.ctx.setTransform(1, 0, 0, 1, 0, 0);
};
// A task of its own once the wasm is in: the page's thread is then idle while the stored files are
// read (preRun), where before that it would hold up the wasm's own arrival.
Module.preRun = [].concat(Module.preRun || [], [
  function () {
    setTimeout(WP.prepareCanvas, 0);
  },
]);

WP.init = function () {
  WP_MARK('wp:init');
  WP.prepareCanvas();
  WP.resize();
  WP.listen();
  WP.startAudio();
};

// A pulse where the browser has a vibrator; it refuses until the player has touched the page.
WP.vibrate = function (ms) {
  try {
    if (typeof navigator !== 'undefined' && navigator.vibrate) navigator.vibrate(ms);
  } catch (e) {
    // A refused pulse changes nothing.
  }
};

// The system's or the browser's "reduce motion" setting; no media queries, no preference.
WP.reducedMotion = function () {
  try {
    if (!WP.motionQuery && typeof window !== 'undefined' && window.matchMedia)
      WP.motionQuery = window.matchMedia('(prefers-reduced-motion: reduce)');
    return !!(WP.motionQuery && WP.motionQuery.matches);
  } catch (e) {
    return false;
  }
};

// The canvas's size is read only after something may have changed it: reading it makes the browser
// lay the page out at once, which the frame before may have changed (the screen-reader layer).
WP.sizeChanged = true;
WP.resize = function () {
  var c = WP.canvas;
  var dpr = window.devicePixelRatio || 1;
  if (WP.sizeWatched && !WP.sizeChanged && dpr === WP.dpr) return;
  WP.sizeChanged = false;
  WP.dpr = dpr;
  var cw = c.clientWidth || window.innerWidth;
  var ch = c.clientHeight || window.innerHeight;
  var w = Math.max(1, Math.round(cw * WP.dpr));
  var h = Math.max(1, Math.round(ch * WP.dpr));
  if (c.width !== w || c.height !== h) {
    c.width = w;
    c.height = h;
    WP.replaceControls();
  }
};

WP.fontCss = function (px) {
  return px + 'px "' + WP.font.family + '", sans-serif';
};

WP.lineHeight = function (px) {
  var f = WP.font;
  return Math.ceil(((f.ascender - f.descender + f.lineGap) * px) / f.unitsPerEm - 1e-6);
};

// A line as runs of text and emoji pictures; modifiers that joined no picture are dropped.
WP.runs = function (line) {
  var cps = Array.from(line);
  var runs = [];
  var text = '';
  for (var i = 0; i < cps.length; ) {
    var found = null;
    var taken = 0;
    if (WP.emoji.size) {
      var key = '';
      var k = 0;
      for (var j = i; j < cps.length && k < WP.emojiMaxLength + 4; ++j) {
        if (cps[j] !== '\ufe0f') {
          key += cps[j];
          ++k;
        }
        var e = WP.emoji.get(key);
        if (e) {
          found = e;
          taken = j + 1 - i;
        }
      }
    }
    if (found) {
      // Trailing selectors belong to the picture.
      while (i + taken < cps.length && cps[i + taken] === '\ufe0f') ++taken;
      if (text) runs.push({ text: text });
      text = '';
      runs.push({ emoji: found });
      i += taken;
    } else {
      // Selectors and joiners left over draw nothing; kept, they would make the browser pick a
      // device emoji font for the character before them.
      var c = cps[i];
      if (c !== '\ufe0f' && c !== '\u200d') text += c;
      ++i;
    }
  }
  if (text) runs.push({ text: text });
  return runs;
};

// Widths of text runs at a pixel size, measured once; drawing and measuring share them.
WP.runWidth = function (text, px) {
  var key = px + '|' + text;
  var w = WP.widthCache.get(key);
  if (w !== undefined) return w;
  if (WP.laterText) WP.noteLaterText(text);
  var ctx = WP.ctx;
  var font = ctx.font;
  ctx.font = WP.fontCss(px);
  w = ctx.measureText(text).width;
  ctx.font = font;
  if (WP.widthCache.size > 20000) WP.widthCache.clear();
  WP.widthCache.set(key, w);
  return w;
};

WP.lineWidth = function (line, px) {
  var w = 0;
  WP.runs(line).forEach(function (r) {
    w += r.emoji ? px : WP.runWidth(r.text, px);
  });
  return w;
};

// fillBlack: the first pass leaves some of the canvas undrawn (it is black there, as on the desktop).
WP.beginFrame = function (fillBlack) {
  var ctx = WP.ctx;
  ++WP.drawFrame;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  if (fillBlack) {
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, WP.canvas.width, WP.canvas.height);
  }
  ctx.imageSmoothingEnabled = true;
  ctx.textBaseline = 'alphabetic';
  ctx.textAlign = 'left';
};

// A frame that draws only where it differs from the canvas draws a rectangle of it at a time
// (x0, y0, x1, y1: whole pixels, so the clip's edges take no antialiasing).
WP.beginRegion = function (x0, y0, x1, y1) {
  var ctx = WP.ctx;
  ctx.save();
  ctx.beginPath();
  ctx.rect(x0, y0, x1 - x0, y1 - y0);
  ctx.clip();
  WP.regionArea = (WP.regionArea || 0) + (x1 - x0) * (y1 - y0);
};

WP.endRegion = function () {
  WP.ctx.restore();
};

// A list scrolled by whole pixels: the canvas's pixels of (x0, y0, x1, y1) moved back by (dx, dy) are
// copied onto it as they are (no smoothing; both canvases are opaque, so nothing blends). Through a
// second canvas: Chromium draws a canvas onto itself three times as slowly, and a copy in bands costs
// the canvas a flush for each. The second canvas goes when the loop sleeps.
WP.shiftRegion = function (x0, y0, x1, y1, dx, dy) {
  var ctx = WP.ctx;
  var w = x1 - x0;
  var h = y1 - y0;
  if (w <= 0 || h <= 0) return;
  var c = WP.shiftCanvas;
  if (!c || c.width < w || c.height < h) {
    c = WP.shiftCanvas = document.createElement('canvas');
    c.width = w;
    c.height = h;
    WP.shiftCtx = c.getContext('2d', { alpha: false });
  }
  WP.shiftCtx.imageSmoothingEnabled = false;
  WP.shiftCtx.drawImage(WP.canvas, x0 - dx, y0 - dy, w, h, 0, 0, w, h);
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.imageSmoothingEnabled = false;
  ctx.drawImage(c, 0, 0, w, h, x0, y0, w, h);
  ctx.restore();
  WP.shifted = true;
};

WP.rgb = function (r, g, b) {
  return 'rgb(' + Math.round(r * 255) + ',' + Math.round(g * 255) + ',' + Math.round(b * 255) + ')';
};

// clip: the pass is smaller than the canvas (the canvas's own edges clip a whole one).
WP.beginPass = function (clear, r, g, b, x, y, w, h, clip) {
  var ctx = WP.ctx;
  WP.passClipped = !!clip;
  if (clip) {
    ctx.save();
    ctx.beginPath();
    ctx.rect(x, y, w, h);
    ctx.clip();
  }
  if (clear) {
    ctx.globalAlpha = 1;
    ctx.fillStyle = WP.rgb(r, g, b);
    ctx.fillRect(x, y, w, h);
  }
};

WP.endPass = function () {
  if (WP.passClipped) WP.ctx.restore();
  WP.passClipped = false;
};

WP.clipItem = function (x, y, w, h) {
  var ctx = WP.ctx;
  ctx.save();
  ctx.beginPath();
  ctx.rect(x, y, w, h);
  ctx.clip();
};

WP.place = function (cx, cy, rotation) {
  var ctx = WP.ctx;
  if (rotation) {
    var a = (rotation * Math.PI) / 180;
    var cs = Math.cos(a);
    var sn = Math.sin(a);
    ctx.setTransform(cs, sn, -sn, cs, cx, cy);
  } else {
    ctx.setTransform(1, 0, 0, 1, cx, cy);
  }
};

WP.fillQuad = function (cx, cy, w, h, rotation, r, g, b, a, radius) {
  var ctx = WP.ctx;
  ctx.globalAlpha = a;
  ctx.fillStyle = WP.rgb(r, g, b);
  var hw = w / 2;
  var hh = h / 2;
  var rr = Math.min(radius, hw, hh);
  // Most quads are not turned: drawn where they are, without a transform.
  if (rr < 0.5 && !rotation) {
    ctx.fillRect(cx - hw, cy - hh, w, h);
    return;
  }
  if (rr >= 0.5 && !rotation) {
    // A rounded rectangle's edges cost the most of a frame to fill: filled once into a picture and
    // drawn from there, its place within a pixel in the key (to a quarter pixel), as texts are.
    var x0 = cx - hw;
    var y0 = cy - hh;
    var fx = Math.round((x0 - Math.floor(x0)) * 4) / 4;
    var fy = Math.round((y0 - Math.floor(y0)) * 4) / 4;
    var rgb = ctx.fillStyle;
    var key = w + '|' + h + '|' + rr + '|' + rgb + '|' + fx + '|' + fy;
    // Between the corners every column (row) of a large shape is the same: the picture keeps a few
    // of them and one is stretched over the rest, so a card the size of the screen holds little more
    // than its corners.
    var cutX = WP.shapeCut(fx, w, rr);
    var cutY = WP.shapeCut(fy, h, rr);
    var pw = Math.ceil(w + fx) + 1 - cutX.left;
    var ph = Math.ceil(h + fy) + 1 - cutY.left;
    var shape = WP.shapeBitmaps.get(key, pw, ph, function (sc) {
      sc.fillStyle = rgb;
      sc.setTransform(1, 0, 0, 1, fx + (w - cutX.left) / 2, fy + (h - cutY.left) / 2);
      WP.roundedRect(sc, (w - cutX.left) / 2, (h - cutY.left) / 2, rr);
    });
    if (shape) {
      var X = Math.floor(x0);
      var Y = Math.floor(y0);
      if (!cutX.left && !cutY.left) {
        ctx.drawImage(shape, X, Y);
        return;
      }
      var sx = cutX.left ? [0, cutX.at, cutX.at + 1, pw] : [0, pw];
      var sy = cutY.left ? [0, cutY.at, cutY.at + 1, ph] : [0, ph];
      for (var i = 0; i + 1 < sx.length; ++i) {
        var dx0 = sx[i] + (i > 1 ? cutX.left : 0);
        var dw = sx[i + 1] - sx[i] + (i === 1 ? cutX.left : 0);
        for (var j = 0; j + 1 < sy.length; ++j) {
          var dy0 = sy[j] + (j > 1 ? cutY.left : 0);
          var dh = sy[j + 1] - sy[j] + (j === 1 ? cutY.left : 0);
          // Between all four corners the shape is its plain colour: filled, faster than stretched.
          if (i === 1 && j === 1) ctx.fillRect(X + dx0, Y + dy0, dw, dh);
          else ctx.drawImage(shape, sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j], X + dx0, Y + dy0, dw, dh);
        }
      }
      return;
    }
  }
  WP.place(cx, cy, rotation);
  if (rr < 0.5) ctx.fillRect(-hw, -hh, w, h);
  else WP.roundedRect(ctx, hw, hh, rr);
  ctx.setTransform(1, 0, 0, 1, 0, 0);
};

// Along one axis of a rounded rectangle starting at f (0 <= f < 1) within its picture, of size `size`
// and corner radius rr: how many of the identical pixels between the corners its picture leaves out
// (`left`, 0 for a small shape) and which of those it keeps is stretched over them (`at`).
WP.shapeCut = function (f, size, rr) {
  var from = Math.ceil(f + rr);
  var to = Math.floor(f + size - rr);
  var keep = 4;
  if (to - from <= 8 * keep) return { left: 0, at: 0 };
  return { left: to - from - keep, at: from + keep / 2 };
};

// A rectangle of half-sizes (hw, hh) with corners of radius rr, filled around the context's origin.
WP.roundedRect = function (ctx, hw, hh, rr) {
  ctx.beginPath();
  ctx.moveTo(-hw + rr, -hh);
  ctx.arcTo(hw, -hh, hw, hh, rr);
  ctx.arcTo(hw, hh, -hw, hh, rr);
  ctx.arcTo(-hw, hh, -hw, -hh, rr);
  ctx.arcTo(-hw, -hh, hw, -hh, rr);
  ctx.closePath();
  ctx.fill();
};

// A picture of w x h pixels painted by paint(context), to draw from. A bitmap where the browser can
// make one at once: a canvas drawn from is several times slower to draw (Chromium: a large one over
// four times as slow as the same bitmap).
WP.picture = function (w, h, paint) {
  if (WP.offscreen && w > 0 && h > 0) {
    var oc = new OffscreenCanvas(w, h);
    paint(oc.getContext('2d'));
    return oc.transferToImageBitmap();
  }
  var c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  paint(c.getContext('2d'));
  return c;
};
WP.offscreen = typeof OffscreenCanvas !== 'undefined' && !!OffscreenCanvas.prototype.transferToImageBitmap;

// Lets go of a picture's memory now rather than at the next collection.
WP.dispose = function (picture) {
  if (picture && typeof ImageBitmap !== 'undefined' && picture instanceof ImageBitmap) picture.close();
};

WP.uploadImage = function (handle, w, h, ptr) {
  var pixels = new Uint8ClampedArray(HEAPU8.subarray(ptr, ptr + w * h * 4));
  WP.dispose(WP.images.get(handle));
  WP.images.set(handle, WP.picture(w, h, function (c) {
    c.putImageData(new ImageData(pixels, w, h), 0, 0);
  }));
};

// --- pictures the page loads itself: the atlases, fetched when first drawn, decoded by the browser ---

// The web file of a data-folder picture: the build names it (a WebP with its hash) in Module.wpFiles.
WP.pictureUrl = function (source) {
  var rel = source.replace(/^\/data\//, '');
  var files = Module.wpFiles || {};
  var url = files.pictures && files.pictures[rel];
  return url ? WP.locate(url) : null;
};

WP.loading = new Map();  // handle -> what waits for the picture (tinted copies)

WP.loadPicture = function (handle, source) {
  if (WP.images.has(handle) || WP.loading.has(handle)) return;
  var url = WP.pictureUrl(source);
  if (!url) {
    WP.error('Web: no web file for the picture "' + source + '"; it is not drawn');
    return;
  }
  var waiting = [];
  WP.loading.set(handle, waiting);
  var done = function (img) {
    if (WP.loading.get(handle) !== waiting) {  // released meanwhile
      WP.dispose(img);
      return;
    }
    WP.loading.delete(handle);
    WP.images.set(handle, img);
    waiting.forEach(function (f) {
      f(img);
    });
    // The frames drawn meanwhile showed a placeholder.
    WP.redraw = true;
    WP.wake();
  };
  var failed = function () {
    if (WP.loading.get(handle) !== waiting) return;
    WP.loading.delete(handle);
    WP.error('Web: the picture "' + url + '" cannot be loaded; it is not drawn');
  };
  WP.decodePicture(url).then(done, failed);
};

// A picture file decoded by the browser. A bitmap made from the file's bytes holds the one decoded
// copy, which close() lets go of; an image element drawn into a canvas keeps decoded copies in the
// browser's image cache besides (Chromium: two), for as long as the element lives.
WP.decodePicture = function (url) {
  if (typeof createImageBitmap === 'function' && typeof fetch === 'function' && typeof Blob === 'function') {
    return fetch(url).then(function (r) {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.blob();
    }).then(function (blob) {
      return createImageBitmap(blob);
    });
  }
  var img = new Image();
  img.decoding = 'async';
  img.src = url;
  return (img.decode ? img.decode() : new Promise(function (ok, no) {
    img.onload = ok;
    img.onerror = no;
  })).then(function () {
    return img;
  });
};

// A copy of a rectangle of a loaded picture with each colour channel multiplied by (r, g, b) / 255
// and the picture's own alpha, made when the picture is there.
WP.tintPicture = function (handle, from, x, y, w, h, r, g, b) {
  var make = function (img) {
    WP.dispose(WP.images.get(handle));
    WP.images.set(handle, WP.picture(w, h, function (t) {
      t.drawImage(img, x, y, w, h, 0, 0, w, h);
      t.globalCompositeOperation = 'multiply';
      t.fillStyle = 'rgb(' + r + ',' + g + ',' + b + ')';
      t.fillRect(0, 0, w, h);
      t.globalCompositeOperation = 'destination-in';
      t.drawImage(img, x, y, w, h, 0, 0, w, h);
    }));
  };
  var img = WP.images.get(from);
  if (img) make(img);
  else if (WP.loading.has(from)) WP.loading.get(from).push(make);
  WP.tintOf = WP.tintOf || new Map();
  WP.tintOf.set(handle, from);
};

WP.release = function (handle) {
  WP.dispose(WP.images.get(handle));
  WP.images.delete(handle);
  WP.loading.delete(handle);
  if (WP.tintOf) WP.tintOf.delete(handle);
};

WP.drawImage = function (handle, sx, sy, sw, sh, cx, cy, w, h, rotation, a) {
  var img = WP.images.get(handle);
  if (w <= 0 || h <= 0) return;
  var ctx = WP.ctx;
  if (!img) {
    // Still coming: a faint card where it will be.
    var from = WP.tintOf && WP.tintOf.get(handle);
    if (!WP.loading.has(handle) && !(from && WP.loading.has(from))) return;
    WP.place(cx, cy, rotation);
    ctx.globalAlpha = 0.08 * a;
    ctx.fillStyle = '#000';
    ctx.fillRect(-w / 2, -h / 2, w, h);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    return;
  }
  ctx.globalAlpha = a;
  var ox = -w / 2;
  var oy = -h / 2;
  if (rotation) WP.place(cx, cy, rotation);
  else {
    ox += cx;
    oy += cy;
  }
  if (sw > 0 && sh > 0) ctx.drawImage(img, sx, sy, sw, sh, ox, oy, w, h);
  else ctx.drawImage(img, ox, oy, w, h);
  if (rotation) ctx.setTransform(1, 0, 0, 1, 0, 0);
};

// Text blocks by handle: the lines the C++ half wrapped, measured once when the block comes.
WP.texts = new Map();

WP.textBlock = function (handle, text, px, align, r, g, b) {
  var lines = text.split('\n');
  var widths = lines.map(function (l) {
    return WP.lineWidth(l, px);
  });
  WP.texts.set(handle, {
    lines: lines,
    widths: widths,
    widest: Math.ceil(Math.max.apply(null, widths)),
    lineH: WP.lineHeight(px),
    px: px,
    align: align,
    rgb: 'rgb(' + r + ',' + g + ',' + b + ')',
    // Bitmaps of the block are keyed by handle and place within a pixel (0..4 quarters each way).
    key: handle * 25,
  });
};

WP.releaseText = function (handle) {
  WP.texts.delete(handle);
};

// The lines one under the other in a block centred on (cx, cy); the block is aligned in a box of boxW.
WP.drawText = function (handle, cx, cy, boxW, rotation, a) {
  var t = WP.texts.get(handle);
  if (!t) return;
  var ctx = WP.ctx;
  var lineH = t.lineH;
  var widest = t.widest;
  var blockH = lineH * t.lines.length;
  if (widest <= 0 || blockH <= 0) return;
  var left = cx - boxW / 2;
  var align = t.align;
  var x0 = align === 0 ? left : align === 1 ? cx - widest / 2 : left + boxW - widest;
  var y0 = cy - blockH / 2;
  // A text is drawn once into a picture of its own and that picture is drawn from then on: glyphs
  // shaped and filled once, not every frame. Its place within a pixel is part of the key (to a
  // quarter pixel), so the picture holds the same pixels a direct drawing would.
  var qx = Math.round((x0 - Math.floor(x0)) * 4);
  var qy = Math.round((y0 - Math.floor(y0)) * 4);
  // Browsers put a line's baseline on a whole pixel (Chromium and Firefox round it), so a block of
  // letters alone is the same picture a whole pixel lower at any place down within a pixel: only its
  // place across is in the key, and a text that moves down the page reuses its picture. Emoji are
  // pictures drawn where they fall: their blocks keep both, as do turned texts (their picture is
  // resampled).
  if (t.lettersOnly === undefined)
    t.lettersOnly = !t.lines.some(function (line) {
      return WP.runs(line).some(function (run) {
        return !!run.emoji;
      });
    });
  var down = 0;
  if (t.lettersOnly && !rotation) {
    down = Math.round(qy / 4);
    qy = 0;
  }
  var fx = qx / 4;
  var fy = qy / 4;
  // The picture holds the glyphs' ink and no more: (left, top) pixels before the block's corner.
  var pad = [Math.ceil(t.px / 2), Math.ceil(t.px / 2)];
  var bitmap = WP.textBitmaps.get(t.key + qx * 5 + qy, function () {
    if (t.ink === undefined) t.ink = WP.inkBox(t.lines, t.widths, widest, lineH, t.px, align);
    var box = t.ink;
    if (!box) return [widest + 2 * pad[0] + 1, blockH + 2 * pad[1] + 1, pad];
    // Two pixels of edge beyond the outlines, for antialiasing and hinting.
    var l = Math.max(0, Math.ceil(-box[0] - fx)) + 2;
    var u = Math.max(0, Math.ceil(-box[1] - fy)) + 2;
    return [l + Math.max(1, Math.ceil(box[2] + fx)) + 2, u + Math.max(1, Math.ceil(box[3] + fy)) + 2, [l, u]];
  }, function (tc, inset) {
    WP.fillTextBlock(tc, t.lines, t.widths, widest, lineH, t.px, align, inset[0] + fx, inset[1] + fy, t.rgb);
  });
  if (bitmap) pad = bitmap.extra;
  ctx.globalAlpha = a;
  var bx = Math.floor(x0) - pad[0];
  var by = Math.floor(y0) + down - pad[1];
  if (rotation) WP.place(cx, cy, rotation);
  var ox = rotation ? -cx : 0;
  var oy = rotation ? -cy : 0;
  if (bitmap) ctx.drawImage(bitmap.picture, bx + ox, by + oy);
  else WP.fillTextBlock(ctx, t.lines, t.widths, widest, lineH, t.px, align, bx + pad[0] + fx + ox, by + pad[1] + fy + oy, t.rgb);
  if (rotation) ctx.setTransform(1, 0, 0, 1, 0, 0);
};

// Where a text block's glyphs put ink, from the block's top-left corner: [left, top, right, bottom],
// or null where the browser measures no ink bounds.
WP.inkBox = function (lines, widths, widest, lineH, px, align) {
  var ctx = WP.ctx;
  var font = ctx.font;
  ctx.font = WP.fontCss(px);
  ctx.textBaseline = 'alphabetic';
  var f = WP.font;
  var ascent = Math.round((f.ascender * px) / f.unitsPerEm);
  var textH = Math.round(((f.ascender - f.descender) * px) / f.unitsPerEm);
  var k = px / WP.emojiAdvance;
  var box = [Infinity, Infinity, -Infinity, -Infinity];
  var add = function (l, t, r, b) {
    box[0] = Math.min(box[0], l);
    box[1] = Math.min(box[1], t);
    box[2] = Math.max(box[2], r);
    box[3] = Math.max(box[3], b);
  };
  var known = true;
  for (var li = 0; li < lines.length && known; ++li) {
    var slack = widest - widths[li];
    var x = align === 0 ? 0 : align === 1 ? slack / 2 : slack;
    var top = lineH * li;
    var base = top + Math.floor((lineH - textH) / 2) + ascent;
    WP.runs(lines[li]).forEach(function (run) {
      if (run.emoji) {
        var eh = run.emoji.height * k;
        add(x, top + (lineH - eh) / 2, x + run.emoji.width * k, top + (lineH + eh) / 2);
        x += px;
        return;
      }
      var m = ctx.measureText(run.text);
      if (typeof m.actualBoundingBoxLeft !== 'number' || typeof m.actualBoundingBoxAscent !== 'number') {
        known = false;
        return;
      }
      add(x - m.actualBoundingBoxLeft, base - m.actualBoundingBoxAscent, x + m.actualBoundingBoxRight,
          base + m.actualBoundingBoxDescent);
      x += WP.runWidth(run.text, px);
    });
  }
  ctx.font = font;
  if (!known) return null;
  // Spaces alone: no ink.
  if (!(box[2] > box[0])) return [0, 0, 0, 0];
  return box;
};

// Pictures made once and drawn from then on, by key, holding up to a screen and a half: the least
// recently used go first, but none drawn in this frame (a frame that needs more than that would make
// every picture anew each frame), so what does not fit is drawn directly. They live while the page
// draws them: see WP.trimCaches.
WP.BitmapCache = function () {
  this.map = new Map();
  this.pixels = 0;
};
// The picture of `key`, a new one of w x h pixels painted by paint(context) first; null when it does
// not fit. `w` may instead be a function giving [w, h, extra], called only for a new picture; then
// the answer is the entry {picture, extra} and paint(context, extra) paints it.
WP.BitmapCache.prototype.get = function (key, w, h, paint) {
  var sized = typeof w === 'function';
  var e = this.map.get(key);
  if (e) {
    this.map.delete(key);  // most recently used last
    e.frame = WP.drawFrame;
    this.map.set(key, e);
    return sized ? e : e.picture;
  }
  // The first frame makes no picture (one costs about three direct drawings), so it shows sooner;
  // the frame after it draws the page whole from pictures, as every later frame would.
  if (wpTest.firstFrameMs === null) {
    WP.drawnDirectly = true;
    return null;
  }
  var extra = null;
  if (sized) {
    var size = w();
    paint = h;
    w = size[0];
    h = size[1];
    extra = size[2];
  }
  var limit = 1.5 * WP.canvas.width * WP.canvas.height;
  for (var it = this.map.keys(); this.pixels + w * h > limit && this.map.size; ) {
    var oldest = it.next().value;
    var o = this.map.get(oldest);
    if (o.frame === WP.drawFrame) return null;
    this.pixels -= o.picture.width * o.picture.height;
    WP.dispose(o.picture);
    this.map.delete(oldest);
  }
  if (this.pixels + w * h > limit) return null;
  e = {
    picture: WP.picture(w, h, function (c) {
      paint(c, extra);
    }),
    frame: WP.drawFrame,
    extra: extra,
  };
  this.pixels += w * h;
  this.map.set(key, e);
  return sized ? e : e.picture;
};
// Lets go of the pictures last drawn before frame `since`.
WP.BitmapCache.prototype.trim = function (since) {
  for (var it = this.map.entries(), n = it.next(); !n.done; n = it.next()) {
    var e = n.value[1];
    if (e.frame >= since) break;  // the rest were drawn later
    this.pixels -= e.picture.width * e.picture.height;
    WP.dispose(e.picture);
    this.map.delete(n.value[0]);
  }
};
WP.BitmapCache.prototype.clear = function () {
  this.map.forEach(function (e) {
    WP.dispose(e.picture);
  });
  this.map.clear();
  this.pixels = 0;
};
WP.drawFrame = 0;

// The cached pictures are the page's. A frame that draws only a changed region leaves the rest of the
// canvas as the last whole frame drew it, so what that frame drew stays; of the rest, what was not
// drawn in the last second of frames goes, and when the loop goes to sleep, all of it (the page
// before, a row scrolled away).
WP.KEEP_FRAMES = 60;
WP.wholeFrame = 0;
WP.trimCaches = function (since) {
  WP.textBitmaps.trim(since);
  WP.shapeBitmaps.trim(since);
};

WP.textBitmaps = new WP.BitmapCache();
WP.shapeBitmaps = new WP.BitmapCache();

// The lines of a text block in one colour, the block's top-left at (ox, oy) of the context.
WP.fillTextBlock = function (ctx, lines, widths, widest, lineH, px, align, ox, oy, rgb) {
  ctx.fillStyle = rgb;
  ctx.font = WP.fontCss(px);
  ctx.textBaseline = 'alphabetic';
  ctx.textAlign = 'left';
  var f = WP.font;
  var ascent = Math.round((f.ascender * px) / f.unitsPerEm);
  var textH = Math.round(((f.ascender - f.descender) * px) / f.unitsPerEm);
  var k = px / WP.emojiAdvance;
  for (var li = 0; li < lines.length; ++li) {
    var slack = widest - widths[li];
    var x = ox + (align === 0 ? 0 : align === 1 ? slack / 2 : slack);
    var top = oy + lineH * li;
    WP.runs(lines[li]).forEach(function (run) {
      if (run.emoji) {
        var e = run.emoji;
        var ew = e.width * k;
        var eh = e.height * k;
        ctx.drawImage(e.img, x, top + (lineH - eh) / 2, ew, eh);
        x += px;
      } else {
        ctx.fillText(run.text, x, top + Math.floor((lineH - textH) / 2) + ascent);
        x += WP.runWidth(run.text, px);
      }
    });
  }
  ctx.setTransform(1, 0, 0, 1, 0, 0);
};

WP.frameDrawn = function (shots) {
  WP.frames = (WP.frames || 0) + 1;
  // The share of the canvas each of the last frames drew (1: whole), for the tests and the bench.
  var inPart = WP.regionArea || WP.shifted;
  var share = inPart ? WP.regionArea / (WP.canvas.width * WP.canvas.height) : 1;
  if (inPart) WP.regionFrames = (WP.regionFrames || 0) + 1;
  if (WP.shifted) WP.copiedFrames = (WP.copiedFrames || 0) + 1;
  else WP.wholeFrame = WP.drawFrame;
  WP.regionArea = 0;
  WP.shifted = false;
  WP.shares = WP.shares || [];
  WP.shares.push(+share.toFixed(4));
  if (WP.shares.length > 100) WP.shares.shift();
  WP.trimCaches(Math.min(WP.drawFrame - WP.KEEP_FRAMES, WP.wholeFrame));
  wpTest.drawnAt = performance.now();
  WP.drawnLog.push(wpTest.drawnAt);
  if (WP.drawnLog.length > 100) WP.drawnLog.shift();
  if (wpTest.firstFrameMs === null) {
    wpTest.firstFrameMs = performance.now();
    WP_MARK('wp:frame');
    if (!WP.closed) WP.canvas.style.visibility = '';
    if (WP.drawnDirectly) {
      WP.redraw = true;
      WP.wake();
    }
    window.dispatchEvent(new Event('wordpuzzle-ready'));
    if (WP.afterFirstFrame) WP.afterFirstFrame();
    WP.loadMoreFont();
  }
  if (shots) {
    var url = WP.canvas.toDataURL('image/png');
    shots.split('\n').forEach(function (name) {
      wpTest.screenshots[name] = url;
    });
  }
};

// A font file's characters ("U+4E01,U+4E03-4E08"), as sorted [first, last] pairs.
WP.codeRanges = function (text) {
  var out = [];
  String(text || '').split(',').forEach(function (part) {
    var m = /^\s*U\+([0-9A-Fa-f]+)(?:-([0-9A-Fa-f]+))?\s*$/.exec(part);
    if (m) out.push([parseInt(m[1], 16), parseInt(m[2] || m[1], 16)]);
  });
  return out.sort(function (a, b) {
    return a[0] - b[0];
  });
};

WP.inRanges = function (ranges, c) {
  var lo = 0;
  var hi = ranges.length - 1;
  while (lo <= hi) {
    var mid = (lo + hi) >> 1;
    if (c < ranges[mid][0]) hi = mid - 1;
    else if (c > ranges[mid][1]) lo = mid + 1;
    else return true;
  }
  return false;
};

// Whether a text measured before the rest of the face came holds a character that the first file
// lacks: only then is everything measured and drawn again when it comes (on the menu, nothing is).
WP.noteLaterText = function (text) {
  var first = WP.laterText;
  for (var i = 0; i < text.length; ++i) {
    var c = text.codePointAt(i);
    if (c > 0xffff) ++i;
    if (!WP.inRanges(first, c)) {
      WP.laterText = null;
      WP.laterTextMeasured = true;
      return;
    }
  }
};

// The rest of the text face, fetched once the first frame is drawn. Until it is there those characters
// are drawn in the browser's font; when it comes, every text is measured and drawn again if one of
// them was measured.
WP.loadMoreFont = function () {
  var more = WP.moreFont;
  WP.moreFont = null;
  if (!more) return;
  var face = new FontFace(WP.font.family, 'url(' + WP.locate('fonts/' + more.file) + ')', { unicodeRange: more.ranges });
  face.load().then(
    function (f) {
      document.fonts.add(f);
      WP.laterText = null;
      if (!WP.laterTextMeasured) return;
      WP.widthCache.clear();
      WP.textBitmaps.clear();
      WP.fontsChanged = true;
      WP.wake();
    },
    function (e) {
      WP.error('Web: the font "' + more.file + '" is not loaded (' + (e && e.message ? e.message : e) + '); some texts use the browser font');
    }
  );
};

WP.takeFontsChanged = function () {
  var r = !!WP.fontsChanged;
  WP.fontsChanged = false;
  return r;
};

// --- the main loop: a frame at a display refresh when one is due, else asleep -------------------------

WP.tick = function () {
  var l = WP.loop;
  // The loop's first callback loads the first scene; its second steps the first frame.
  if (l.ticks < 2) WP_MARK(l.ticks ? 'wp:step' : 'wp:scene');
  l.raf = 0;
  ++l.ticks;
  var next = Module._wp_web_frame();
  WP.schedule(next);
  if (!l.raf) {
    WP.trimCaches(WP.wholeFrame);
    WP.shiftCanvas = null;
  }
};

// seconds: 0 = the next refresh; more = a timer first; infinity = only an event wakes the loop;
// negative = the loop ends.
WP.schedule = function (seconds) {
  var l = WP.loop;
  l.started = true;
  if (seconds < 0) {
    l.ended = true;
    return;
  }
  if (l.raf || l.ended) return;
  if (l.timer) {
    clearTimeout(l.timer);
    l.timer = 0;
  }
  if (WP.forcedFrames > 0) {
    --WP.forcedFrames;
    WP.redraw = true;
  }
  // A frame that came in before this one was planned (an event during it) is not slept through.
  if (seconds <= 0 || WP.events.length || WP.redraw) {
    // A hidden page gets no animation frames (a tab behind another); a due frame still runs, on a
    // timer, so that such a tab starts and takes in what happens to it.
    if (document.hidden) {
      l.raf = setTimeout(WP.tick, 16);
      l.rafIsTimer = true;
    } else {
      l.raf = requestAnimationFrame(WP.tick);
      l.rafIsTimer = false;
    }
  } else if (isFinite(seconds)) {
    l.timer = setTimeout(function () {
      l.timer = 0;
      WP.schedule(0);
    }, Math.max(1, seconds * 1000));
  }
};

// Something happened that the game must see: a frame at the next refresh.
WP.wake = function () {
  if (WP.loop.started) WP.schedule(0);
};

WP.takeRedraw = function () {
  var r = WP.redraw;
  WP.redraw = false;
  return r;
};

// --- input ----------------------------------------------------------------------------------------

// Event kinds, as the C++ half reads them.
WP.EV = { down: 1, move: 2, up: 3, touchDown: 4, touchMove: 5, touchUp: 6, touchCancel: 7, back: 8, key: 9, text: 10, activate: 11 };
// Key numbers as the C++ half's Key enum counts them.
WP.KEYS = { Tab: 0, Enter: 1, ' ': 2, Backspace: 3 };

// The layer of page elements over the canvas, one element per control of the page in reading order
// (name, then x, y, width, height in canvas pixels from the top-left, then the role: 0 a button, 1 a
// button that takes no press now, 2 a text). Screen readers read and press them; the game's own focus
// ring serves the keyboard, so they take no Tab stop and no pointer.
WP.CONTROL_TAGS = ['button', 'button', 'p'];
WP.controlLayerOf = function () {
  var layer = WP.controlLayer;
  if (!layer) {
    layer = document.createElement('div');
    layer.id = 'wordpuzzle-controls';
    layer.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;pointer-events:none;';
    // Inside the page's main landmark, with the canvas they stand for.
    (WP.canvas.parentNode || document.body).appendChild(layer);
    WP.controlLayer = layer;
  }
  return layer;
};

// Drawn by the canvas: an element is there for its name and place, in the page's own colours. Its
// place is a transform, so that moving it (a list scrolled) lays nothing out again.
WP.CONTROL_STYLE =
  'position:fixed;left:0;top:0;margin:0;padding:0;border:0;opacity:0;pointer-events:none;overflow:hidden;' +
  'color:#000;background:#fff;font:12px sans-serif;transform-origin:0 0;';

WP.showControls = function (json) {
  var list = JSON.parse(json);
  var layer = WP.controlLayerOf();
  while (layer.children.length > list.length) layer.removeChild(layer.lastChild);
  list.forEach(function (c, i) {
    var role = c[5] || 0;
    var tag = WP.CONTROL_TAGS[role] || 'button';
    var b = layer.children[i];
    if (b && b.tagName.toLowerCase() !== tag) {
      layer.removeChild(b);
      b = null;
    }
    if (!b) {
      b = document.createElement(tag);
      b.style.cssText = WP.CONTROL_STYLE;
      if (tag === 'button') {
        b.type = 'button';
        b.tabIndex = -1;
        b.addEventListener('click', function (e) {
          e.preventDefault();
          // A press of the screen reader's is the player's touch: the back step and the audio follow it.
          WP.gesture();
          if (this.getAttribute('aria-disabled') !== 'true') WP.push(WP.EV.activate, Number(this.dataset.index), null);
        });
      }
      layer.insertBefore(b, layer.children[i] || null);
    }
    if (b.dataset.index !== String(i)) b.dataset.index = String(i);
    if (b.textContent !== c[0]) b.textContent = c[0];
    if (tag === 'button') {
      if (role === 1) b.setAttribute('aria-disabled', 'true');
      else b.removeAttribute('aria-disabled');
    }
    WP.placeControl(b, c[1], c[2], c[3], c[4]);
  });
};

// Only the controls' places changed (the same names and roles as shown): rects holds x, y, width and
// height in canvas pixels for each, in the layer's order.
WP.placeControls = function (rects, n) {
  var layer = WP.controlLayerOf();
  if (layer.children.length !== n) {
    WP.error('Web: the screen-reader layer holds ' + layer.children.length + ' elements for ' + n + ' controls; not moved');
    return;
  }
  for (var i = 0; i < n; ++i)
    WP.placeControl(layer.children[i], rects[4 * i], rects[4 * i + 1], rects[4 * i + 2], rects[4 * i + 3]);
};

// Writes an element's place (canvas pixels) only where it changed, and reads no layout: the canvas's
// box is read once for each new size.
WP.placeControl = function (b, x, y, w, h) {
  var box = WP.canvasBox();
  var k = WP.canvas.width ? box.width / WP.canvas.width : 1;
  var p = b.wpPlace;
  if (!p) p = b.wpPlace = [NaN, NaN, NaN, NaN, NaN, NaN, NaN];
  p[0] = x;
  p[1] = y;
  p[2] = w;
  p[3] = h;
  var t = 'translate(' + (box.left + x * k) + 'px,' + (box.top + y * k) + 'px)';
  if (p[4] !== t) b.style.transform = p[4] = t;
  if (p[5] !== w * k) b.style.width = (p[5] = w * k) + 'px';
  if (p[6] !== h * k) b.style.height = (p[6] = h * k) + 'px';
};

// The layer's elements stand where the canvas shows their controls, after the canvas's box or size changed.
WP.replaceControls = function () {
  var layer = WP.controlLayer;
  if (!layer) return;
  for (var i = 0; i < layer.children.length; ++i) {
    var p = layer.children[i].wpPlace;
    if (p) WP.placeControl(layer.children[i], p[0], p[1], p[2], p[3]);
  }
};

// The canvas's box on the page, read once after each change of it (watched in prepareCanvas: a read
// after the frame wrote the page's elements would lay the page out again at once).
WP.canvasBox = function () {
  if (WP.box) return WP.box;
  var r = WP.canvas.getBoundingClientRect();
  WP.box = { left: r.left, top: r.top, width: r.width, height: r.height };
  return WP.box;
};

// A polite live region for what the player would otherwise only see (a solve, a wrong answer, a
// price). A text said twice running is still a change: it alternates a trailing no-break space.
WP.liveRegionOf = function () {
  var live = WP.liveRegion;
  if (!live) {
    live = document.createElement('div');
    live.id = 'wordpuzzle-live';
    live.setAttribute('role', 'status');
    live.setAttribute('aria-live', 'polite');
    live.setAttribute('aria-atomic', 'true');
    live.style.cssText =
      'position:fixed;left:0;top:0;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0);' +
      'clip-path:inset(50%);white-space:nowrap;color:#000;background:#fff;';
    (WP.canvas.parentNode || document.body).appendChild(live);
    WP.liveRegion = live;
  }
  return live;
};

WP.announce = function (text) {
  var live = WP.liveRegionOf();
  live.textContent = live.textContent === text ? text + '\u00a0' : text;
};

WP.point = function (e) {
  var c = WP.canvas;
  var box = WP.canvasBox();
  var sx = box.width ? c.width / box.width : 1;
  var sy = box.height ? c.height / box.height : 1;
  return [(e.clientX - box.left) * sx, c.height - (e.clientY - box.top) * sy];
};

WP.push = function (kind, id, p) {
  WP.events.push(kind, id, p ? p[0] : 0, p ? p[1] : 0);
  WP.wake();
};

// A touch on a page whose loop sleeps steps its frame at once, in the event's task, rather than at
// the next display refresh: what the frame draws is shown a refresh sooner.
WP.pushNow = function (kind, id, p) {
  if (!wpTest.asleep() || document.hidden) return WP.push(kind, id, p);
  WP.events.push(kind, id, p ? p[0] : 0, p ? p[1] : 0);
  WP.tick();
};

WP.gesture = function () {
  // Browsers skip history entries that a page added before the user touched it, so ours waits for that.
  if (!WP.gestured && !WP.closed) {
    try {
      history.pushState({ wordpuzzle: true }, '');
    } catch (err) {}
  }
  WP.gestured = true;
  WP.audioSinks().forEach(function (a) {
    if (a.state !== 'running' && !a.wpResting) a.resume().catch(function () {});
  });
  WP.restAudio();
};

WP.freeFinger = function () {
  var used = new Set(WP.fingers.values());
  for (var i = 0; ; ++i) if (!used.has(i)) return i;
};

WP.listen = function () {
  var c = WP.canvas;
  // A live region is read only when it was on the page before its text changed.
  WP.liveRegionOf();
  var touch = function (e) {
    return e.pointerType === 'touch' || e.pointerType === 'pen';
  };
  c.addEventListener('pointerdown', function (e) {
    e.preventDefault();
    if (e.pointerType === 'mouse' && e.button !== 0) return;
    try {
      c.setPointerCapture(e.pointerId);
    } catch (err) {}
    if (e.pointerType === 'mouse') WP.gesture();
    if (touch(e)) {
      var id = WP.freeFinger();
      WP.fingers.set(e.pointerId, id);
      WP.pushNow(WP.EV.touchDown, id, WP.point(e));
    } else {
      WP.pushNow(WP.EV.down, 0, WP.point(e));
    }
  });
  c.addEventListener('pointermove', function (e) {
    if (touch(e)) {
      if (WP.fingers.has(e.pointerId)) WP.push(WP.EV.touchMove, WP.fingers.get(e.pointerId), WP.point(e));
    } else {
      WP.push(WP.EV.move, 0, WP.point(e));
    }
  });
  var up = function (e) {
    WP.gesture();
    if (touch(e)) {
      if (!WP.fingers.has(e.pointerId)) return;
      WP.push(WP.EV.touchUp, WP.fingers.get(e.pointerId), WP.point(e));
      WP.fingers.delete(e.pointerId);
    } else if (e.button === 0) {
      WP.push(WP.EV.up, 0, WP.point(e));
    }
  };
  c.addEventListener('pointerup', up);
  c.addEventListener('pointercancel', function (e) {
    if (!WP.fingers.has(e.pointerId)) return;
    WP.push(WP.EV.touchCancel, WP.fingers.get(e.pointerId), null);
    WP.fingers.delete(e.pointerId);
  });
  // Touch events only stop the browser's own gestures (scroll, zoom, the emulated mouse).
  ['touchstart', 'touchmove', 'touchend'].forEach(function (t) {
    c.addEventListener(
      t,
      function (e) {
        if (t === 'touchend') WP.gesture();
        e.preventDefault();
      },
      { passive: false }
    );
  });
  c.addEventListener('contextmenu', function (e) {
    e.preventDefault();
  });
  document.addEventListener('gesturestart', function (e) {
    e.preventDefault();
  });
  window.addEventListener('keydown', function (e) {
    if (e.key === 'Escape') {
      e.preventDefault();
      return;
    }
    WP.gesture();
    if (e.ctrlKey || e.metaKey || e.altKey || e.isComposing) return;
    var k = WP.KEYS[e.key];
    if (k !== undefined) {
      e.preventDefault();
      WP.push(WP.EV.key, k, [e.shiftKey ? 1 : 0, 0]);
    } else if (Array.from(e.key).length === 1) {
      WP.push(WP.EV.text, e.key.codePointAt(0), null);
    }
  });
  window.addEventListener('keyup', function (e) {
    if (e.key === 'Escape' || e.key === 'GoBack' || e.key === 'BrowserBack') WP.push(WP.EV.back, 0, null);
  });
  // The phone's back gesture walks the page history: one entry of ours stands in front of the page
  // (put there at the first tap, see WP.gesture), and each back that takes it away becomes the back key
  // and puts it back.
  window.addEventListener('popstate', function () {
    if (WP.closed) return;
    WP.push(WP.EV.back, 0, null);
    try {
      history.pushState({ wordpuzzle: true }, '');
    } catch (err) {}
  });
  var hidden = function () {
    WP.syncOut(true);
  };
  window.addEventListener('pagehide', hidden);
  // A hidden page stops drawing; its sound stops too, as an app's does in the background.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') {
      hidden();
      WP.audioSinks().forEach(function (a) {
        if (a.state === 'running') a.suspend().catch(function () {});
      });
    } else {
      WP.audioSinks().forEach(function (a) {
        if (WP.gestured && !WP.closed && !a.wpResting) a.resume().catch(function () {});
      });
      WP.redraw = true;
      // A frame waiting on a hidden page's timer comes at the next display refresh instead.
      var l = WP.loop;
      if (l.raf && l.rafIsTimer) {
        clearTimeout(l.raf);
        l.raf = 0;
      }
      WP.wake();
    }
  });
};

WP.takeRestored = function () {
  var r = !!WP.restored;
  WP.restored = false;
  return r;
};

// Copies the queued events into a C array of (kind, id, x, y) floats; returns how many were copied.
WP.takeEvents = function (ptr, max) {
  var n = Math.min(max, WP.events.length / 4);
  var base = ptr >> 2;
  for (var i = 0; i < n * 4; ++i) HEAPF32[base + i] = WP.events[i];
  WP.events.splice(0, n * 4);
  return n;
};

// --- audio ----------------------------------------------------------------------------------------

WP.startAudio = function () {
  var Ctx = window.AudioContext || window.webkitAudioContext;
  if (!Ctx) {
    WP.error('Web: no Web Audio in this browser; the game runs silent');
    return;
  }
  // The larger output buffer of "playback" wakes the audio thread less than half as often (a
  // playing tab's CPU falls from about 2.8 % to 1.1 %), for 13 ms more delay before a sound. At the
  // sounds' own rate (the build gives it when every file has one) the context renders no more
  // samples than they hold and a decoded clip is no larger than its samples (the music at 22 kHz:
  // 2.7 MB, not 5.4 at 44.1); the browser resamples the output to the device's rate.
  var rate = (Module.wpFiles && Module.wpFiles.soundRate) || 0;
  var options = rate ? [{ latencyHint: 'playback', sampleRate: rate }, { latencyHint: 'playback' }]
                     : [{ latencyHint: 'playback' }];
  var make = function (latency) {
    for (var i = 0; i < options.length; ++i) {
      try {
        return new Ctx(Object.assign({}, options[i], { latencyHint: latency }));
      } catch (e) {
        // the next choice
      }
    }
    return null;
  };
  try {
    WP.audio = make('playback') || new Ctx();
  } catch (e) {
    WP.error('Web: audio cannot start (' + e + '); the game runs silent');
    return;
  }
  // Loops (the music) play in a context of their own with a 0.1 s buffer, which wakes the audio thread
  // a fifth as often (0.75 % of a core -> 0.2 %); they start and stop 0.3 s late, which a loop allows
  // and a tap's sound does not. The one-shots' context rests whenever none sounds, music or not. Both
  // run at one rate, so a clip decoded in one plays in the other as it is.
  WP.loopAudio = make(0.1);
  if (!WP.loopAudio || WP.loopAudio.sampleRate !== WP.audio.sampleRate) WP.loopAudio = WP.audio;
  WP.restAudio();
  // Every clip is decoded ahead, so none is decoded at the moment it should sound; the music only
  // when it first plays (switched off, it is never held). The build's sounds are files of their own,
  // fetched once the first frame is drawn (the frames before it need none); a data folder that holds
  // them is read now.
  var files = Module.wpFiles && Module.wpFiles.sounds;
  if (files) {
    WP.afterFirstFrame = function () {
      Object.keys(files).forEach(function (rel) {
        if (!/^music\//.test(rel)) WP.decode((WP.dataDir || '/data') + '/' + rel);
      });
    };
    return;
  }
  var walk = function (dir) {
    var names;
    try {
      names = FS.readdir(dir);
    } catch (e) {
      return;
    }
    names.forEach(function (n) {
      if (n === '.' || n === '..') return;
      var p = dir + '/' + n;
      var st = FS.stat(p);
      if (FS.isDir(st.mode)) walk(p);
      else if (/\.(wav|ogg|mp3|m4a)$/i.test(n)) WP.decode(p);
    });
  };
  walk(WP.dataDir || '/data');
};

WP.decode = function (path) {
  var entry = WP.buffers.get(path);
  if (entry) return entry;
  entry = { buffer: null, failed: false, waiting: [] };
  WP.buffers.set(path, entry);
  var ok = function (buf) {
    entry.buffer = buf;
    entry.waiting.forEach(function (v) {
      WP.startVoice(v);
    });
    entry.waiting = [];
  };
  var fail = function (e) {
    entry.failed = true;
    entry.waiting.forEach(function (v) {
      v.playing = false;
      WP.voices.delete(v.id);
    });
    entry.waiting = [];
    WP.restAudio();
    WP.error('Audio: "' + path + '" cannot be played (' + (e && e.message ? e.message : e) + ')');
  };
  var decode = function (data) {
    var p = WP.audio.decodeAudioData(data, ok, fail);
    if (p && p.catch) p.catch(function () {});
  };
  var rel = path.replace(/^\/data\//, '');
  var files = Module.wpFiles && Module.wpFiles.sounds;
  if (files && files[rel]) {
    fetch(WP.locate(files[rel]))
      .then(function (r) {
        if (!r.ok) throw new Error('HTTP ' + r.status);
        return r.arrayBuffer();
      })
      .then(decode, function (e) {
        fail('it cannot be fetched: ' + (e && e.message ? e.message : e));
      });
    return entry;
  }
  var bytes;
  try {
    bytes = FS.readFile(path);
  } catch (e) {
    fail('it cannot be read');
    return entry;
  }
  decode(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
  return entry;
};

WP.contextOf = function (v) {
  return v.loop ? WP.loopAudio : WP.audio;
};

WP.audioSinks = function () {
  if (!WP.audio) return [];
  return WP.loopAudio !== WP.audio ? [WP.audio, WP.loopAudio] : [WP.audio];
};

WP.startVoice = function (v) {
  if (!v.playing) return;
  var a = WP.contextOf(v);
  var entry = WP.buffers.get(v.path);
  // Before the first tap the browser keeps the context silent; one-shots queued there would all burst
  // out at that tap, so they are dropped. Loops start and are heard once it runs.
  if (!v.loop && !WP.gestured && a.state !== 'running') {
    v.playing = false;
    WP.voices.delete(v.id);
    return;
  }
  var src = a.createBufferSource();
  src.buffer = entry.buffer;
  src.loop = v.loop;
  var gain = a.createGain();
  gain.gain.value = v.volume;
  src.connect(gain);
  gain.connect(a.destination);
  // An ended voice is forgotten (an unknown voice is not playing), so its nodes can go.
  src.onended = function () {
    v.playing = false;
    v.src = v.gain = null;
    WP.voices.delete(v.id);
    WP.restAudio();
  };
  v.src = src;
  v.gain = gain;
  src.start();
};

// A running context keeps the audio thread waking with nothing to play: a silent context is
// suspended (after a moment, so a run of clicks does not toggle it) and its next sound resumes it.
// Before the first tap only one that runs already: the browser let it start without a tap, and a
// context it holds back is left for that tap to start.
WP.restAudio = function () {
  WP.audioSinks().forEach(function (a) {
    var sounding = function () {
      var n = 0;
      WP.voices.forEach(function (v) {
        if (WP.contextOf(v) === a) ++n;
      });
      return n;
    };
    if (sounding() || a.wpRestTimer) return;
    a.wpRestTimer = setTimeout(function () {
      a.wpRestTimer = 0;
      if (sounding() || a.state !== 'running') return;
      a.wpResting = true;
      a.suspend().catch(function () {});
    }, 1000);
  });
};

WP.wakeAudio = function (a) {
  if (!a.wpResting) return;
  a.wpResting = false;
  if (!document.hidden && !WP.closed) a.resume().catch(function () {});
};

WP.play = function (path, loop, volume) {
  if (!WP.audio) return -1;
  var entry = WP.decode(path);
  if (entry.failed) return -1;
  var v = { id: WP.nextVoice++, path: path, loop: !!loop, volume: volume, playing: true, src: null, gain: null };
  WP.wakeAudio(WP.contextOf(v));
  WP.voices.set(v.id, v);
  if (entry.buffer) WP.startVoice(v);
  else entry.waiting.push(v);
  return v.id;
};

WP.stop = function (id) {
  var v = WP.voices.get(id);
  if (!v) return;
  v.playing = false;
  if (v.src) {
    try {
      v.src.stop();
    } catch (e) {}
  }
  WP.voices.delete(id);
  // A loop stops when the player switches it off: its decoded samples (megabytes for the music) go,
  // and are decoded again from the cached file if it is switched on.
  var inUse = false;
  WP.voices.forEach(function (o) {
    if (o.path === v.path) inUse = true;
  });
  if (v.loop && !inUse) WP.buffers.delete(v.path);
  WP.restAudio();
};

WP.setVolume = function (id, volume) {
  var v = WP.voices.get(id);
  if (!v) return;
  v.volume = volume;
  if (v.gain) v.gain.gain.value = volume;
};

WP.isPlaying = function (id) {
  var v = WP.voices.get(id);
  if (!v) return false;
  if (!v.playing) WP.voices.delete(id);
  return v.playing;
};

// --- the rest of the platform ---------------------------------------------------------------------

WP.openUrl = function (url) {
  try {
    window.open(url, '_blank', 'noopener,noreferrer');
  } catch (e) {
    WP.error('OpenURL: the browser refused "' + url + '" (' + e + ')');
  }
};

// The share sheet where the browser has one; the clipboard otherwise (true when either took it).
WP.shareText = function (text) {
  try {
    if (navigator.share) {
      navigator.share({text: text}).catch(function (e) {
        if (e && e.name !== 'AbortError') WP.copyText(text);
      });
      return true;
    }
  } catch (e) {
    // a share sheet that throws at once: the clipboard below
  }
  return WP.copyText(text);
};

WP.copyText = function (text) {
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(text).catch(function (e) {
      WP.error('ShareText: the clipboard refused the text (' + e + ')');
    });
    return true;
  }
  // Pages served over plain http have no clipboard API; the old copy command still works there.
  var area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.style.cssText = 'position:fixed;left:-1000px;top:0;opacity:0';
  document.body.appendChild(area);
  area.select();
  var ok = false;
  try {
    ok = document.execCommand('copy');
  } catch (e) {
    ok = false;
  }
  document.body.removeChild(area);
  return ok;
};

WP.askText = function (prompt) {
  try {
    var answer = window.prompt(prompt, '');
    return typeof answer === 'string' ? answer : null;
  } catch (e) {
    return null;
  }
};

WP.close = function () {
  WP.closed = true;
  wpTest.closed = true;
  WP.voices.forEach(function (v, id) {
    WP.stop(id);
  });
  WP.syncOut(true);
  var d = document.createElement('div');
  d.id = 'wordpuzzle-closed';
  d.style.cssText =
    'position:fixed;inset:0;display:flex;flex-direction:column;align-items:center;justify-content:center;' +
    'gap:1em;background:#1b1b1f;color:#ddd;font:18px/1.5 "' + WP.font.family + '",sans-serif;text-align:center';
  d.innerHTML = '<div>遊戲已關閉<br>Juego cerrado<br>The game is closed</div>';
  var again = document.createElement('button');
  again.textContent = '重新載入 · Recargar · Reload';
  again.style.cssText = 'font:inherit;padding:.4em 1.2em;border-radius:.6em;border:0;background:#f7b733;color:#222';
  again.onclick = function () {
    location.reload();
  };
  d.appendChild(again);
  document.body.appendChild(d);
  if (WP.canvas) WP.canvas.style.visibility = 'hidden';
  // Our entry in front of the page goes, so the next back leaves the page as it would leave an app.
  if (WP.gestured) {
    try {
      history.back();
    } catch (e) {}
  }
};

WP.forgetFragment = function () {
  try {
    history.replaceState(history.state, '', location.pathname + location.search);
  } catch (e) {
    // the address keeps its fragment: a code read again changes nothing
  }
};

// A parameter of the address's query, or of its fragment ("#transfer=…"), "" when absent.
WP.parameter = function (name, fromFragment) {
  try {
    var v = new URLSearchParams(fromFragment ? location.hash.replace(/^#/, '') : location.search).get(name);
    return v === null ? '' : v;
  } catch (e) {
    return '';
  }
};
