// The browser bench: the web build and the project's floor page (floor/) measured in one run of
// headless Chromium as a phone (390x844, pixel ratio 3, touch), each figure of the game beside the
// same figure of the floor page where a ratio is the goal. A first visit goes through a throttling
// server of our own (scripts/web_server.py: a shared 1.6 Mbit/s link, 150 ms before each response),
// since the browser's own throttling does not reach the service worker. Writes Google Benchmark JSON
// for scripts/bench_report.py.
// Usage: node bench.mjs WEB_DIR OUT_JSON
// BENCH_ONLY=start,idle,frame,tap,memory,lighthouse runs only those sections (all by default).
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';
import {frameTimer} from './frames.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [webDir, outJson] = process.argv.slice(2);
if (!webDir || !outJson) {
  console.error('usage: node bench.mjs WEB_DIR OUT_JSON');
  process.exit(2);
}
const server = path.join(here, '..', '..', 'scripts', 'web_server.py');
const chromiumPath = execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
const PHONE = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const CPU_SLOWDOWN = 4;
const RATE = 1.6e6 / 8;  // bytes per second
const LATENCY_MS = 150;
const results = [];
const children = [];
const note = (...a) => console.error('browser bench:', ...a);
const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length ? s[Math.floor((s.length - 1) / 2)] : NaN;
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const only = (process.env.BENCH_ONLY || '').split(',').map((x) => x.trim()).filter(Boolean);
const wanted = (section) => only.length === 0 || only.includes(section);

function row(name, counters) {
  // A row without a goal shows its time: the game's, where it has one.
  const ms = Number.isFinite(counters.gameMs) ? counters.gameMs : 0;
  results.push({name, run_name: name, run_type: 'iteration', iterations: 1, real_time: ms, cpu_time: ms,
                time_unit: 'ms', ...counters});
  note(name, JSON.stringify(counters));
}

async function serve(dir, extra = []) {
  const log = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'wp-bench-log-')), 'log.jsonl');
  const p = spawn('/usr/bin/python3', [server, dir, '--port', '0', '--log', log, ...extra],
                  {stdio: ['ignore', 'pipe', 'inherit']});
  children.push(p);
  const url = await new Promise((resolve, reject) => {
    p.stdout.on('data', (d) => {
      const m = /(http:\/\/\S+)/.exec(String(d));
      if (m) resolve(m[1]);
    });
    p.on('exit', () => reject(new Error('the server ended')));
  });
  return {url, log, lines: () => (fs.existsSync(log) ? fs.readFileSync(log, 'utf8').trim().split('\n')
    .filter(Boolean).map((l) => JSON.parse(l)) : [])};
}

// A renderer that is not the measured tab's: headless Chromium keeps its own omnibox popup loaded in
// one (a WebUI page, sometimes marked --top-chrome-webui, sometimes a spare renderer it took), whose
// garbage collections landed in the idle rows. `tab` is the tab's renderer, when known.
let tabRenderer = 0;
const otherRenderer = (pid) => {
  try {
    const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
    if (!cmd.includes('--type=renderer')) return false;
    return cmd.includes('--top-chrome-webui') || (tabRenderer !== 0 && Number(pid) !== tabRenderer);
  } catch (e) {
    return false;
  }
};

// The renderer process that draws `page`: the one whose CPU time grows while it draws a few frames.
// The median of each start mark over several starts, as at_NAMEMs.
const marksMedians = (marks) => {
  const out = {};
  for (const name of Object.keys(marks[0] || {}))
    out['at_' + name + 'Ms'] = median(marks.map((m) => (m ? m[name] ?? NaN : NaN)));
  return out;
};

async function rendererOf(page, rootPid) {
  const renderers = () => {
    const out = new Map();
    for (const pid of descendants(rootPid, false)) {
      try {
        if (!fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer')) continue;
        const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
        const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        out.set(Number(pid), Number(f[11]) + Number(f[12]));
      } catch (e) {}
    }
    return out;
  };
  const before = renderers();
  await page.evaluate(() => window.wpTest.redraw(20));
  await page.waitForFunction(() => window.wpTest.asleep(), null, {timeout: 30000});
  let best = 0, most = -1;
  for (const [pid, t] of renderers()) {
    const d = t - (before.get(pid) || 0);
    if (d > most) [best, most] = [pid, d];
  }
  return best;
}

// CPU seconds of each process of the browser (Linux /proc), by pid.
function cpuByProcess(rootPid) {
  const out = new Map();
  for (const pid of descendants(rootPid, false)) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      out.set(Number(pid), (Number(f[11]) + Number(f[12])) / 100);
    } catch (e) {}  // a process that ended meanwhile
  }
  return out;
}

// CPU seconds of every thread of the browser's processes, by "process type/thread name/tid".
function threadSeconds(rootPid) {
  const out = new Map();
  for (const pid of descendants(rootPid, false)) {
    let type = 'browser';
    try {
      type = (/--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8')) || [0, 'browser'])[1];
      for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
        const stat = fs.readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
        const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
        out.set(`${pid}|${type}/${name}/${tid}`, (Number(f[11]) + Number(f[12])) / 100);
      }
    } catch (e) {}  // a process or thread that ended meanwhile
  }
  return out;
}

// The threads that were awake between two threadSeconds samples, busiest first, as "name 0.4 %".
function busiestThreads(before, after, seconds, n = 8) {
  return [...after].filter(([k]) => !otherRenderer(k.split('|')[0]))
    .map(([k, v]) => [k, v - (before.get(k) || 0)]).filter(([, d]) => d > 0)
    .sort((a, b) => b[1] - a[1]).slice(0, n)
    .map(([k, d]) => `${k.split('|')[1].replace(/\/\d+$/, '')} ${((100 * d) / seconds).toFixed(1)} %`).join(', ');
}

// BENCH_IDLE_TRACE=1 (or a folder to write the traces to): a trace of the idle time, summed as the tasks that took longest, by thread
// (what is awake on an idle page; the trace itself adds some).
async function startTrace(browser) {
  const cdp = await browser.newBrowserCDPSession();
  const events = [];
  cdp.on('Tracing.dataCollected', (e) => events.push(...e.value));
  await cdp.send('Tracing.start', {traceConfig: {includedCategories: ['toplevel', 'v8', 'blink', 'cc', 'audio', 'media']},
                                   transferMode: 'ReportEvents'});
  return {
    async stop() {
      const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
      await cdp.send('Tracing.end');
      await done;
      if (process.env.BENCH_IDLE_TRACE !== '1') {
        fs.mkdirSync(process.env.BENCH_IDLE_TRACE, {recursive: true});
        fs.writeFileSync(path.join(process.env.BENCH_IDLE_TRACE, `idle-${Date.now()}.json`), JSON.stringify(events));
      }
      const names = {};
      for (const e of events) if (e.ph === 'M' && e.name === 'thread_name') names[`${e.pid}/${e.tid}`] = e.args.name;
      const sums = {};
      for (const e of events) {
        if (e.ph !== 'X' || !e.dur || e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask') continue;
        const from = e.args && (e.args.src_func || (e.args.task && e.args.task.posted_from && e.args.task.posted_from.function_name));
        const k = `${names[`${e.pid}/${e.tid}`] || e.tid}: ${e.name}${from ? ` (${from})` : ''}`;
        sums[k] = sums[k] || [0, 0];
        sums[k][0] += e.dur / 1000;
        sums[k][1] += 1;
      }
      return Object.entries(sums).sort((a, b) => b[1][0] - a[1][0]).slice(0, 12)
        .map(([k, [ms, n]]) => `${k} ${ms.toFixed(1)} ms/${n}`).join('; ');
    },
  };
}

function descendants(rootPid, tabOnly = true) {
  const out = [];
  const walk = (pid) => {
    if (tabOnly && otherRenderer(pid)) return;
    out.push(pid);
    try {
      fs.readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/).filter(Boolean).forEach(walk);
    } catch (e) {}
  };
  walk(rootPid);
  return out;
}

// The largest renderer process of the browser, by private memory (MB): the pages of its memory that
// no other process maps, written ones and the clean pages of files (the browser's own code, fonts)
// read by it alone, which count as shared while another Chromium on the machine maps them too, so
// this figure moves by several MB with what else runs. Beside it, what Chromium itself calls the
// private footprint on Linux (anonymous resident memory and swap: its heaps, canvases, decoded
// pictures and sounds, whatever else runs), and the service worker threads running in it.
function largestRenderer(rootPid) {
  let best = {privateMB: 0, footprintMB: 0, serviceWorkers: 0};
  for (const pid of descendants(rootPid)) {
    let cmd = '';
    try {
      cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    } catch (e) {
      continue;
    }
    if (!cmd.includes('--type=renderer')) continue;
    try {
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      let kb = 0;
      for (const m of rollup.matchAll(/^Private_(?:Clean|Dirty):\s+(\d+) kB/gm)) kb += Number(m[1]);
      if (kb / 1024 <= best.privateMB) continue;
      const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
      const field = (k) => Number((new RegExp(`^${k}:\\s+(\\d+) kB`, 'm').exec(status) || [0, 0])[1]);
      const workers = fs.readdirSync(`/proc/${pid}/task`).filter((t) => {
        try {
          return fs.readFileSync(`/proc/${pid}/task/${t}/comm`, 'utf8').startsWith('ServiceWorker');
        } catch (e) {
          return false;
        }
      }).length;
      best = {privateMB: kb / 1024, footprintMB: (field('RssAnon') + field('VmSwap')) / 1024, serviceWorkers: workers};
    } catch (e) {}
  }
  return best;
}

// Chromium processes on the machine that are not this bench's browser (another run, a test).
function otherChromiums(rootPid) {
  const ours = new Set(descendants(rootPid, false).map(Number));
  return fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d) && !ours.has(Number(d))).filter((d) => {
    try {
      return /chrom/.test(fs.readFileSync(`/proc/${d}/cmdline`, 'utf8').split('\0')[0]);
    } catch (e) {
      return false;
    }
  }).length;
}

// Memory is compared as the pages hold it: the garbage of the frames just drawn, which the next
// collection frees (some 20 MB either way in runs of the game), is collected first, on both pages.
async function settle(cdp) {
  await cdp.send('HeapProfiler.collectGarbage').catch(() => {});
  await sleep(1000);
}

// What the game's page holds, in MB: its wasm memory, JS heap, canvas, decoded atlases, cached text
// and shape pictures, decoded sounds (the rest of the renderer is the browser's own and the
// service worker's).
async function gameMemoryParts(page, cdp) {
  const heap = await cdp.send('Runtime.getHeapUsage').catch(() => ({usedSize: NaN}));
  const parts = await page.evaluate(() => {
    const WP = Module.WP;
    const mb = (pixels) => (4 * pixels) / 1048576;
    let audio = 0;
    WP.buffers.forEach((e) => {
      if (e.buffer) audio += 4 * e.buffer.length * e.buffer.numberOfChannels;
    });
    const c = window.wpTest.caches();
    return {wasmMB: Module.HEAPU8.length / 1048576, canvasMB: mb(WP.canvas.width * WP.canvas.height),
            atlasesMB: mb(c.pictures.pixels), textPicturesMB: mb(c.texts.pixels), shapePicturesMB: mb(c.shapes.pixels),
            soundsMB: audio / 1048576};
  });
  return {jsHeapMB: heap.usedSize / 1048576, ...parts};
}

// The browser's own process: the child of this process that runs Chromium (the servers are the others).
function browserPid() {
  const kids = descendants(process.pid).filter((pid) => {
    try {
      return pid !== process.pid && /chrom/.test(fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8')) &&
             !fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=');
    } catch (e) {
      return false;
    }
  });
  return kids[0] ?? process.pid;
}

async function launch() {
  return chromium.launch({executablePath: chromiumPath, headless: true,
                          args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
                                 '--no-first-run', '--disable-quic']});
}

async function newPhone(browser) {
  const context = await browser.newContext(PHONE);
  await context.addInitScript(frameTimer);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  return {context, page, cdp, slow: (rate) => cdp.send('Emulation.setCPUThrottlingRate', {rate})};
}

const gameReady = (page, timeout = 120000) =>
  page.waitForFunction(() => window.wpTest && window.wpTest.firstFrameMs > 0, null, {timeout});
// A page's first frame (ms from its navigation), polled with a bare expression, NaN after a minute.
const GAME_FIRST_FRAME = 'window.wpTest && wpTest.firstFrameMs';
const FLOOR_FIRST_FRAME = 'window.floor && floor.firstFrameMs';
const START_MARKS = "Object.fromEntries(performance.getEntriesByType('mark').filter((m) => m.name.startsWith('wp:'))" +
                    '.map((m) => [m.name.slice(3), m.startTime]))';
const evaluate = async (cdp, expression) => {
  const r = await cdp.send('Runtime.evaluate', {expression, returnByValue: true}).catch(() => null);
  return r && r.result ? r.result.value : undefined;
};
async function polledFirstFrame(cdp, expression) {
  const until = Date.now() + 60000;
  while (Date.now() < until) {
    const v = await evaluate(cdp, expression);
    if (typeof v === 'number' && v > 0) return v;
    await sleep(250);
  }
  return NaN;
}
const asleep = (page) => page.waitForFunction(() => window.wpTest.asleep(), null, {timeout: 30000});

async function tapObject(page, objectPath) {
  const r = await page.evaluate((p) => window.wpTest.objectRect(p), objectPath);
  if (!r) throw new Error('no drawn object ' + objectPath);
  await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
}

async function toPage(page, objectPath, cameraX) {
  await tapObject(page, objectPath);
  await page.waitForFunction((x) => window.wpTest.page() === x, cameraX, {timeout: 20000});
  await asleep(page);
}

// Frame times while the page redraws n frames in a row: the mean interval between frames.
async function changingFrames(page, redraw, n = 60) {
  await page.evaluate(() => { window.__frames = []; });
  await page.evaluate(redraw, n);
  await page.waitForFunction((k) => window.__frames.length >= k, n, {timeout: 120000});
  const f = await page.evaluate(() => window.__frames.slice());
  const starts = f.map((x) => x[0]).slice(5);
  const gaps = starts.slice(1).map((t, i) => t - starts[i]);
  return gaps.reduce((a, b) => a + b, 0) / gaps.length;
}

// Frame times while a player changes the page: `actions` (pointer events at CSS pixels: {type: 'down',
// 'move', 'up' or 'cancel', x, y}, or {type: 'key', key}) are given one at a time, one per display
// frame, over and over, for at least n frames and whole rounds (a round lifts its finger); the mean
// interval between the game's frames, and how many of them were drawn whole and how many only where
// they changed.
// The floor page is played the same way (each of its inputs redraws it), so both see the same rhythm
// of input and display.
async function playedFrames(page, actions, n = 60) {
  // A build without region frames has no drawStats: all its frames are whole.
  const stats = () => page.evaluate(() => (window.floor ? {whole: window.floor.frames, region: 0}
                                            : window.wpTest.drawStats ? window.wpTest.drawStats()
                                            : {whole: window.wpTest.drawn(), region: 0}));
  // The game's frames, however they come: at a display refresh, or at once for a touch on a sleeping page.
  await page.evaluate(() => {
    window.__ticks = [];
    if (window.floor) {
      window.floor.ticks = window.__ticks;
      return;
    }
    const WP = Module.WP;
    if (!WP.__timedTick) {
      const tick = WP.tick;
      WP.tick = function () {
        const start = performance.now();
        tick();
        window.__ticks.push([start, performance.now() - start]);
      };
      WP.__timedTick = true;
    }
  });
  const s0 = await stats();
  const end = await page.evaluate(([actions, n]) => new Promise((done) => {
    const c = window.floor ? document.getElementById('canvas') : Module.WP.canvas;
    let i = 0;
    const fire = (a) => {
      if (a.type === 'key') {
        window.dispatchEvent(new KeyboardEvent('keydown', {key: a.key, bubbles: true}));
        return;
      }
      c.dispatchEvent(new PointerEvent('pointer' + a.type, {pointerId: 31, pointerType: 'touch', isPrimary: true,
                                                           clientX: a.x, clientY: a.y, bubbles: true, cancelable: true}));
    };
    const tick = () => {
      if (i >= n) return done(performance.now());
      fire(actions[i % actions.length]);
      ++i;
      window.__raf(tick);
    };
    window.__raf(tick);
  }), [actions, Math.ceil((n + 5) / actions.length) * actions.length]);
  const f = await page.evaluate(() => window.__ticks.slice());
  const s1 = await stats();
  const played = f.filter((x) => x[0] <= end).slice(5);
  const starts = played.map((x) => x[0]);
  const gaps = starts.slice(1).map((t, i) => t - starts[i]);
  const mean = (v) => v.reduce((a, b) => a + b, 0) / v.length;
  // scriptMs: the game's own part of a frame (its callback: input, update, layout, the draw calls).
  return {ms: mean(gaps), scriptMs: mean(played.map((x) => x[1])), framesWhole: s1.whole - s0.whole,
          framesInPart: s1.region - s0.region};
}

// Touch down at (x, y) to the end of the first frame drawn after it, in ms (the median of `times`
// taps); drawnAt(down) says when that frame was drawn, 0 before it is.
async function tapToFrame(page, x, y, drawnAt, times = 5) {
  const out = [];
  for (let i = 0; i < times; ++i) {
    await page.evaluate(() => {
      window.__down = null;
      document.addEventListener('pointerdown', (e) => { window.__down = performance.now(); }, {once: true, capture: true});
    });
    await page.touchscreen.tap(x, y);
    await page.waitForFunction((f) => window.__down !== null && eval(f)(window.__down) > 0, drawnAt.toString(),
                               {timeout: 20000}).catch(() => null);
    const [down, after] = await page.evaluate((f) => [window.__down, window.__down === null ? 0 : eval(f)(window.__down)],
                                              drawnAt.toString());
    if (down !== null && after > 0) out.push(after - down);
    await sleep(600);
  }
  return median(out);
}

function compressedFolderBytes(dir, files) {
  let total = 0;
  for (const f of files) {
    const rel = f === './' ? 'index.html' : f;
    const p = path.join(dir, rel);
    total += fs.existsSync(p + '.br') ? fs.statSync(p + '.br').size : fs.statSync(p).size;
  }
  return total;
}

function cachedFiles(dir) {
  const sw = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
  return JSON.parse(/const FILES = (\[.*\]);/.exec(sw)[1]);
}

async function main() {
  const web = path.resolve(webDir);
  const files = cachedFiles(web);
  // The floor page's picture: a full-screen picture of the game's own menu, made in this run.
  const floorDir = fs.mkdtempSync(path.join(os.tmpdir(), 'wp-floor-'));
  fs.cpSync(path.join(here, 'floor'), floorDir, {recursive: true});
  const fast = await serve(web);
  // The phones start with the first-run guide seen, as the phone test's do.
  const GUIDE_SEEN = '?guide=seen';
  const floor = await serve(floorDir);
  let browser = await launch();
  {
    const {page, context} = await newPhone(browser);
    await page.goto(fast.url + GUIDE_SEEN);
    await gameReady(page);
    await asleep(page);
    await page.screenshot({path: path.join(floorDir, 'picture.png')});
    await context.close();
  }

  // --- first visit on a slow link, CPU 4x ---------------------------------------------------
  if (wanted('start')) {
    const slow = await serve(web, ['--rate', String(RATE), '--latency', String(LATENCY_MS)]);
    const {page, context, slow: cpu} = await newPhone(browser);
    await cpu(CPU_SLOWDOWN);
    const t0 = Date.now();
    await page.goto(slow.url + GUIDE_SEEN, {waitUntil: 'commit'});
    await gameReady(page, 180000);
    const first = await page.evaluate(() => performance.timeOrigin + window.wpTest.firstFrameMs);
    const firstFrameS = await page.evaluate(() => window.wpTest.firstFrameMs / 1000);
    // The service worker fills its cache after the first frame; the visit is over when every file is in.
    const complete = async () => page.evaluate(async (n) => {
      const names = await caches.keys();
      if (names.length !== 1) return false;
      return (await (await caches.open(names[0])).keys()).length >= n;
    }, files.length);
    const until = Date.now() + 240000;
    while (Date.now() < until && !(await complete())) await sleep(500);
    await sleep(1000);
    const lines = slow.lines().filter((l) => l.status === 200 || l.status === 304);
    const sent = lines.reduce((a, l) => a + l.bytes, 0);
    const before = lines.filter((l) => l.t * 1000 <= first).reduce((a, l) => a + l.bytes, 0);
    const counts = {};
    for (const l of lines) if (l.status === 200) counts[l.path] = (counts[l.path] || 0) + 1;
    const twiceNames = Object.keys(counts).filter((k) => counts[k] > 1);
    const twice = twiceNames.length;
    if (twice) note('sent more than once:', twiceNames.join(' '));
    const folder = compressedFolderBytes(web, files);
    row('first_visit', {transferRatio: sent / folder, bytesSentMB: sent / 1e6, folderMB: folder / 1e6,
                        bytesBeforeFirstFrameMB: before / 1e6, firstFrameS, filesFetchedTwice: twice,
                        cacheComplete: (await complete()) ? 1 : 0, wallS: (Date.now() - t0) / 1000});

    // --- the next start, from the service worker's cache, CPU 4x --------------------------------
    // The game and the floor page reloaded in turns, so that both see the same load. Their first
    // frames are polled with a bare expression: a waitForFunction puts the harness's own script (some
    // 100 ms at 4x) into the page's start, before the game's scripts, and not into the floor's.
    const fl = await newPhone(browser);
    await fl.page.goto(floor.url);
    await fl.page.waitForFunction(() => window.floor && window.floor.firstFrameMs !== null);
    await fl.slow(CPU_SLOWDOWN);
    const gameStart = {page, cdp: await context.newCDPSession(page), expr: GAME_FIRST_FRAME, times: [], marks: []};
    const floorStart = {page: fl.page, cdp: fl.cdp, expr: FLOOR_FIRST_FRAME, times: [], marks: []};
    for (let i = 0; i < 5; ++i) {
      for (const s of [gameStart, floorStart]) {
        await s.page.reload({waitUntil: 'commit'});
        s.times.push(await polledFirstFrame(s.cdp, s.expr));
        // Where the start's time went: the page's "wp:" marks, ms from the navigation.
        if (s === gameStart) s.marks.push(await evaluate(s.cdp, START_MARKS));
        await sleep(500);
      }
    }
    row('cached_start', {ratio: median(gameStart.times) / median(floorStart.times), gameMs: median(gameStart.times),
                         floorMs: median(floorStart.times), ...marksMedians(gameStart.marks)});
    // The same start in a new tab, as a player opening the game again finds it: a renderer without
    // the game's compiled code, which the browser compiles function by function as it is first run.
    const tab = {game: [], floor: [], marks: []};
    for (let i = 0; i < 3; ++i) {
      for (const [s, url, out] of [[gameStart, slow.url + GUIDE_SEEN, tab.game], [floorStart, floor.url, tab.floor]]) {
        const ctx = s.page.context();
        await s.page.close();
        s.page = await ctx.newPage();
        s.cdp = await ctx.newCDPSession(s.page);
        await s.cdp.send('Emulation.setCPUThrottlingRate', {rate: CPU_SLOWDOWN});
        await s.page.goto(url, {waitUntil: 'commit'});
        out.push(await polledFirstFrame(s.cdp, s.expr));
        if (s === gameStart) tab.marks.push(await evaluate(s.cdp, START_MARKS));
        await sleep(500);
      }
    }
    row('cached_start_new_tab', {ratio: median(tab.game) / median(tab.floor), gameMs: median(tab.game),
                                 floorMs: median(tab.floor), ...marksMedians(tab.marks)});
    await context.close();
    await fl.context.close();
  }

  // --- idle, frames, taps and memory on the game's pages --------------------------------------
  if (wanted('idle') || wanted('frame') || wanted('tap') || wanted('memory')) {
  const pid = browserPid();
  const {page, context, slow: cpu} = await newPhone(browser);
  await page.goto(fast.url + GUIDE_SEEN);
  await gameReady(page);
  await asleep(page);
  const idle = async (name) => {
    if (!wanted('idle')) return;
    await asleep(page);
    await sleep(1000);
    const c0 = cpuByProcess(pid), t0 = Date.now(), d0 = await page.evaluate(() => window.wpTest.drawn());
    const th0 = threadSeconds(pid);
    const trace = process.env.BENCH_IDLE_TRACE ? await startTrace(browser) : null;
    await sleep(10000);
    const c1 = cpuByProcess(pid), th1 = threadSeconds(pid), t1 = Date.now();
    const d1 = await page.evaluate(() => window.wpTest.drawn());
    // Found after the idle time, so that the frames it takes are not in it.
    tabRenderer = await rendererOf(page, pid);
    let busy = 0, others = 0;
    for (const [p, t] of c1) {
      if (otherRenderer(p)) others += t - (c0.get(p) || 0);
      else busy += t - (c0.get(p) || 0);
    }
    note(`idle/${name}: the tab's renderer ${tabRenderer}; other renderers ${((100 * others) / ((t1 - t0) / 1000)).toFixed(1)} %, left out`);
    note(`idle/${name}: busiest threads:`, busiestThreads(th0, th1, (t1 - t0) / 1000));
    if (trace) note(`idle/${name}: longest tasks:`, await trace.stop());
    tabRenderer = 0;
    row('idle/' + name, {cpuPercent: (100 * busy) / ((t1 - t0) / 1000), framesDrawn: d1 - d0});
  };
  // Two kinds of frame rows: a player's change (frame/NAME, against the goal) and the whole page drawn
  // again with nothing changed (frame_whole/NAME, the worst case, no goal).
  const frame = {};
  const gameFrame = async (name) => {
    if (!wanted('frame')) return;
    await cpu(CPU_SLOWDOWN);
    frame['frame_whole/' + name] = {ms: await changingFrames(page, (n) => window.wpTest.redraw(n))};
    await cpu(1);
    await asleep(page);
  };
  const playerFrame = async (name, actions) => {
    if (!wanted('frame')) return;
    await asleep(page);
    await cpu(CPU_SLOWDOWN);
    const played = await actions();
    frame['frame/' + name] = {...await playedFrames(page, played), actions: played};
    await cpu(1);
    await sleep(500);
    await asleep(page);
  };
  const centreOf = async (objectPath) => {
    const r = await page.evaluate((p) => window.wpTest.objectRect(p), objectPath);
    if (!r) throw new Error('no drawn object ' + objectPath);
    return {x: r.x + r.width / 2, y: r.y + r.height / 2};
  };
  await idle('menu');
  await gameFrame('menu');
  // The menu: a finger pressing the play button and slipping off it (cancelled), frame after frame.
  await playerFrame('menu', async () => {
    const p = await centreOf('buttonPlay');
    return [{type: 'down', ...p}, {type: 'cancel', ...p}];
  });
  // Tap to frame on the menu: the language button opens and closes its list.
  let tapGame = NaN;
  if (wanted('tap')) {
    if (!wanted('idle')) await sleep(11000);  // as long after the start as in a whole run
    await cpu(CPU_SLOWDOWN);
    const lang = await page.evaluate(() => window.wpTest.objectRect('MENU/LanguagesContainer'));
    tapGame = await tapToFrame(page, lang.x + lang.width / 2, lang.y + lang.height / 2,
                               (down) => window.wpTest.firstDrawnAfter(down), 6);
    await cpu(1);
    await asleep(page);
  }
  await toPage(page, 'buttonPlay', -22);
  await gameFrame('categories');
  // The categories: the list dragged up and down by a finger, 4 CSS px a frame.
  await playerFrame('categories', async () => {
    const p = await centreOf('CATEGORY_SELECTION/Canvas/Mask');
    const a = [{type: 'down', ...p}];
    for (let k = 1; k <= 30; ++k) a.push({type: 'move', x: p.x, y: p.y - 4 * k});
    for (let k = 29; k >= 0; --k) a.push({type: 'move', x: p.x, y: p.y - 4 * k});
    a.push({type: 'up', ...p});
    return a;
  });
  await toPage(page, 'CATEGORY_SELECTION/Canvas/Mask/ScrollRect/Levels_Container/Words_Database', -11);
  await toPage(page, 'QUIZ_SELECTION/Canvas/Mask/ScrollRect/Levels_Container/0', 0);
  await sleep(1500);  // its picture arrives
  await idle('quiz');
  await gameFrame('quiz');
  // The quiz level: a letter pressed, let go (it goes into the answer) and taken back with Backspace.
  await playerFrame('quiz', async () => {
    const p = await centreOf('流_buttonLeter');
    return [{type: 'down', ...p}, {type: 'up', ...p}, {type: 'key', key: 'Backspace'}];
  });
  const pageCdp = wanted('memory') ? await context.newCDPSession(page) : null;
  if (pageCdp) {
    await asleep(page);
    await settle(pageCdp);
  }
  const gameMemory = largestRenderer(pid);
  const gameParts = pageCdp ? await gameMemoryParts(page, pageCdp) : {};
  // Word blocks, a finger held mid-drag on the board.
  await page.evaluate(() => history.back());
  await sleep(500);
  await page.goto(fast.url + GUIDE_SEEN + '&scene=Main');
  await gameReady(page);
  await asleep(page);
  const rows = await page.evaluate(() => window.wpTest.childRects('Canvas/CategoryListScreen/CategoryList'));
  const first = rows.find((r) => r.active);
  await page.touchscreen.tap(first.x + first.width / 2, first.y + first.height / 2);
  await sleep(1500);
  await asleep(page);
  await idle('wordblocks');
  const board = await page.evaluate(() => window.wpTest.objectRect('Canvas/BoardScreen/Board'));
  const centre = (i) => ({x: board.x + board.width * ((i % 3) + 0.5) / 3, y: board.y + board.height * (Math.floor(i / 3) + 0.5) / 3});
  const cdp = await context.newCDPSession(page);
  const touch = (type, p) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: p ? [{x: p.x, y: p.y, id: 1}] : []});
  await touch('touchStart', centre(4));
  await sleep(200);
  await touch('touchMove', centre(8));
  await sleep(300);
  await gameFrame('wordblocks_drag');
  await touch('touchEnd', null);
  await sleep(500);
  // Word blocks: the finger mid-drag, moving from tile to tile and back (the second tile taken and
  // given up), a tile a frame.
  await playerFrame('wordblocks_drag', async () => {
    const a = [{type: 'down', ...centre(4)}];
    for (let k = 0; k < 30; ++k) a.push({type: 'move', ...centre(1)}, {type: 'move', ...centre(4)});
    a.push({type: 'up', ...centre(4)});
    return a;
  });
  await context.close();

  // The floor page, the same way.
  {
    const fl = await newPhone(browser);
    await fl.page.goto(floor.url);
    await fl.page.waitForFunction(() => window.floor && window.floor.firstFrameMs !== null);
    await sleep(1000);
    if (wanted('memory')) await settle(fl.cdp);
    const floorMemory = largestRenderer(pid);
    await fl.slow(CPU_SLOWDOWN);
    const floorFrame = wanted('frame') ? await changingFrames(fl.page, (n) => window.floor.redraw(n)) : NaN;
    const tapFloor = wanted('tap') ? await tapToFrame(fl.page, 195, 422, (down) => (window.floor.drawnAt >= down ? window.floor.drawnAt : 0), 6) : NaN;
    // A player's change against the floor played with the same inputs; the whole page drawn again
    // against the floor drawn again in a row.
    for (const [name, f] of Object.entries(frame)) {
      const floorPlayed = f.actions ? (await playedFrames(fl.page, f.actions)).ms : floorFrame;
      row(name, {ratio: f.ms / floorPlayed, gameMs: f.ms, floorMs: floorPlayed,
                 ...(f.framesWhole === undefined ? {} : {floorInARowMs: floorFrame, scriptMs: f.scriptMs,
                                                         framesWhole: f.framesWhole, framesInPart: f.framesInPart})});
    }
    await fl.context.close();
    if (wanted('tap')) row('tap', {ratio: tapGame / tapFloor, gameMs: tapGame, floorMs: tapFloor});
    if (wanted('memory')) {
      row('memory', {ratio: gameMemory.privateMB / floorMemory.privateMB, gameMB: gameMemory.privateMB,
                     floorMB: floorMemory.privateMB, footprintRatio: gameMemory.footprintMB / floorMemory.footprintMB,
                     gameFootprintMB: gameMemory.footprintMB, floorFootprintMB: floorMemory.footprintMB,
                     serviceWorkerRunning: gameMemory.serviceWorkers, ...gameParts});
      const others = otherChromiums(pid);
      if (others) note(`memory: ${others} other Chromium processes run on this machine; file pages they share with ours count as shared`);
    }
  }
  }
  await browser.close();

  // --- Lighthouse, mobile, on the plain server ---------------------------------------------
  if (wanted('lighthouse')) try {
    const lhOut = path.join(floorDir, 'lighthouse.json');
    execFileSync(path.join(here, 'node_modules', '.bin', 'lighthouse'),
                 [fast.url, '--quiet', '--output=json', `--output-path=${lhOut}`, '--only-categories=performance,accessibility,best-practices,seo',
                  '--chrome-flags=--headless=new --no-sandbox --disable-gpu'],
                 {env: {...process.env, CHROME_PATH: '/usr/lib/chromium/chromium'}, stdio: ['ignore', 'ignore', 'inherit'],
                  timeout: 300000});
    const lh = JSON.parse(fs.readFileSync(lhOut, 'utf8'));
    const score = (k) => Math.round(100 * (lh.categories[k]?.score ?? 0));
    const ms = (k) => Math.round(lh.audits[k]?.numericValue ?? NaN);
    row('lighthouse', {performance: score('performance'), accessibility: score('accessibility'),
                       bestPractices: score('best-practices'), seo: score('seo'),
                       totalBlockingTimeMs: ms('total-blocking-time'), firstContentfulPaintMs: ms('first-contentful-paint'),
                       largestContentfulPaintMs: ms('largest-contentful-paint'), speedIndexMs: ms('speed-index')});
  } catch (e) {
    note('lighthouse failed:', e.message);
    results.push({name: 'lighthouse', run_name: 'lighthouse', run_type: 'iteration', error_occurred: true,
                  error_message: 'lighthouse did not run'});
  }
}

main()
  .catch((e) => {
    note('failed:', e.stack || e);
    process.exitCode = 1;
  })
  .finally(() => {
    fs.writeFileSync(outJson, JSON.stringify({context: {}, benchmarks: results}, null, 1) + '\n');
    for (const c of children) c.kill();
  });
