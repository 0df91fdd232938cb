// Starts from the cache of two builds of the web game and of the floor page, taken in turns in one
// browser so that all three see the same load (the bench's runs alone move by a third): the median
// first frame and marks of each at a CPU slowdown, and each one's ratio to the floor's.
// Usage: node start_ab.mjs WEB_DIR_A WEB_DIR_B|- [ROUNDS]
//   AB_RATE=n       CPU slowdown (4)             AB_MODE=tab|blank  a new tab, or from about:blank,
//   AB_INIT_B=js    evaluated in B's page first                     instead of a reload
//   AB_PICTURE=png  the floor's picture (else the menu of A, kept in /tmp/wp-floor-picture.png)
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';
import {serveWeb, untilCached} from './pages.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [dirA, dirB, roundsArg] = process.argv.slice(2);
const ROUNDS = Number(roundsArg || 8);
const RATE = Number(process.env.AB_RATE || 4);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (v) => {
  const s = [...v].filter(Number.isFinite).sort((a, b) => a - b);
  return s.length ? s[Math.floor((s.length - 1) / 2)] : NaN;
};
const servers = [];
async function serve(dir) {
  const s = serveWeb(dir);
  servers.push(s.process);
  return s.url;
}
const browser = await chromium.launch({executablePath: execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim(),
                                       headless: true, args: ['--disable-background-networking', '--no-first-run', '--disable-quic']});
const PHONE = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
// Polls with a bare expression: a waitForFunction would put the harness's own script into the start.
async function firstFrame(cdp, expr, timeout = 60000) {
  const until = Date.now() + timeout;
  while (Date.now() < until) {
    const r = await cdp.send('Runtime.evaluate', {expression: expr, returnByValue: true}).catch(() => null);
    const v = r && r.result && r.result.value;
    if (typeof v === 'number' && v > 0) return v;
    await sleep(200);
  }
  return NaN;
}
const MARKS = `Object.fromEntries(performance.getEntriesByType('mark').filter((m) => m.name.startsWith('wp:')).map((m) => [m.name.slice(3), Math.round(m.startTime)]))`;
async function gamePhone(dir, init) {
  const url = (await serve(dir)) + '?guide=seen';
  const context = await browser.newContext(PHONE);
  // AB_INIT_B: a script run before B's own (a change tried without a build).
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await page.goto(url);
  await firstFrame(cdp, 'window.wpTest && wpTest.firstFrameMs');
  await untilCached(page, dir);
  await page.reload();
  await firstFrame(cdp, 'window.wpTest && wpTest.firstFrameMs');
  // The floor's picture: the game's menu, as the bench makes it.
  if (!fs.existsSync('/tmp/wp-floor-picture.png')) {
    await sleep(2000);
    await page.screenshot({path: '/tmp/wp-floor-picture.png'});
  }
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: RATE});
  return {page, cdp, context, url, expr: 'window.wpTest && wpTest.firstFrameMs', marks: true, times: [], marksList: []};
}
async function floorPhone() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'wp-floor-ab-'));
  fs.cpSync(path.join(here, 'floor'), dir, {recursive: true});
  fs.copyFileSync(process.env.AB_PICTURE || '/tmp/wp-floor-picture.png', path.join(dir, 'picture.png'));
  const url = await serve(dir);
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await page.goto(url);
  await firstFrame(cdp, 'window.floor && floor.firstFrameMs');
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: RATE});
  return {page, cdp, context, url, expr: 'window.floor && floor.firstFrameMs', marks: false, times: [], marksList: []};
}
try {
  const a = await gamePhone(dirA);
  const b = dirB && dirB !== '-' ? await gamePhone(dirB, process.env.AB_INIT_B) : null;
  const f = await floorPhone();
  const all = [a, b, f].filter(Boolean);
  for (let r = 0; r < ROUNDS; ++r) {
    // Each round in another order: a start's work after its first frame (sounds, the rest of the
    // font) runs into the next start, which would always be the same one.
    const order = all.map((_, i) => all[(i + r) % all.length]);
    for (const p of order) {
      if (process.env.AB_MODE === 'tab') {
        // A start in a new tab, as a player opening the game again: no page of it before, in this tab.
        await p.page.close();
        p.page = await p.context.newPage();
        p.cdp = await p.context.newCDPSession(p.page);
        await p.cdp.send('Emulation.setCPUThrottlingRate', {rate: RATE});
        await p.page.goto(p.url, {waitUntil: 'commit'});
      } else if (process.env.AB_MODE === 'blank') {
        await p.page.goto('about:blank');
        await sleep(300);
        await p.page.goto(p.url, {waitUntil: 'commit'});
      } else {
        await p.page.reload({waitUntil: 'commit'});
      }
      await sleep(300);
      p.times.push(await firstFrame(p.cdp, p.expr));
      if (p.marks) p.marksList.push((await p.cdp.send('Runtime.evaluate', {expression: MARKS, returnByValue: true})).result.value);
      await sleep(1500);
    }
  }
  const show = (name, p) => {
    const m = {};
    if (p.marks) for (const k of Object.keys(p.marksList[0] || {})) m[k] = median(p.marksList.map((x) => x[k]));
    console.log(`${name}: median ${median(p.times).toFixed(0)} ms  [${p.times.map((x) => x.toFixed(0)).join(' ')}]  ${p.marks ? JSON.stringify(m) : ''}`);
  };
  show('A ' + dirA, a);
  if (b) show('B ' + dirB, b);
  show('floor', f);
  console.log(`ratio A ${(median(a.times) / median(f.times)).toFixed(2)}${b ? `  B ${(median(b.times) / median(f.times)).toFixed(2)}` : ''}`);
} finally {
  await browser.close();
  for (const s of servers) s.kill();
}
