// Where a start from the service worker's cache goes at a CPU slowdown (figures for the issue, not rows
// of the bench): per start, the page's "wp:" marks, the main thread's tasks (a Chrome trace) in ms
// from the navigation with what ran inside each, the wasm's compile events and, in a new tab, the
// functions the browser compiled as they were first run. The page is polled with a bare expression,
// so that none of the harness's own script runs in it during the start.
// Usage: node start_probe.mjs WEB_DIR [STARTS]
//   PROBE_RATE=n      CPU slowdown (4)           PROBE_MODE=tab   each start in a new tab, not a reload
//   PROBE_PROFILE=1   sampled self time by span  PROBE_TRACE=f    writes the traces to f.N.json
//   PROBE_INIT=js     evaluated in the page before its scripts (try a change without a build)
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {chromium} from 'playwright-core';
import {serveWeb, untilCached} from './pages.mjs';

const [webDir, reloadsArg] = process.argv.slice(2);
const RELOADS = Number(reloadsArg || 3);
const RATE = Number(process.env.PROBE_RATE || 4);
const PROFILE = !!process.env.PROBE_PROFILE;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Sampled self time between the page's marks (ms, at the slowdown), the largest functions of each span.
function selfTimes(profile, marks, first) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const spans = Object.entries(marks).sort((a, b) => a[1] - b[1]);
  const spanOf = (t) => {
    let name = 'before ' + spans[0][0];
    for (const [k, v] of spans) if (t >= v) name = 'after ' + k;
    return name;
  };
  // Profile time is microseconds on the trace clock; the samples' own times are relative to startTime.
  let t = profile.startTime;
  const out = {};
  const ts = [];
  for (let i = 0; i < profile.samples.length; ++i) {
    t += profile.timeDeltas[i];
    ts.push(t);
  }
  // The profile and the page's clock meet at the navigation: the first sample in the new page.
  const nav = NAV_US;
  for (let i = 0; i < profile.samples.length; ++i) {
    const dt = ((profile.timeDeltas[i + 1] ?? 0) / 1000);
    const ms = (ts[i] - nav) / 1000;
    if (ms < 0 || ms > first) continue;
    const leaf = byId.get(profile.samples[i]).callFrame.functionName || '(anonymous)';
    if (leaf === '(idle)') continue;
    const stack = [];
    for (let id = profile.samples[i]; id !== undefined; id = parent.get(id)) stack.push(byId.get(id).callFrame.functionName || '');
    const span = spanOf(ms);
    out[span] = out[span] || new Map();
    out[span].set(leaf, (out[span].get(leaf) || 0) + dt);
    const key = '  > ' + (stack.reverse().filter((s) => s && s !== '(root)').slice(0, 7).join(' > ')).slice(0, 220);
    out[span].set(key, (out[span].get(key) || 0) + dt);
  }
  for (const [span, m] of Object.entries(out)) {
    const total = [...m].filter(([k]) => !k.startsWith('  > ')).reduce((a, [, v]) => a + v, 0);
    console.log(`  ${span}: sampled ${total.toFixed(0)} ms`);
    for (const [k, v] of [...m].filter(([k]) => !k.startsWith('  > ')).sort((a, b) => b[1] - a[1]).slice(0, 10)) console.log(`     ${v.toFixed(1).padStart(6)}  ${k.slice(0, 120)}`);
    for (const [k, v] of [...m].filter(([k]) => k.startsWith('  > ')).sort((a, b) => b[1] - a[1]).slice(0, 8)) console.log(`     ${v.toFixed(1).padStart(6)}${k}`);
  }
}
let NAV_US = 0;
const {process: server, url: listening} = serveWeb(webDir);
const url = await listening;
const browser = await chromium.launch({executablePath: execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim(),
                                       headless: true, args: ['--disable-background-networking', '--no-first-run', '--disable-quic']});
const context = await browser.newContext({viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
// PROBE_INIT: a script run in the page before its own (to try a change without a build).
if (process.env.PROBE_INIT) await context.addInitScript(process.env.PROBE_INIT);
let page = await context.newPage();
let cdp = await context.newCDPSession(page);
const tracer = await browser.newBrowserCDPSession();
async function ready() {
  for (const until = Date.now() + 120000; Date.now() < until; await sleep(250)) {
    const r = await cdp.send('Runtime.evaluate', {expression: 'window.wpTest && wpTest.firstFrameMs', returnByValue: true}).catch(() => null);
    if (r && r.result && r.result.value > 0) return;
  }
  throw new Error('no first frame');
}
try {
  await page.goto(url + '?guide=seen');
  await ready();
  // The service worker's cache complete, as after a first visit.
  await untilCached(page, webDir);
  await page.reload();  // the first reload from the cache warms what a second visit would have
  await ready();
  await sleep(1000);
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: RATE});
  const all = [];
  for (let r = 0; r < RELOADS; ++r) {
    const events = [];
    const onData = (e) => events.push(...e.value);
    tracer.on('Tracing.dataCollected', onData);
    await tracer.send('Tracing.start', {traceConfig: {includedCategories: ['toplevel', 'devtools.timeline', 'v8', 'v8.wasm', 'blink.user_timing',
      'loading', 'disabled-by-default-devtools.timeline', 'disabled-by-default-v8.compile', 'blink', 'ServiceWorker']}, transferMode: 'ReportEvents'});
    if (PROFILE) {
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', {interval: 250});
      await cdp.send('Profiler.start');
    }
    if (process.env.PROBE_MODE === 'tab') {
      // A start in a new tab (a player opening the game again), not a reload.
      const url0 = page.url();
      await page.close();
      page = await context.newPage();
      cdp = await context.newCDPSession(page);
      await cdp.send('Emulation.setCPUThrottlingRate', {rate: RATE});
      await page.goto(url0, {waitUntil: 'commit'});
    } else {
      await page.reload({waitUntil: 'commit'});
    }
    await ready();
    await sleep(300);
    const prof = PROFILE ? (await cdp.send('Profiler.stop')).profile : null;
    const done = new Promise((ok) => tracer.once('Tracing.tracingComplete', ok));
    await tracer.send('Tracing.end');
    await done;
    tracer.off('Tracing.dataCollected', onData);
    if (process.env.PROBE_TRACE) fs.writeFileSync(process.env.PROBE_TRACE + '.' + r + '.json', JSON.stringify(events));
    const marks = await page.evaluate(() => Object.fromEntries(performance.getEntriesByType('mark')
      .filter((m) => m.name.startsWith('wp:')).map((m) => [m.name.slice(3), Math.round(m.startTime)])));
    const first = await page.evaluate(() => window.wpTest.firstFrameMs);
    // The renderer's main thread: the one that has the page's marks.
    const script = events.find((e) => e.name === 'wp:script' && e.cat.includes('user_timing'));
    if (!script) { console.log('no wp:script mark in the trace'); continue; }
    const t0 = script.ts - marks.script * 1000;  // the navigation, on the trace's clock
    NAV_US = t0;
    const main = events.filter((e) => e.pid === script.pid && e.tid === script.tid);
    const tasks = main.filter((e) => e.ph === 'X' && (e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask') && e.dur > 3000
      && e.ts >= t0 - 50000 && e.ts <= t0 + first * 1000 + 1000)
      .filter((t, i, a) => !a.some((o) => o !== t && o.ts <= t.ts && o.ts + o.dur >= t.ts + t.dur && (o.ts < t.ts || o.dur > t.dur || a.indexOf(o) < i)));
    console.log(`\nreload ${r}: first frame ${first.toFixed(0)} ms; marks ${JSON.stringify(marks)}`);
    let busy = 0;
    for (const t of tasks) {
      busy += t.dur / 1000;
      const inside = main.filter((e) => e.ph === 'X' && e !== t && e.ts >= t.ts && e.ts + (e.dur || 0) <= t.ts + t.dur &&
        e.name !== 'RunTask' && e.name !== 'ThreadControllerImpl::RunTask' && (e.dur || 0) > 2000);
      const top = inside.sort((a, b) => b.dur - a.dur).slice(0, 6)
        .map((e) => `${e.name}${e.args?.data?.url ? '(' + e.args.data.url.split('/').pop().slice(0, 30) + ')' : ''}${e.args?.data?.functionName ? '(' + e.args.data.functionName + ')' : ''} ${(e.dur / 1000).toFixed(0)}`);
      console.log(`  ${((t.ts - t0) / 1000).toFixed(0).padStart(5)} +${(t.dur / 1000).toFixed(0).padStart(4)} ms  ${top.join(', ')}`);
    }
    console.log(`  main thread busy in tasks over 3 ms: ${busy.toFixed(0)} ms`);
    // Wasm compile events on any thread.
    const wasm = events.filter((e) => /wasm/i.test(e.name) && e.ph === 'X' && e.dur > 1000);
    const byName = {};
    for (const e of wasm) byName[e.name] = (byName[e.name] || 0) + e.dur / 1000;
    console.log('  wasm events (ms, all threads):', JSON.stringify(Object.fromEntries(Object.entries(byName).map(([k, v]) => [k, Math.round(v)]))));
    const frameMark = main.find((e) => e.name === 'wp:frame');
    const lazy = events.filter((e) => e.name === 'wasm.CompileLazy' && frameMark && e.ts <= frameMark.ts);
    console.log(`  wasm functions compiled as first run, before the first frame: ${lazy.length}, ` +
                `${(lazy.reduce((a, e) => a + e.dur, 0) / 1000).toFixed(0)} ms`);
    if (prof) selfTimes(prof, marks, first);
    all.push(first);
  }
  console.log('\nfirst frames:', all.map((x) => x.toFixed(0)).join(' '));
} finally {
  await browser.close();
  server.kill();
}
