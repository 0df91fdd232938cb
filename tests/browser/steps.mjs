// The phone test's steps, in order, one list for every engine (see README.md here for how to add one).
// A step is {name, run(t), engines?, needs?}:
//   engines: the engines it runs in (all when absent), for steps whose outcome does not depend on
//            the engine and that cost CI time;
//   needs:   driver features it needs (driver.has: touch, initScript, cdp, contexts, pages, audio); a step is skipped,
//            with the reason, in an engine whose driver lacks one.
// run(t) gets the run's context:
//   t.engine      'chromium' | 'firefox' | 'webkit'
//   t.page        the driver's page: goto, reload, evaluate(fn, arg), waitFor(fn, arg, ms), tap(x, y),
//                 drag(points, between), screenshot(file), bringToFront
//   t.game        the game's test hooks over t.page (game.mjs)
//   t.driver      the driver: has, newPhone({pixelRatio}) (a fresh browser context: newPage(), close()),
//                 newPage() (another page beside t.page, sharing its storage), heapUsedMB()
//   t.server      the test's own server: url, stop(), start() (same port: offline and back)
//   t.shot(name)  a screenshot of t.page into this engine's screenshot folder
//   t.figures     measured figures, written to figures.json
//   t.state       what a step leaves for a later one
//   t.served, t.webappSrc, t.stageDir  the served folder, webapp/ of the sources, the build's stage
import {execFileSync} from 'node:child_process';
import {createRequire} from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';
import {Game} from './game.mjs';

const LEVELS = 'CATEGORY_SELECTION/Canvas/Mask/ScrollRect/Levels_Container/Words_Database';
const FIRST_LEVEL = 'QUIZ_SELECTION/Canvas/Mask/ScrollRect/Levels_Container/0';
const SECOND_LEVEL = 'QUIZ_SELECTION/Canvas/Mask/ScrollRect/Levels_Container/1';
const STORAGE_NOTE = 'wordpuzzle-storage-note';
// The test's phones start with the first-run guide seen, as replays do.
const GUIDE_SEEN = '?guide=seen';

// Resident memory of the renderer processes below process `rootPid` (Linux /proc), largest first, in MB.
function rendererRssMB(rootPid) {
  const parentOf = (pid) => {
    try {
      return Number(fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
    } catch (e) {
      return 0;
    }
  };
  const sizes = [];
  for (const pid of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {  // a process may end while it is looked at
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer')) continue;
      let p = Number(pid);
      while (p > 1 && p !== rootPid) p = parentOf(p);
      if (p !== rootPid) continue;
      const rss = /VmRSS:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
      if (rss) sizes.push(+(Number(rss[1]) / 1024).toFixed(1));
    } catch (e) {
      continue;
    }
  }
  return sizes.sort((a, b) => b - a);
}


// From the menu to a level of the first category, its letters tapped, and the write waited for.
async function solveLevel(game, level, letters) {
  await game.tapObject('buttonPlay');
  await game.waitPage(-22);
  await game.tapObject(LEVELS);
  await game.waitPage(-11);
  await game.tapObject(level);
  await game.waitPage(0);
  for (const l of letters) await game.tapObject(l + '_buttonLeter');
  await game.sleep(1200);
  return game.syncNow();
}

// The keys IndexedDB holds for the game's persistent folder.
const storedKeys = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const open = indexedDB.open('/persistent');
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const db = open.result;
    const all = db.transaction(['FILE_DATA']).objectStore('FILE_DATA').getAllKeys();
    all.onsuccess = () => {
      db.close();
      resolve(all.result);
    };
  };
}));

const lines = (log, text) => log.filter((l) => l.includes(text));

// After `play` (what a player does), the frames drawn only where they changed left the canvas as a
// whole frame draws it; with `part`, at least one of them was such a frame (a change over most of the
// page, a fade over all of it, is drawn whole); with `copied`, one of them copied a scrolled list.
async function regionLikeWhole(t, what, play, {part = true, copied = false, before = null} = {}) {
  before = before || await t.game.hook(() => window.wpTest.drawStats());
  await play();
  const r = await t.game.sameAsWhole();
  (t.figures.regionFrames = t.figures.regionFrames || {})[what] = r;
  if (part) assert.ok(r.region > before.region, `${what}: no frame was drawn in part (${JSON.stringify(r)})`);
  if (copied) assert.ok(r.copied > before.copied, `${what}: no frame copied the list (${JSON.stringify(r)})`);
  // Two whole frames that differ themselves say nothing of the region.
  // Edges a few levels apart are an item drawn another way (directly, or from its cached picture); a
  // picture left behind or cut off differs by far more.
  if (!r.wholeDiffer)
    assert.equal(r.over, 0, `${what}: ${r.over} of ${r.pixels} pixels differ by more than 24 levels from the page drawn whole (${r.differ} differ at all, by ${r.most} at most)`);
}

export const steps = [
  {
    name: 'first visit: the menu is drawn and the service worker installs',
    async run(t) {
      await t.page.goto(t.server.url + GUIDE_SEEN);
      await t.game.waitReady();
      t.figures.firstFrameMs = await t.game.hook(() => Math.round(window.wpTest.firstFrameMs));
      t.figures.viewport = await t.page.evaluate(() => [innerWidth, innerHeight, devicePixelRatio]);
      await t.page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      await t.shot('01-menu');
      assert.equal(await t.game.cameraX(), -32);
      assert.deepEqual(await t.game.engineErrors(), []);
      // The server sends a Content-Security-Policy without inline scripts: anything it blocks is a fault.
      if (t.driver.has.initScript)
        assert.deepEqual(await t.game.hook(() => window.__cspViolations), [], 'the page breaks its security policy');
      // Each file leaves the server once: the service worker's fill takes what the page fetched from
      // the browser's cache. Not in WebKit (WebKitGTK under its driver here): its worker fetches every
      // file the page had again.
      if (t.engine === 'webkit') return;
      const asked = {};
      for (const l of t.server.log) {
        const m = /^GET (\S+?)(?:\?\S*)? 200$/.exec(l);
        if (m && /\.[0-9a-f]{10}\.[a-z0-9]+$/.test(m[1])) asked[m[1]] = (asked[m[1]] || 0) + 1;
      }
      assert.deepEqual(Object.keys(asked).filter((k) => asked[k] > 1), [], 'files sent twice on the first visit');
    },
  },
  {
    // The idle frames come from the engine's own loop, the same in every engine: one engine is enough.
    name: 'idle on the menu',
    engines: ['chromium'],
    async run(t) {
      await t.game.idleFor('menu', t.figures);
    },
  },
  {
    // Region frames are the backend's own, the same in every engine.
    name: 'the menu drawn where it changed is the menu drawn whole: the language list opened and closed',
    engines: ['chromium'],
    async run(t) {
      await regionLikeWhole(t, 'menu, language list open', () => t.game.tapObject('MENU/LanguagesContainer'));
      // Its dimmed backdrop fades over the whole page.
      await regionLikeWhole(t, 'menu, language list closed', () => t.game.tapObject('MENU/LanguagesContainer'),
                            {part: false});
    },
  },
  {
    // The audio code is the runtime's own, the same in every engine.
    name: 'the music switched off lets go of its decoded samples, and plays again when switched on',
    engines: ['chromium'],
    async run(t) {
      const music = () => t.game.hook(() => {
        const WP = Module.WP;
        const key = [...WP.buffers.keys()].find((k) => /\/music\//.test(k));
        const voice = [...WP.voices.values()].find((v) => v.loop);
        return {decoded: !!(key && WP.buffers.get(key).buffer), playing: !!(voice && voice.src),
                rate: WP.audio.sampleRate, soundRate: Module.wpFiles.soundRate};
      });
      await t.page.waitFor(() => [...Module.WP.buffers.values()].some((e) => e.buffer && e.buffer.duration > 10), null, 10000);
      const on = await music();
      // The build's sounds are all of one rate, which the context renders at.
      assert.ok(on.soundRate > 0, JSON.stringify(on));
      assert.equal(on.rate, on.soundRate, JSON.stringify(on));
      await t.game.tapObject('MENU/musicButton');
      const off = await music();
      assert.deepEqual([off.decoded, off.playing], [false, false], JSON.stringify(off));
      assert.equal((await t.game.settings()).music, 0);
      // With nothing to play, the loops' context (its own, with a longer buffer) rests.
      await t.page.waitFor(() => Module.WP.loopAudio !== Module.WP.audio && Module.WP.loopAudio.state === 'suspended', null, 5000);
      await t.game.tapObject('MENU/musicButton');
      await t.page.waitFor(() => [...Module.WP.voices.values()].some((v) => v.loop && v.src), null, 10000);
      assert.equal((await t.game.settings()).music, 1);
      assert.deepEqual(await t.game.engineErrors(), []);
    },
  },
  {
    name: 'play leads to the categories',
    async run(t) {
      await t.game.tapObject('buttonPlay');
      await t.game.waitPage(-22);
      await t.shot('02-categories');
      // The first touch of the page lets its audio start.
      t.figures.audioAfterFirstTap = await t.game.hook(() =>
        (Module.WP && Module.WP.audio ? Module.WP.audio.state : 'none'));
      if (t.driver.has.audio) assert.equal(t.figures.audioAfterFirstTap, 'running');
    },
  },
  {
    // The copy of a scrolled list is the browser's own drawing of the canvas onto itself: in every engine.
    name: 'the categories drawn where they changed are drawn as whole: the list scrolled by a finger',
    async run(t) {
      const list = await t.game.rectOf('CATEGORY_SELECTION/Canvas/Mask');
      const x = list.x + list.width / 2;
      const y = list.y + list.height / 2;
      // The screen-reader layer's elements, by name: where each stands on the page.
      const layer = () => t.game.hook(() => [...document.querySelectorAll('#wordpuzzle-controls > *')].map((e) => {
        const b = e.getBoundingClientRect();
        return [e.textContent, b.x, b.y, b.width, b.height];
      }));
      await t.game.page.waitFor(() => window.wpTest.asleep(), null, 10000);
      const rowsOf = () => t.game.hook(() => window.wpTest.childRects('CATEGORY_SELECTION/Canvas/Mask/ScrollRect/Levels_Container'));
      const rowsBefore = await rowsOf();
      const shown = await layer();
      // The rows move under most of the page: copied where they moved, the strip they uncover drawn.
      await regionLikeWhole(t, 'categories scrolled up', () => t.game.drag([{x, y}, {x, y: y - 40}, {x, y: y - 80}]),
                            {copied: true});
      // The layer's elements for whole rows in view stand on their rows after the list moved, and
      // those above the list stayed (a row cut by the list's edge stands for what of it is drawn).
      const rowsAfter = await rowsOf();
      const now = new Map((await layer()).map((e) => [e[0], e]));
      const inList = (e) => e[2] >= list.y && e[2] + e[4] <= list.y + list.height;
      const above = (e) => e[2] + e[4] <= list.y;
      const near = (a, b) => Math.abs(a - b) < 0.5;
      let rows = 0;
      for (const e of shown) {
        const n = now.get(e[0]);
        if (!n) continue;
        const r = rowsBefore.findIndex((q) => near(q.y, e[2]) && near(q.height, e[4]));
        if (r >= 0 && inList(e) && inList(n) && near(n[4], e[4])) {
          assert.ok(near(n[2], rowsAfter[r].y), `the layer's "${e[0]}" stands at ${n[2]}, its row at ${rowsAfter[r].y}`);
          if (!near(n[2], e[2])) ++rows;
        } else if (above(e) && above(n)) {
          assert.ok(near(n[2], e[2]), `the layer's "${e[0]}", above the list, moved from ${e[2]} to ${n[2]}`);
        }
      }
      assert.ok(rows > 0, 'no element of the layer moved with its row');
      await regionLikeWhole(t, 'categories scrolled back', () => t.game.drag([{x, y: y - 80}, {x, y: y - 40}, {x, y: y + 40}]),
                            {copied: true});
    },
  },
  {
    name: 'a category leads to its levels',
    async run(t) {
      await t.game.tapObject(LEVELS);
      await t.game.waitPage(-11);
      await t.shot('03-levels');
    },
  },
  {
    name: 'a level opens on the quiz page',
    async run(t) {
      t.state.coinsBefore = (await t.game.settings()).coinsPlayer;
      await t.game.tapObject(FIRST_LEVEL);
      await t.game.waitPage(0);
      await t.shot('04-level');
    },
  },
  {
    name: 'the quiz page drawn where it changed is drawn as whole: a letter tapped and taken back',
    engines: ['chromium'],
    async run(t) {
      await regionLikeWhole(t, 'quiz, a letter tapped', () => t.game.tapObject('流_buttonLeter'));
      await regionLikeWhole(t, 'quiz, the letter taken back', () => t.game.hook(() => {
        window.dispatchEvent(new KeyboardEvent('keydown', {key: 'Backspace', bubbles: true}));
      }));
    },
  },
  {
    name: 'the quiz page fills the phone from top to bottom',
    async run(t) {
      const h = await t.page.evaluate(() => window.innerHeight);
      const page = await t.game.rectOf('GAME');
      t.figures.quizPageHeightShare = +((Math.min(page.y + page.height, h) - Math.max(page.y, 0)) / h).toFixed(3);
      assert.ok(page.y <= 1 && page.y + page.height >= h - 1,
                `the quiz page covers ${page.y}..${page.y + page.height} of ${h} CSS px`);
      const top = await t.game.rectOf('GAME/TopBar');
      assert.ok(top.y <= 1, `the top bar starts ${top.y} CSS px below the top`);
    },
  },
  {
    name: 'a phone held sideways gets the turn-your-phone screen',
    engines: ['chromium'],
    needs: ['contexts'],
    async run(t) {
      const phone = await t.driver.newPhone({width: 844, height: 390});
      try {
        const p = await phone.newPage();
        await p.goto(t.server.url + GUIDE_SEEN);
        await p.waitFor(() => !!(window.wpTest && window.wpTest.firstFrameMs > 0), null, 60000);
        await p.waitFor(() => !!window.wpTest.objectRect('TurnYourPhone/Screen/Caption'), null, 10000);
        await p.screenshot(path.join(t.shots, '04b-sideways.png'));
        await p.close();
      } finally {
        await phone.close();
      }
    },
  },
  {
    name: 'idle and memory on the quiz page',
    engines: ['chromium'],
    async run(t) {
      await t.game.idleFor('quiz', t.figures);
      if (t.driver.has.cdp) {
        t.figures.jsHeapUsedMB = await t.driver.heapUsedMB();
        t.figures.rendererRssMB = rendererRssMB(process.pid);  // the browser is a child of this process
      }
      t.figures.wasmMemoryMB = await t.game.hook(() =>
        (typeof wasmMemory !== 'undefined' ? +(wasmMemory.buffer.byteLength / 1048576).toFixed(1) : null));
      // Asleep, the page keeps the pictures of what it shows, not those of the pages before it.
      const caches = t.figures.quizPageCaches = await t.game.hook(() => window.wpTest.caches());
      assert.equal(caches.texts.stale + caches.shapes.stale, 0, JSON.stringify(caches));
      assert.ok(caches.texts.count > 0 && caches.shapes.count > 0, JSON.stringify(caches));
    },
  },
  {
    name: 'the letters tapped give the reward',
    async run(t) {
      await t.game.tapObject('流_buttonLeter');
      await t.game.tapObject('星_buttonLeter');
      await t.shot('05-level-two-letters');
      await t.game.tapObject('花_buttonLeter');
      await t.game.tapObject('園_buttonLeter');
      await t.game.sleep(1200);
      await t.shot('06-level-solved');
      t.state.afterSolve = await t.game.settings();
      const {coinsBefore} = t.state;
      assert.ok(t.state.afterSolve.coinsPlayer > coinsBefore, `coins ${coinsBefore} -> ${t.state.afterSolve.coinsPlayer}`);
      assert.deepEqual(await t.game.engineErrors(), []);
    },
  },
  {
    // No engine on Linux has Web Share: a stub stands for the share sheet, then for the clipboard.
    name: 'the reward panel shares the level without its answer: the share sheet, else the clipboard',
    async run(t) {
      const shareButton = 'Congratulations(Clone)/Canvas/ButtonShare';
      await t.page.evaluate(() => {
        window.__shared = [];
        Object.defineProperty(navigator, 'share', {
          configurable: true,
          value: (data) => {
            window.__shared.push(data.text);
            return Promise.resolve();
          },
        });
      });
      await t.game.tapObject(shareButton);
      await t.shot('06b-level-shared');
      const shared = await t.page.evaluate(() => window.__shared);
      assert.equal(shared.length, 1, JSON.stringify(shared));
      const text = shared[0];
      assert.match(text, /^☄️🌸🏡\n4 字\nhttps?:\/\/\S+\?level=Words_Database\/0$/);
      for (const c of '流星花園') assert.ok(!text.includes(c), `the share text holds "${c}": ${text}`);
      // Without a share sheet the same text goes to the clipboard.
      await t.page.evaluate(() => {
        delete navigator.share;
        window.__copied = [];
        Object.defineProperty(navigator, 'clipboard', {
          configurable: true,
          value: {writeText: (s) => {
            window.__copied.push(s);
            return Promise.resolve();
          }},
        });
      });
      await t.game.tapObject(shareButton);
      assert.deepEqual(await t.page.evaluate(() => window.__copied), [text]);
      assert.equal((await t.page.evaluate(() => window.__shared)).length, 1);
      assert.deepEqual(await t.game.engineErrors(), []);
    },
  },
  {
    name: 'a reload keeps the coins and the solved flag',
    async run(t) {
      const {afterSolve} = t.state;
      await t.game.syncNow();
      await t.page.reload();
      await t.game.waitReady();
      t.figures.reloadFirstFrameMs = await t.game.hook(() => Math.round(window.wpTest.firstFrameMs));
      const reloaded = await t.game.settings();
      assert.equal(reloaded.coinsPlayer, afterSolve.coinsPlayer);
      const solvedKeys = Object.keys(afterSolve).filter((k) => k.includes('completedWordsWords_Database'));
      assert.ok(solvedKeys.length > 0, 'no solved flags stored');
      for (const k of solvedKeys) assert.equal(reloaded[k], afterSolve[k], k);
      await t.shot('07-after-reload');
    },
  },
  {
    name: 'after the reload the level shows solved; the back gesture steps back one page',
    async run(t) {
      assert.equal(await t.game.cameraX(), -32, 'a new start is not on the menu');
      await t.game.tapObject('buttonPlay');
      await t.game.waitPage(-22);
      await t.game.tapObject(LEVELS);
      await t.game.waitPage(-11);
      await t.shot('08-levels-after-reload');
      await t.page.evaluate(() => history.back());
      await t.game.waitPage(-22);
      await t.shot('09-back-to-categories');
      await t.page.evaluate(() => history.back());
      await t.game.waitPage(-32);
      await t.shot('10-back-to-menu');
    },
  },
  {
    // The day's level depends on the phone's date, so the whole-answer hint spells it.
    name: 'the daily puzzle opens from the menu and is solved',
    async run(t) {
      const before = await t.game.settings();
      await t.game.tapObject('DAILY/buttonDaily');
      await t.game.waitPage(0);
      await t.shot('10a-daily-puzzle');
      await t.game.tapObject('GAME/HelpSolveWord');
      await t.game.waitFrames(5);
      await t.game.tapObject('AreYouSureWindow(Clone)/ButtonOk');
      await t.game.sleep(800);
      await t.shot('10b-daily-solved');
      const after = await t.game.settings();
      assert.equal(after.coinsPlayer, before.coinsPlayer - 8 + 10);
      assert.equal(after.dailyStreak, 1);
      assert.equal(after.statsHintsBought, 1);
      // The daily leaves the levels' solved flags as they were.
      for (const k of Object.keys(before).filter((k) => k.startsWith('PlayerPrefsArray'))) {
        assert.equal(after[k], before[k], k);
      }
      await t.game.tapObject('Congratulations(Clone)/Canvas/ButtonNext');
      await t.game.waitPage(-32);
      assert.deepEqual(await t.game.engineErrors(), []);
    },
  },
  {
    name: 'the stats page after the daily',
    async run(t) {
      await t.game.tapObject('DAILY/buttonStats');
      await t.game.waitPage(11);
      await t.shot('10c-stats');
      assert.ok(await t.game.rectOf('STATS/Calendar'), 'no calendar drawn');
      await t.page.evaluate(() => history.back());
      await t.game.waitPage(-32);
    },
  },
  {
    // This phone (a level and the daily solved) shows its code; a fresh phone with a level of its own
    // opens the code's link: the progress of both, and still so after a reload.
    name: 'move to another device: the panel shows a code, and its link merges it into a fresh phone',
    needs: ['contexts'],
    async run(t) {
      await t.game.tapObject('DAILY/buttonStats');
      await t.game.waitPage(11);
      await t.game.tapObject('STATS/TopBar/StatsTransfer');
      await t.game.waitFrames(5);
      await t.shot('10d-transfer-panel');
      // The screen-reader layer names the code block with the code itself.
      const names = await t.page.evaluate(() =>
        [...document.querySelectorAll('#wordpuzzle-controls button')].map((b) => b.textContent));
      const block = names.find((n) => /[0-9A-Z]{4}-[0-9A-Z]{4}/.test(n));
      assert.ok(block, `no code among the controls: ${JSON.stringify(names)}`);
      const code = block.match(/[0-9A-Z]{1,4}(?:[-\n][0-9A-Z]{1,4})+/)[0].replace(/\n/g, '-');
      assert.ok(names.includes('輸入代碼') && names.includes('關閉'), JSON.stringify(names));
      // The QR code on the screen holds the code's link.
      const link = execFileSync('zbarimg', ['-q', '--raw', path.join(t.shots, '10d-transfer-panel.png')],
                                {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore']}).trim();
      assert.ok(link.endsWith('#transfer=' + code.replace(/-/g, '')), `QR code: ${link}, code: ${code}`);
      const a = await t.game.settings();
      await t.game.tapObject('TransferPanel/TransferCard/TransferClose');
      await t.page.evaluate(() => history.back());
      await t.game.waitPage(-32);

      const solved = (s, n) => s['NewPPrefs:bool:PlayerPrefsArray:Bool:completedWordsWords_Database' + n] === 1;
      assert.ok(solved(a, 0), 'this phone solved level 0');
      const phone = await t.driver.newPhone({});
      try {
        let p = await phone.newPage();
        let g = new Game(p);
        await p.goto(t.server.url + GUIDE_SEEN);
        await g.waitReady();
        // Levels open one after the other: this phone solves two, one more than the other phone.
        assert.equal(await solveLevel(g, FIRST_LEVEL, ['流', '星', '花', '園']), true);
        await p.evaluate(() => history.back());
        await g.waitPage(-11);
        await g.tapObject(SECOND_LEVEL);
        await g.waitPage(0);
        for (const l of ['惡', '作', '劇', '之', '吻']) await g.tapObject(l + '_buttonLeter');
        await g.sleep(1200);
        assert.equal(await g.syncNow(), true);
        await p.screenshot(path.join(t.shots, '10e-transfer-fresh-phone.png'));
        const b = await g.settings();
        assert.ok(solved(b, 1) && !solved(a, 1), 'level 1 is solved on the new phone only');
        assert.ok(a.dailyStreak >= 1 && !b.dailyStreak, 'the streak is on the first phone only');
        // As a camera opens it: in a page of its own. (A jump within the page already open would not
        // load the game again; Firefox, back from about:blank, leaves the storage lock with the old page.)
        await p.close();
        p = await phone.newPage();
        g = new Game(p);
        await p.goto(t.server.url + GUIDE_SEEN + '#transfer=' + code);
        await g.waitReady();
        assert.equal(await p.evaluate(() => location.hash), '', 'the code stays in the address');
        await g.sleep(500);
        await p.screenshot(path.join(t.shots, '10f-transfer-merged.png'));
        assert.ok((await g.engineLog()).some((l) => l.includes('Transfer: a code was applied')));
        for (const reloaded of [false, true]) {
          if (reloaded) {
            await g.syncNow();
            await p.reload();
            await g.waitReady();
          }
          const m = await g.settings();
          const when = reloaded ? ' after a reload' : '';
          assert.ok(solved(m, 0) && solved(m, 1), 'the solved flags of both' + when);
          assert.equal(m.coinsPlayer, Math.max(a.coinsPlayer, b.coinsPlayer), 'the larger coins' + when);
          assert.equal(m.dailyStreak, a.dailyStreak, 'the streak' + when);
          assert.equal(m.dailyLastSolvedDay, a.dailyLastSolvedDay, 'the day paid' + when);
        }

        // Typed into the page's question: the same code again, then one with a symbol changed.
        await g.tapObject('DAILY/buttonStats');
        await g.waitPage(11);
        await g.tapObject('STATS/TopBar/StatsTransfer');
        const enter = async (answer) => {
          await p.evaluate((text) => { window.prompt = () => text; }, answer);
          await g.tapObject('TransferPanel/TransferCard/TransferEnter');
          await g.waitFrames(3);
          return g.settings();
        };
        const merged = await g.settings();
        assert.deepEqual(await enter(code), merged, 'a code used before changes nothing');
        assert.ok((await g.engineLog()).some((l) => l.includes('already used on this device')));
        const damaged = code.slice(0, 1) + (code[1] === 'Z' ? 'Y' : 'Z') + code.slice(2);
        assert.deepEqual(await enter(damaged), merged, 'a damaged code changes nothing');
        assert.ok((await g.engineLog()).some((l) => l.includes('the code is refused')));
        await p.screenshot(path.join(t.shots, '10g-transfer-refused.png'));
        assert.deepEqual(await g.engineErrors(), []);
      } finally {
        await phone.close();
      }
    },
  },
  {
    name: 'word blocks: a word dragged, then the hint',
    async run(t) {
      await t.game.tapObject('buttonVexaro');
      await t.page.waitFor(() => window.wpTest.scene() === 'Main', null, 10000);
      await t.game.waitFrames(20);
      await t.shot('11-wordblocks-categories');
      const rows = await t.game.hook(() => window.wpTest.childRects('Canvas/CategoryListScreen/CategoryList'));
      const first = rows && rows.find((r) => r.active);
      assert.ok(first, 'no category row');
      await t.page.tap(first.x + first.width / 2, first.y + first.height / 2);
      await t.game.sleep(800);
      await t.shot('12-wordblocks-board');
      // Level 1 of the first category: D O G / O C T / L W A, tiles in a 3x3 grid filling the board.
      const board = await t.game.rectOf('Canvas/BoardScreen/Board');
      const centre = (i) => ({x: board.x + board.width * ((i % 3) + 0.5) / 3,
                              y: board.y + board.height * (Math.floor(i / 3) + 0.5) / 3});
      const saveBefore = await t.game.readStored('save.dat');
      // C (middle), A (bottom right), T (middle right)
      await t.game.drag([centre(4), centre(8), centre(5)]);
      await t.game.sleep(800);
      await t.shot('13-wordblocks-cat-found');
      await t.game.syncNow();
      const saveAfter = await t.game.readStored('save.dat');
      assert.ok(saveAfter && saveAfter !== saveBefore, 'the found word was not saved');
      await t.game.tapObject('Canvas/BoardScreen/HintButton');
      await t.game.sleep(500);
      await t.shot('14-wordblocks-hint');
      const saveHint = await t.game.readStored('save.dat');
      assert.ok(saveHint !== saveAfter, 'the hint was not saved');
      assert.deepEqual(await t.game.engineErrors(), []);
    },
  },
  {
    name: 'idle in word blocks',
    engines: ['chromium'],
    async run(t) {
      await t.game.idleFor('wordblocks', t.figures);
    },
  },
  {
    name: 'word blocks drawn where they changed are drawn as whole: a finger mid-drag over the tiles',
    engines: ['chromium'],
    async run(t) {
      const board = await t.game.rectOf('Canvas/BoardScreen/Board');
      const centre = (i) => ({x: board.x + board.width * ((i % 3) + 0.5) / 3,
                              y: board.y + board.height * (Math.floor(i / 3) + 0.5) / 3});
      let held = 0;
      let before = null;
      // Two tiles that spell no word: "DO", checked with the finger still on the second.
      await t.page.drag([centre(0), centre(1)], async () => {
        await t.game.waitFrames(2);
        if (held === 0) before = await t.game.hook(() => window.wpTest.drawStats());
        if (held++ === 1) await regionLikeWhole(t, 'word blocks, mid-drag', async () => {}, {before});
      });
      await t.game.sleep(500);
    },
  },
  {
    // The cache logic is the game's own script, the same in every engine; at about a minute on two
    // cores it runs in one.
    name: 'a new build replaces the cached one at the next start',
    engines: ['chromium'],
    needs: ['contexts'],
    async run(t) {
      // A phone of its own that installs the game, closes it, and starts it again after the new build.
      // At pixel ratio 3 headless Chromium's software drawing keeps the tab so busy that it asks for the
      // new service worker only about a minute later; the cache does not depend on the ratio.
      const url = t.server.url + GUIDE_SEEN;
      const phone = await t.driver.newPhone({pixelRatio: 1});
      const start = async () => {
        const p = await phone.newPage();
        await p.goto(url);
        await p.waitFor(() => !!(window.wpTest && window.wpTest.firstFrameMs > 0), null, 60000);
        await p.evaluate(() => navigator.serviceWorker.ready.then(() => true));
        return p;
      };
      const keys = (p) => p.evaluate(() => caches.keys());
      let p = await start();
      const before = await keys(p);
      assert.equal(before.length, 1);
      await p.close();
      // The new build: the game's script changes (a new hashed name) and the build step assembles the
      // folder again, from a copy of the build's stage.
      const marker = '// a newer build ' + Date.now();
      const stage = fs.mkdtempSync(path.join(os.tmpdir(), 'wp-stage-'));
      fs.cpSync(t.stageDir, stage, {recursive: true});
      fs.appendFileSync(path.join(stage, 'wordpuzzle_web.js'), '\n' + marker + '\n');
      execFileSync('/usr/bin/python3', [path.join(t.webappSrc, 'make_web_app.py'), '--src', t.webappSrc, '--stage', stage,
                                        '--data', path.join(t.webappSrc, '..', 'data'), '--out', t.served,
                                        '--text-font', '/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc',
                                        '--emoji-font', '/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf']);
      fs.rmSync(stage, {recursive: true, force: true});
      // The start after it still runs the cached build and asks for the new one, which replaces the cache.
      p = await start();
      // On two busy cores the new worker's install (every file fetched and cached again) took more than
      // 30 s, so the wait is long; a fast machine leaves it within a few seconds.
      let now = before;
      const until = Date.now() + 150000;
      while (Date.now() < until && !(now.length === 1 && now[0] !== before[0])) {
        await t.game.sleep(500);
        now = await keys(p);
      }
      assert.ok(now.length === 1 && now[0] !== before[0], `caches ${JSON.stringify(before)} -> ${JSON.stringify(now)}`);
      await p.close();
      p = await start();
      const script = await p.evaluate(() =>
        fetch(document.querySelector('script[src*="wordpuzzle_web"]').src).then((r) => r.text()));
      assert.ok(script.includes(marker), 'the start after the update still runs the old build');
      await p.screenshot(path.join(t.shots, '15-new-build.png'));
      await phone.close();
      await t.page.bringToFront();
    },
  },
  {
    name: 'offline: with the service worker in, the game starts without its server',
    async run(t) {
      await t.game.syncNow();
      await t.server.stop();
      try {
        await t.page.goto(t.server.url + GUIDE_SEEN);
        await t.game.waitReady();
        t.figures.offlineFirstFrameMs = await t.game.hook(() => Math.round(window.wpTest.firstFrameMs));
        await t.shot('16-offline-start');
      } finally {
        await t.server.start();
      }
    },
  },
  {
    // Tabs share the browser's storage: each merges what the others stored before it writes.
    name: 'two tabs: neither erases the progress of the other',
    needs: ['pages'],
    async run(t) {
      const other = await t.driver.newPage();
      const b = new Game(other);
      await other.goto(t.server.url + GUIDE_SEEN);
      await b.waitReady();
      // Tab A solves level 1 of the quiz.
      await t.page.bringToFront();
      const before = await t.game.settings();
      assert.equal(await solveLevel(t.game, SECOND_LEVEL, ['惡', '作', '劇', '之', '吻']), true);
      const afterA = await t.game.settings();
      assert.ok(afterA.coinsPlayer > before.coinsPlayer, `coins ${before.coinsPlayer} -> ${afterA.coinsPlayer}`);
      await t.page.evaluate(() => history.back());
      await t.game.waitPage(-11);
      // Tab B, opened before that solve, finds a word in word blocks.
      await other.bringToFront();
      await b.waitFrames(5);
      await b.tapObject('buttonVexaro');
      await other.waitFor(() => window.wpTest.scene() === 'Main', null, 10000);
      await b.waitFrames(20);
      const rows = await b.hook(() => window.wpTest.childRects('Canvas/CategoryListScreen/CategoryList'));
      const first = rows && rows.find((r) => r.active);
      assert.ok(first, 'no category row');
      await other.tap(first.x + first.width / 2, first.y + first.height / 2);
      await b.sleep(800);
      const board = await b.rectOf('Canvas/BoardScreen/Board');
      const centre = (i) => ({x: board.x + board.width * ((i % 3) + 0.5) / 3,
                              y: board.y + board.height * (Math.floor(i / 3) + 0.5) / 3});
      await b.drag([centre(0), centre(1), centre(2)]);  // D O G, the top row
      await b.sleep(800);
      assert.equal(await b.syncNow(), true);
      await other.screenshot(path.join(t.shots, '17-second-tab-word.png'));
      // A third tab sees both: A's solve and coins, B's word.
      const third = await t.driver.newPage();
      const c = new Game(third);
      await third.goto(t.server.url + GUIDE_SEEN);
      await c.waitReady();
      const seen = await c.settings();
      assert.equal(seen.coinsPlayer, afterA.coinsPlayer, 'the coins of tab A');
      for (const k of Object.keys(afterA).filter((k) => k.includes('completedWordsWords_Database')))
        assert.equal(seen[k], afterA[k], k);
      const save = await c.readStored('save.dat');
      assert.match(save || '', /"foundWords":\[True,True,/, 'the words found in tab B');
      assert.deepEqual(await c.engineErrors(), []);
      await third.close();
      await other.close();
      await t.page.bringToFront();
      await t.page.evaluate(() => history.back());
      await t.game.waitPage(-22);
      await t.page.evaluate(() => history.back());
      await t.game.waitPage(-32);
    },
  },
  {
    // The address is read by the game's own code, the same in every engine.
    name: 'an unknown ?scene= falls back to the quiz with one line',
    engines: ['chromium'],
    async run(t) {
      await t.page.goto(t.server.url + GUIDE_SEEN + '&scene=Nope');
      await t.game.waitReady();
      assert.equal(await t.game.hook(() => window.wpTest.scene()), 'Quiz');
      assert.equal(await t.game.cameraX(), -32);
      const refused = lines(await t.game.engineLog(), 'scene=Nope');
      assert.equal(refused.length, 1, JSON.stringify(refused));
      assert.match(refused[0], /"Quiz" is loaded/);
      await t.shot('18-unknown-scene');
      await t.page.goto(t.server.url + GUIDE_SEEN);
      await t.game.waitReady();
    },
  },
  {
    // A friend's phone with nothing stored: an open level opens, a locked one is a challenge whose
    // solve sets no solved flag, and a link the content does not have stays on the menu with one line.
    name: 'a shared ?level= link opens its level on a fresh phone',
    needs: ['contexts'],
    async run(t) {
      // Each link on a phone of its own: in Firefox a second start in the same tab of a fresh context
      // waits for ever at its first write.
      const fresh = async (level, body) => {
        const phone = await t.driver.newPhone({});
        try {
          const p = await phone.newPage();
          const g = new Game(p);
          await p.goto(t.server.url + GUIDE_SEEN + '&level=' + level);
          await p.waitFor(() => !!(window.wpTest && window.wpTest.firstFrameMs > 0), null, 60000);
          await body(p, g);
        } finally {
          await phone.close();
        }
      };
      const challengeTitle = (g) => g.hook(() => window.wpTest.objectRect('SHARE/ChallengeTitle'));
      await fresh('Words_Database/0', async (p, g) => {
        await g.waitPage(0);
        assert.equal(await challengeTitle(g), null, 'an open level is no challenge');
        await p.screenshot(path.join(t.shots, '18b-shared-open-level.png'));
      });
      await fresh('AmericanDramas/1', async (p, g) => {
        await g.waitPage(0);
        assert.ok(await challengeTitle(g), 'a locked level plays as a challenge');
        await p.screenshot(path.join(t.shots, '18c-shared-challenge.png'));
        for (const l of '怪奇物語') await g.tapObject(l + '_buttonLeter');
        await g.sleep(1200);
        assert.equal(await g.syncNow(), true);
        const s = await g.settings();
        const flags = (name) => Object.entries(s).filter(([k]) => k.includes(name) && !k.includes(':L:'));
        assert.ok(flags('completedWordsAmericanDramas').every(([, v]) => v === 0), 'no solved flag');
        assert.ok(flags('challengeSolvedAmericanDramas').some(([, v]) => v === 1), 'the challenge is kept');
        assert.equal(s.coinsPlayer, 20);
        assert.deepEqual(await g.engineErrors(), []);
      });
      await fresh('NoSuchCategory/3', async (p, g) => {
        // The line shows for five seconds from the start, and waitReady waits past them.
        assert.ok(await g.hook(() => window.wpTest.objectRect('ShareNote')), 'the line on screen');
        await p.screenshot(path.join(t.shots, '18d-shared-link-refused.png'));
        await g.waitReady();
        assert.equal(await g.cameraX(), -32);
        const refused = lines(await g.engineLog(), 'NoSuchCategory/3');
        assert.equal(refused.length, 1, JSON.stringify(refused));
      });
    },
  },
  {
    // A phone of its own: garbage over the stored database and its log while the game cannot write.
    name: 'a damaged settings database is kept aside with one warning',
    engines: ['chromium'],
    needs: ['contexts'],
    async run(t) {
      const phone = await t.driver.newPhone({pixelRatio: 1});
      try {
        const p = await phone.newPage();
        const g = new Game(p);
        await p.goto(t.server.url + GUIDE_SEEN);
        await g.waitReady();
        assert.equal(await g.syncNow(), true);
        await p.evaluate(() => new Promise((resolve, reject) => {
          Module.WP.syncOut = () => {};  // the reload writes nothing over the garbage
          const open = indexedDB.open('/persistent');
          open.onsuccess = () => {
            const db = open.result;
            const tx = db.transaction(['FILE_DATA'], 'readwrite');
            const store = tx.objectStore('FILE_DATA');
            const junk = new Uint8Array(3000).map((_, i) => (i * 131 + 7) & 255);
            store.put(junk, '/persistent/settings.db');  // not even a file entry
            const wal = store.get('/persistent/settings.db-wal');
            wal.onsuccess = () => {
              if (wal.result) store.put({...wal.result, contents: junk}, '/persistent/settings.db-wal');
            };
            tx.oncomplete = () => {
              db.close();
              resolve();
            };
            tx.onabort = () => reject(tx.error);
          };
        }));
        await p.reload();
        await g.waitReady();
        const log = await g.engineLog();
        const warned = lines(log, 'settings.db.corrupt-1');
        assert.equal(warned.length, 1, JSON.stringify(log.filter((l) => /warning|error/.test(l))));
        assert.match(warned[0], /^\[warning\]/);
        assert.equal((await g.settings()).coinsPlayer, 20, 'a fresh store');
        assert.equal(await g.syncNow(), true);
        const keys = await storedKeys(p);
        assert.ok(keys.includes('/persistent/settings.db.corrupt-1'), JSON.stringify(keys));
        assert.ok(keys.includes('/persistent/settings.db'), JSON.stringify(keys));
      } finally {
        await phone.close();
      }
    },
  },
  {
    // Keys as the page hears them; the game draws its own focus ring and taps through the pointer path.
    name: 'the keyboard alone plays a level: Tab, Enter, typed letters, Backspace',
    needs: ['contexts'],
    async run(t) {
      const phone = await t.driver.newPhone({});
      try {
        const p = await phone.newPage();
        const g = new Game(p);
        await p.goto(t.server.url + GUIDE_SEEN);
        await g.waitReady();
        const key = async (k, shift) => {
          await p.evaluate((a) => {
            window.dispatchEvent(new KeyboardEvent('keydown', {key: a[0], shiftKey: a[1], bubbles: true}));
          }, [k, !!shift]);
          await g.waitFrames(3);
        };
        const focused = () => g.hook(() => window.wpTest.query('focused'));
        const tabTo = async (target) => {
          const reached = typeof target === 'function' ? target : (f) => f === target;
          for (let i = 0; i < 80; ++i) {
            await key('Tab');
            if (reached(await focused())) return;
          }
          assert.fail(`Tab never reached ${target} (last: ${await focused()})`);
        };
        await tabTo('MENU/buttonPlay');
        await key('Enter');
        await g.waitPage(-22);
        await tabTo(LEVELS);
        await key(' ');
        await g.waitPage(-11);
        await tabTo(FIRST_LEVEL);
        await key('Enter');
        await g.waitPage(0);
        await key('星');
        await key('Backspace');
        await tabTo((f) => String(f).endsWith('_buttonLeter'));
        await p.screenshot(path.join(t.shots, '20-keyboard-focus.png'));
        const coins = (await g.settings()).coinsPlayer;
        for (const l of ['流', '星', '花', '園']) await key(l);
        await g.sleep(1200);
        await p.screenshot(path.join(t.shots, '21-keyboard-solved.png'));
        assert.equal((await g.settings()).coinsPlayer, coins + 5, 'the level typed is solved and pays');
        assert.deepEqual(await g.engineErrors(), []);
      } finally {
        await phone.close();
      }
    },
  },
  {
    // What a screen reader finds: Chromium's accessibility tree on every page, with each control's name
    // and state, what the live region says, a level solved through the page elements, and axe-core's
    // rules run on each page.
    name: 'a screen reader finds every control by name and state, hears what happens, and solves a level through the page elements',
    engines: ['chromium'],
    needs: ['cdp', 'contexts'],
    async run(t) {
      const phone = await t.driver.newPhone({});
      try {
        const p = await phone.newPage();
        const g = new Game(p);
        const cdp = await p.page.createCDPSession();
        await p.goto(t.server.url + GUIDE_SEEN);
        await g.waitReady();
        await g.waitFrames(3);
        const tree = async () => {
          const {nodes} = await cdp.send('Accessibility.getFullAXTree');
          return nodes.filter((n) => !n.ignored && n.role).map((n) => ({
            role: n.role.value,
            name: n.name ? n.name.value : '',
            disabled: (n.properties || []).some((q) => q.name === 'disabled' && q.value.value === true),
          }));
        };
        const buttons = async () => (await tree()).filter((n) => n.role === 'button').map((n) => n.name);
        // Each [role, name, disabled] must be in the tree; a name ending in '…' matches its start.
        const finds = async (page, wanted) => {
          const nodes = await tree();
          t.figures.axTree[page] = nodes.filter((n) => n.role === 'button' || n.role === 'StaticText').map(
            (n) => (n.role === 'button' ? '' : 'text: ') + n.name + (n.disabled ? ' (disabled)' : ''));
          for (const [role, name, disabled] of wanted) {
            const same = (n) => (name.endsWith('…') ? n.name.startsWith(name.slice(0, -1)) : n.name === name);
            const node = nodes.find((n) => n.role === role && same(n));
            assert.ok(node, `${page}: no ${role} "${name}" among ${JSON.stringify(t.figures.axTree[page])}`);
            assert.equal(node.disabled, !!disabled, `${page}: "${node.name}" disabled`);
          }
        };
        const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
        const axe = async (page) => {
          // Through the debugger, which the page's security policy does not govern.
          if (!(await p.evaluate(() => typeof window.axe !== 'undefined'))) await p.page.evaluate(axeSource);
          const found = await p.evaluate(() => window.axe.run(document, {resultTypes: ['violations']}).then((r) =>
            r.violations.map((v) => ({id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(' ')).slice(0, 3)}))));
          t.figures.axe[page] = found;
          const bad = found.filter((v) => v.impact === 'serious' || v.impact === 'critical');
          assert.deepEqual(bad, [], `${page}: axe-core finds ${JSON.stringify(bad)}`);
        };
        const live = () => p.evaluate(() => {
          const d = document.getElementById('wordpuzzle-live');
          return d && d.getAttribute('aria-live') === 'polite' ? d.textContent : null;
        });
        // Presses the element whose name starts so, as a screen reader's activation does.
        const activate = async (start) => {
          const names = await buttons();
          const ok = await p.evaluate((s) => {
            const b = [...document.querySelectorAll('#wordpuzzle-controls button')].find((e) => e.textContent.startsWith(s));
            if (b) b.click();
            return !!b;
          }, start);
          assert.ok(ok, `no button "${start}…" among ${JSON.stringify(names)}`);
          await g.waitFrames(4);
        };
        t.figures.axTree = {};
        t.figures.axe = {};
        assert.equal(await p.evaluate(() => document.documentElement.lang), 'zh-Hant');
        const coins = (await g.settings()).coinsPlayer;
        await finds('menu', [['button', 'Vexaro'], ['button', '字塊遊戲'], ['button', '每日一題'], ['button', '統計'],
                             ['button', '音樂：…'], ['button', '音效：…'], ['StaticText', `金幣：${coins}`]]);
        await axe('menu');
        await activate('⚙️ 設定');
        await g.waitFrames(5);
        await finds('settings', [['button', '文字大小 100%，已選'], ['button', '文字大小 150%'], ['button', '減少動態效果：…'],
                                 ['button', '完成']]);
        await axe('settings');
        await activate('完成');
        await g.waitFrames(5);
        await activate('Vexaro');
        await g.waitPage(-22);
        await g.waitFrames(3);
        await finds('categories', [['button', '返回'], ['button', '台灣劇，已答對 0／…'],
                                   ['button', '韓劇，已鎖住：需要答對 10 題才能解鎖', true]]);
        await axe('categories');
        await activate('台灣劇');
        await g.waitPage(-11);
        await g.waitFrames(3);
        assert.match(await live(), /^台灣劇：已答對 0 題，共 \d+ 題。$/);
        await finds('levels', [['button', '返回'], ['button', '主選單'], ['button', '第 1 題']]);
        await axe('levels');
        await activate('第 1 題');
        await g.waitPage(0);
        await g.waitFrames(3);
        await finds('level', [...['流', '星', '花', '園'].map((l) => ['button', l]), ['button', '第 1 格'],
                              ['button', '顯示一個字，2 金幣'], ['button', '顯示答案，8 金幣'], ['StaticText', `金幣：${coins}`]]);
        await axe('level');
        await activate('顯示一個字');
        await g.waitFrames(3);
        assert.equal(await live(), `顯示一個字要 2 金幣，你有 ${coins} 金幣。`);
        await finds('hint window', [['StaticText', '顯示一個字…'], ['button', '好的'], ['button', '不好']]);
        await axe('hint window');
        await activate('不好');
        // Backwards is wrong; each slot, named by its letter, takes it back.
        for (const l of ['園', '花', '星', '流']) await activate(l);
        assert.equal(await live(), '答案不對，再試一次。');
        for (const s of ['第 1 格：園', '第 2 格：花', '第 3 格：星', '第 4 格：流']) await activate(s);
        await activate('流');
        assert.ok((await buttons()).includes('第 1 格：流'), 'the slot is read with its letter');
        for (const l of ['星', '花', '園']) await activate(l);
        await g.sleep(1200);
        await p.screenshot(path.join(t.shots, '22-screen-reader-solved.png'));
        assert.equal((await g.settings()).coinsPlayer, coins + 5, 'the level is solved through the page elements');
        assert.equal(await live(), `答對了！獲得 5 金幣，共有 ${coins + 5} 金幣。`);
        await finds('reward', [['StaticText', '2001年…'], ['button', '繼續'], ['StaticText', `金幣：${coins + 5}`]]);
        await axe('reward');
        await activate('繼續');
        await g.waitFrames(10);
        // The browser's back step, which the first press of the page elements made the game's own.
        await p.evaluate(() => history.back());
        await g.waitPage(-11);
        await g.waitFrames(3);
        await finds('levels after the solve', [['button', '第 1 題，已答對'], ['button', '第 2 題']]);
        await activate('主選單');
        await g.waitPage(-32);
        await activate('統計');
        await g.waitPage(11);
        await finds('stats', [['button', '返回'], ['StaticText', '連續天數 …'], ['StaticText', '最近 5 週：…'],
                              ['StaticText', '台灣劇 1/…']]);
        await axe('stats');
        await activate('返回');
        await g.waitPage(-32);
        await activate('字塊遊戲');
        await p.waitFor(() => window.wpTest.scene() === 'Main', null, 10000);
        await g.waitFrames(20);
        await finds('word blocks', [['button', '返回'], ['button', '動物 …']]);
        await axe('word blocks');
        await activate('動物');
        await g.sleep(800);
        await finds('word blocks board', [['button', '返回']]);
        await axe('word blocks board');
        assert.deepEqual(await g.engineErrors(), []);
      } finally {
        await phone.close();
      }
    },
  },
  {
    // Page zoom is the player's: the page allows it, the canvas keeps its own gestures, and a zoomed page
    // still taps what is under the finger. The settings panel's text size and calm motion, and the
    // system's reduced-motion preference, reach the game.
    name: 'a zoomed page taps what is under the finger; text size and calm motion from the settings and the system',
    engines: ['chromium'],
    needs: ['cdp', 'contexts'],
    async run(t) {
      const phone = await t.driver.newPhone({});
      try {
        const p = await phone.newPage();
        const g = new Game(p);
        const cdp = await p.page.createCDPSession();
        await p.goto(t.server.url + GUIDE_SEEN);
        await g.waitReady();
        const page = await p.evaluate(() => ({
          viewport: document.querySelector('meta[name=viewport]').content,
          canvas: getComputedStyle(document.getElementById('canvas')).touchAction,
        }));
        assert.ok(!/user-scalable\s*=\s*(no|0)|maximum-scale\s*=\s*1(\.0*)?(,|$)/.test(page.viewport), page.viewport);
        // The canvas (it fills the page) keeps its own gestures: a touch's start stays cancelable.
        assert.equal(page.canvas, 'none', 'the canvas keeps its own gestures');
        // Zoomed in as a pinch leaves it: a tap still lands on the control it touches.
        await cdp.send('Emulation.setPageScaleFactor', {pageScaleFactor: 1.5});
        await g.waitFrames(3);
        const scale = await p.evaluate(() => visualViewport.scale);
        t.figures.zoomedPageScale = scale;
        assert.ok(scale > 1.2, `the page did not zoom (scale ${scale})`);
        // A touch's point is given, as the page's events report it, in the layout's CSS pixels, whatever
        // part of the page the zoom shows; the game maps it through the canvas's own rectangle.
        await g.tapObject('MENU/buttonPlay');
        await g.waitPage(-22);
        await p.screenshot(path.join(t.shots, '23-zoomed-categories.png'));
        await cdp.send('Emulation.setPageScaleFactor', {pageScaleFactor: 1});
        await g.waitFrames(3);
        await g.tapObject('CATEGORY_SELECTION/GoToMenu');
        await g.waitPage(-32);

        const reading = () => g.hook(() => window.wpTest.query('reading'));
        assert.deepEqual(await reading(), {textScale: 1, calmMotion: false});
        await g.tapObject('MENU/settingsButton');
        await g.tapObject('SettingsPanel(Clone)/textSize150');
        await g.tapObject('SettingsPanel(Clone)/calmMotionSwitch');
        await g.waitFrames(3);
        await p.screenshot(path.join(t.shots, '24-settings-150.png'));
        assert.deepEqual(await reading(), {textScale: 1.5, calmMotion: true});
        const stored = await g.settings();
        assert.equal(stored.textSize, 150);
        assert.equal(stored.calmMotion, 1);
        // The player's switch off again: the system's preference alone calms the motion.
        await g.tapObject('SettingsPanel(Clone)/calmMotionSwitch');
        assert.equal((await reading()).calmMotion, false);
        await cdp.send('Emulation.setEmulatedMedia', {features: [{name: 'prefers-reduced-motion', value: 'reduce'}]});
        assert.equal((await reading()).calmMotion, true);
        await g.tapObject('SettingsPanel(Clone)/settingsDone');
        await g.waitFrames(3);
        await p.screenshot(path.join(t.shots, '25-menu-150.png'));
        assert.deepEqual(await g.engineErrors(), []);
      } finally {
        await phone.close();
      }
    },
  },
  {
    // Only Chromium's automation can set a quota.
    name: 'a full storage quota: one line, a note to the player, and the game plays on',
    engines: ['chromium'],
    needs: ['cdp', 'contexts'],
    async run(t) {
      const phone = await t.driver.newPhone({});
      try {
        const p = await phone.newPage();
        const g = new Game(p);
        const cdp = await p.page.createCDPSession();
        const origin = new URL(t.server.url).origin;
        await cdp.send('Storage.overrideQuotaForOrigin', {origin, quotaSize: 20000});
        await p.goto(t.server.url + GUIDE_SEEN);
        await g.waitReady();
        const coins = (await g.settings()).coinsPlayer;
        assert.equal(await solveLevel(g, FIRST_LEVEL, ['流', '星', '花', '園']), false, 'the write went through');
        await g.waitFrames(5);
        await p.screenshot(path.join(t.shots, '19-storage-full-note.png'));
        assert.equal((await g.settings()).coinsPlayer, coins + 5, 'the game goes on with the reward');
        const note = await p.evaluate((id) => {
          const d = document.getElementById(id);
          return d && d.textContent;
        }, STORAGE_NOTE);
        assert.ok(note && note.includes('無法儲存') && note.includes('No se puede guardar'), String(note));
        assert.equal(await g.syncNow(), false);
        const said = lines(await g.engineLog(), 'cannot be written to the browser storage');
        assert.equal(said.length, 1, JSON.stringify(said));
        // With room again the next write takes everything the game kept.
        await cdp.send('Storage.overrideQuotaForOrigin', {origin});
        assert.equal(await g.syncNow(), true);
        assert.equal(lines(await g.engineLog(), 'written to the browser storage again').length, 1);
        await p.reload();
        await g.waitReady();
        assert.equal((await g.settings()).coinsPlayer, coins + 5);
      } finally {
        await phone.close();
      }
    },
  },
];
