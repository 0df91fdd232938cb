// Where a frame drawn whole goes, for finding what to make cheaper (figures for the issue, not rows of
// the bench): the game's pages (menu, categories, quiz level, word blocks mid-drag) redrawn n frames
// at a CPU slowdown in headless Chromium as a phone (390x844, ratio 3). Per page: the frame interval,
// the time in the frame's own callback, the main thread's busy time (with the canvas's raster, which
// runs there), the CPU of all the browser's processes, the pixels a frame draws by kind (in screens),
// and the sampled time by part: the game's wasm (updates, layout, draw list), the bridge (the C++ draw
// path, its calls into the page, the page's item functions) and the canvas calls, with the calls under
// the engine's frame. A build linked with --profiling-funcs names the wasm functions.
// Usage: node profile.mjs WEB_DIR [FRAMES]
//   PROFILE_RATE=n   CPU slowdown (4)          PROFILE_OFF=1   no sampling (the timings alone)
//   PROFILE_TOP=n    the n largest self times  PROFILE_PATCH=js  evaluated on the page before each
//                                                               page's frames (turn a function off)
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';
import {frameTimer} from './frames.mjs';
import {serveWeb} from './pages.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [webDir, framesArg] = process.argv.slice(2);
if (!webDir) {
  console.error('usage: node profile.mjs WEB_DIR [FRAMES]');
  process.exit(2);
}
const FRAMES = Number(framesArg || 60);
const RATE = Number(process.env.PROFILE_RATE || 4);
const TOP = Number(process.env.PROFILE_TOP || 0);
const PATCH = process.env.PROFILE_PATCH || '';
const SAMPLED = !process.env.PROFILE_OFF;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// CPU seconds of the browser, all its processes (Linux /proc).
function cpuSeconds() {
  let total = 0;
  const walk = (pid, inBrowser) => {
    let cmd = '';
    try {
      cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    } catch (e) {
      return;
    }
    const mine = inBrowser || /chrom/.test(cmd);
    if (mine) {
      try {
        const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
        const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        total += (Number(f[11]) + Number(f[12])) / 100;
      } catch (e) {}
    }
    let kids = [];
    try {
      kids = fs.readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/).filter(Boolean);
    } catch (e) {}
    for (const k of kids) walk(k, mine);
  };
  walk(process.pid, false);
  return total;
}

const CANVAS = new Set(['drawImage', 'fillText', 'fillRect', 'save', 'restore', 'clip', 'rect', 'beginPath',
  'setTransform', 'measureText', 'putImageData', 'getImageData', 'transferToImageBitmap', 'arcTo', 'fill',
  'moveTo', 'closePath', 'clearRect']);
const PAGE_HALF = /^WP\.|^(wp_js_\w+|UTF8ToString|UTF8ArrayToString|decode)$/;

// Sampled time by part, and the calls one and two levels under the engine's frame.
function analyse(profile) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const self = new Map();
  const parts = {};
  const tree = new Map();
  const add = (m, k, v) => m.set(k, (m.get(k) || 0) + v);
  for (let i = 0; i < profile.samples.length; ++i) {
    const dt = (profile.timeDeltas[i + 1] ?? 0) / 1000;
    const stack = [];
    for (let id = profile.samples[i]; id !== undefined; id = parent.get(id)) stack.push(byId.get(id).callFrame.functionName || '');
    const leaf = stack[0];
    if (leaf === '(idle)' || leaf === '(program)') {
      // (program): the browser's own work on the main thread, the canvas's raster among it.
      parts[leaf] = (parts[leaf] || 0) + dt;
      continue;
    }
    add(self, leaf || '(anonymous)', dt);
    const has = (re) => stack.some((s) => re.test(s));
    let part;
    if (leaf === '(garbage collector)') part = 'garbage collection';
    else if (CANVAS.has(leaf)) part = 'canvas calls';
    else if (PAGE_HALF.test(leaf) || (has(/^WP\./) && !/::|^\$?\d+$|wasm/.test(leaf))) part = 'bridge: the page\'s item functions';
    else if (has(/WebBackend|wasm-to-js/)) part = 'bridge: the C++ draw path';
    else if (has(/ReachableControls|PublishControls/)) part = 'game: controls for screen readers';
    else if (has(/BuildDrawList|::Draw\(|Render\(/)) part = 'game: draw list';
    else if (has(/Layout|BeforeRender/)) part = 'game: layout';
    else if (has(/Engine::Step|main::\$/)) part = 'game: updates and the rest of its frame';
    else part = 'other';
    parts[part] = (parts[part] || 0) + dt;
    const root = stack.slice().reverse();
    const at = root.findIndex((s) => /Engine::Step\(|main::\$/.test(s));
    if (at >= 0) {
      const short = (s) => (s || '(self)').replace(/\(.*$/, '').replace(/^.*?([A-Za-z_]+::[A-Za-z_]+)$/, '$1');
      const k1 = short(root[at + 1]);
      add(tree, k1, dt);
      if (root[at + 2] !== undefined) add(tree, k1 + ' > ' + short(root[at + 2]), dt);
    }
  }
  return {self, parts, tree};
}

const {process: server, url: listening} = serveWeb(webDir);
const url = await listening;
const browser = await chromium.launch({executablePath: execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim(),
                                       headless: true, args: ['--disable-background-networking', '--no-first-run']});
const context = await browser.newContext({viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
await context.addInitScript(frameTimer);
const page = await context.newPage();
const cdp = await context.newCDPSession(page);
const ready = () => page.waitForFunction(() => window.wpTest && window.wpTest.firstFrameMs > 0, null, {timeout: 120000});
const asleep = () => page.waitForFunction(() => window.wpTest.asleep(), null, {timeout: 30000});
const toPage = async (objectPath, x) => {
  const r = await page.evaluate((q) => window.wpTest.objectRect(q), objectPath);
  await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
  await page.waitForFunction((c) => window.wpTest.page() === c, x, {timeout: 20000});
  await asleep();
};
const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));

// The pixels one frame drawn whole paints, in screens: plain fills, and pictures blended (texts,
// rounded rectangles, the rest).
const pixelsDrawn = () => page.evaluate(async () => {
  const ctx = WP.ctx;
  const a = {fills: 0, texts: 0, shapes: 0, pictures: 0};
  let kind = 'pictures';
  const di = ctx.drawImage;
  const fr = ctx.fillRect;
  ctx.drawImage = function (img, ...r) {
    const w = r.length >= 8 ? r[6] : r.length >= 4 ? r[2] : img.width;
    const h = r.length >= 8 ? r[7] : r.length >= 4 ? r[3] : img.height;
    a[kind] += Math.abs(w * h);
    return di.call(this, img, ...r);
  };
  ctx.fillRect = function (x, y, w, h) {
    a.fills += Math.abs(w * h);
    return fr.call(this, x, y, w, h);
  };
  const dt = WP.drawText;
  const fq = WP.fillQuad;
  const as = (k, f) => function () {
    kind = k;
    try {
      return f.apply(this, arguments);
    } finally {
      kind = 'pictures';
    }
  };
  WP.drawText = as('texts', dt);
  WP.fillQuad = as('shapes', fq);
  const before = wpTest.drawn();
  wpTest.redraw(1);
  while (wpTest.drawn() === before) await new Promise((r) => setTimeout(r, 20));
  ctx.drawImage = di;
  ctx.fillRect = fr;
  WP.drawText = dt;
  WP.fillQuad = fq;
  const screen = WP.canvas.width * WP.canvas.height;
  return Object.entries(a).map(([k, v]) => `${k} ${(v / screen).toFixed(2)}`).join(', ');
});

// The frames a player's actions make: pointer events at CSS pixels, one a display frame, n in all.
const played = (actions) => (n) => page.evaluate(([actions, n]) => new Promise((done) => {
  const c = Module.WP.canvas;
  let i = 0;
  const tick = () => {
    if (i >= n) return done();
    const a = actions[i++ % actions.length];
    if (a.type === 'key') window.dispatchEvent(new KeyboardEvent('keydown', {key: a.key, bubbles: true}));
    else c.dispatchEvent(new PointerEvent('pointer' + a.type, {pointerId: 31, pointerType: 'touch', isPrimary: true,
                                                         clientX: a.x, clientY: a.y, bubbles: true, cancelable: true}));
    window.__raf(tick);
  };
  window.__raf(tick);
}), [actions, n]);

async function profilePage(name, play = (n) => page.evaluate((k) => window.wpTest.redraw(k), n)) {
  if (PATCH) await page.evaluate(PATCH);
  const drawn = await pixelsDrawn();
  await asleep();
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: RATE});
  await cdp.send('Performance.enable');
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', {interval: 200});
  await page.evaluate(() => { window.__frames = []; });
  if (SAMPLED) await cdp.send('Profiler.start');
  const m0 = await metrics();
  const c0 = cpuSeconds();
  await play(FRAMES + 5);
  await page.waitForFunction((k) => window.__frames.length >= k, FRAMES, {timeout: 120000});
  const cpuMs = ((cpuSeconds() - c0) * 1000) / FRAMES;
  const m1 = await metrics();
  const {profile} = SAMPLED ? await cdp.send('Profiler.stop') : {profile: {nodes: [], samples: [], timeDeltas: []}};
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: 1});
  const f = await page.evaluate(() => window.__frames.slice(5));
  const gaps = f.slice(1).map((x, i) => x[0] - f[i][0]);
  const interval = gaps.reduce((a, b) => a + b, 0) / gaps.length;
  const callback = f.reduce((a, x) => a + x[1], 0) / f.length;
  const per = (ms) => (ms / FRAMES).toFixed(2).padStart(6);
  console.log(`\n${name}, CPU ${RATE}x: interval ${interval.toFixed(1)} ms, callback ${callback.toFixed(1)} ms, main thread busy ` +
              `${(((m1.TaskDuration - m0.TaskDuration) * 1000) / FRAMES).toFixed(1)} ms, browser CPU ${cpuMs.toFixed(1)} ms a frame`);
  console.log(`  pixels a frame draws, in screens: ${drawn}`);
  if (!SAMPLED) return asleep();
  const a = analyse(profile);
  console.log('  sampled, ms a frame:');
  for (const [k, v] of Object.entries(a.parts).sort((x, y) => y[1] - x[1])) if (v / FRAMES >= 0.05) console.log(`  ${per(v)}  ${k}`);
  console.log('  under the engine\'s frame:');
  for (const [k, v] of [...a.tree].sort((x, y) => y[1] - x[1])) if (v / FRAMES >= 0.08) console.log(`  ${per(v)}  ${k.includes(' > ') ? '  ' : ''}${k.slice(0, 90)}`);
  if (TOP) {
    console.log('  self:');
    for (const [k, v] of [...a.self].sort((x, y) => y[1] - x[1]).slice(0, TOP)) console.log(`  ${per(v)}  ${k.slice(0, 100)}`);
  }
  await asleep();
}

try {
  await page.goto(url + '?guide=seen');
  await ready();
  await asleep();
  await sleep(2000);  // the rest of the font
  await profilePage('menu');
  await toPage('buttonPlay', -22);
  await profilePage('categories');
  const list = await page.evaluate(() => window.wpTest.objectRect('CATEGORY_SELECTION/Canvas/Mask'));
  const p = {x: list.x + list.width / 2, y: list.y + list.height / 2};
  const drag = [{type: 'down', ...p}];
  for (let k = 1; k <= 30; ++k) drag.push({type: 'move', x: p.x, y: p.y - 4 * k});
  for (let k = 29; k >= 0; --k) drag.push({type: 'move', x: p.x, y: p.y - 4 * k});
  drag.push({type: 'up', ...p});
  await profilePage('categories dragged by a finger, 4 CSS px a frame', played(drag));
  // From the start again: a tap while the list still glides only stops it.
  await page.goto(url + '?guide=seen');
  await ready();
  await asleep();
  await toPage('buttonPlay', -22);
  await toPage('CATEGORY_SELECTION/Canvas/Mask/ScrollRect/Levels_Container/Words_Database', -11);
  await toPage('QUIZ_SELECTION/Canvas/Mask/ScrollRect/Levels_Container/0', 0);
  await sleep(1500);  // its picture
  await profilePage('quiz level');
  // As the bench plays it: a letter pressed, let go (it goes into the answer) and taken back.
  const letter = await page.evaluate(() => window.wpTest.objectRect('流_buttonLeter'));
  const q = {x: letter.x + letter.width / 2, y: letter.y + letter.height / 2};
  await profilePage('quiz level, a letter in and out', played([{type: 'down', ...q}, {type: 'up', ...q}, {type: 'key', key: 'Backspace'}]));
  await page.goto(url + '?guide=seen&scene=Main');
  await ready();
  await asleep();
  const rows = await page.evaluate(() => window.wpTest.childRects('Canvas/CategoryListScreen/CategoryList'));
  const first = rows.find((r) => r.active);
  await page.touchscreen.tap(first.x + first.width / 2, first.y + first.height / 2);
  await sleep(1500);
  await asleep();
  const board = await page.evaluate(() => window.wpTest.objectRect('Canvas/BoardScreen/Board'));
  const centre = (i) => ({x: board.x + (board.width * ((i % 3) + 0.5)) / 3, y: board.y + (board.height * (Math.floor(i / 3) + 0.5)) / 3});
  const touch = (type, q) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: q ? [{x: q.x, y: q.y, id: 1}] : []});
  await touch('touchStart', centre(4));
  await sleep(200);
  await touch('touchMove', centre(8));
  await sleep(300);
  await profilePage('word blocks mid-drag');
  await touch('touchEnd', null);
} finally {
  await browser.close();
  server.kill();
}
