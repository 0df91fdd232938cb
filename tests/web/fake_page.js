// A page for the web backend's tests: every call is recorded in WP.calls as [name, ...arguments].
/* global Module, HEAPU8, HEAPF32 */
var wpTest = {};
var WP = (Module.WP = {
  calls: [],
  events: [],
  params: {},
  noCanvas: false,
  canvasSize: [300, 600],
  rec: function () {
    WP.calls.push(Array.prototype.slice.call(arguments));
  },
  init: function () {
    WP.canvas = WP.noCanvas ? null : { width: 1, height: 1 };
    WP.ctx = {
      restore: function () {
        WP.rec('unclip');
      },
    };
  },
  resize: function () {
    WP.canvas.width = WP.canvasSize[0];
    WP.canvas.height = WP.canvasSize[1];
  },
  release: function (h) {
    WP.rec('release', h);
  },
  loadPicture: function (h, source) {
    WP.rec('picture', h, source);
  },
  tintPicture: function (h, from, x, y, w, hh, r, g, b) {
    WP.rec('tintPicture', h, from, x, y, w, hh, r, g, b);
  },
  reducesMotion: false,
  reducedMotion: function () {
    return WP.reducesMotion;
  },
  // Half an em per code point; lines 1.25 em apart.
  lineWidth: function (line, px) {
    return (Array.from(line).length * px * (WP.widthScale || 1)) / 2;
  },
  lineHeight: function (px) {
    return Math.ceil(px * 1.25);
  },
  beginFrame: function (fillBlack) {
    WP.rec('frame', fillBlack);
  },
  beginPass: function (clear, r, g, b, x, y, w, h, clip) {
    WP.rec('pass', clear, r, g, b, x, y, w, h, clip);
  },
  beginRegion: function (x0, y0, x1, y1) {
    WP.rec('region', x0, y0, x1, y1);
  },
  endRegion: function () {
    WP.rec('endRegion');
  },
  shiftRegion: function (x0, y0, x1, y1, dx, dy) {
    WP.rec('shift', x0, y0, x1, y1, dx, dy);
  },
  endPass: function () {
    WP.rec('endPass');
  },
  clipItem: function (x, y, w, h) {
    WP.rec('clip', x, y, w, h);
  },
  fillQuad: function (cx, cy, w, h, rot, r, g, b, a, radius) {
    WP.rec('fill', cx, cy, w, h, rot, r, g, b, a, radius);
  },
  uploadImage: function (handle, w, h, ptr) {
    WP.rec('upload', handle, w, h, Array.from(HEAPU8.subarray(ptr, ptr + w * h * 4)));
  },
  drawImage: function (handle, sx, sy, sw, sh, cx, cy, w, h, rot, a) {
    WP.rec('image', handle, sx, sy, sw, sh, cx, cy, w, h, rot, a);
  },
  textBlock: function (handle, text, px, align, r, g, b) {
    WP.rec('textBlock', handle, text, px, align, r, g, b);
  },
  drawText: function (handle, cx, cy, boxW, rot, a) {
    WP.rec('text', handle, cx, cy, boxW, rot, a);
  },
  releaseText: function (handle) {
    WP.rec('releaseText', handle);
  },
  frameDrawn: function (shots) {
    WP.rec('drawn', shots);
  },
  play: function (path, loop, volume) {
    WP.rec('play', path, loop, volume);
    return 7;
  },
  stop: function (v) {
    WP.rec('stop', v);
  },
  setVolume: function (v, volume) {
    WP.rec('volume', v, volume);
  },
  isPlaying: function (v) {
    return v === 7;
  },
  openUrl: function (url) {
    WP.rec('open', url);
  },
  syncOut: function (now) {
    WP.rec('sync', now);
  },
  close: function () {
    WP.rec('close');
  },
  parameter: function (name) {
    return WP.params[name] || '';
  },
  takeFontsChanged: function () {
    var r = !!WP.fontsChanged;
    WP.fontsChanged = false;
    return r;
  },
  takeRedraw: function () {
    var r = !!WP.redraw;
    WP.redraw = false;
    return r;
  },
  schedule: function (seconds) {
    WP.rec('schedule', seconds);
  },
  takeRestored: function () {
    var r = !!WP.restored;
    WP.restored = false;
    return r;
  },
  takeEvents: function (ptr, max) {
    var n = Math.min(max, WP.events.length / 4);
    for (var i = 0; i < n * 4; ++i) HEAPF32[(ptr >> 2) + i] = WP.events[i];
    WP.events.splice(0, n * 4);
    return n;
  },
});
