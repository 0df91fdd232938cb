// The game's test hooks (window.wpTest, web_runtime.js) over any driver's page: what the steps use to
// wait for frames and pages, find drawn objects and read what the game stored.
import assert from 'node:assert/strict';

export class Game {
  constructor(page) {
    this.page = page;
  }

  hook(fn, arg) {
    return this.page.evaluate(fn, arg);
  }

  frames() {
    return this.hook(() => (window.wpTest ? window.wpTest.frames() : 0));
  }

  // n more frames, or fewer when the game falls asleep first (an idle page steps no frames).
  async waitFrames(n) {
    const target = (await this.frames()) + n;
    await this.page.waitFor((f) => window.wpTest.frames() >= f || window.wpTest.asleep(), target, 20000);
  }

  // Once the page has settled, 10 s with no input: the frames stepped and drawn in that time.
  async idleFor(name, figures) {
    await this.page.waitFor(() => window.wpTest.asleep(), null, 10000);
    const before = await this.hook(() => [window.wpTest.frames(), window.wpTest.drawn()]);
    await this.sleep(10000);
    const after = await this.hook(() => [window.wpTest.frames(), window.wpTest.drawn()]);
    const idle = {framesStepped: after[0] - before[0], framesDrawn: after[1] - before[1]};
    (figures.idle = figures.idle || {})[name] = idle;
    assert.equal(idle.framesDrawn, 0, `${name}: ${idle.framesDrawn} frames drawn in 10 s without input`);
  }

  // Once the page has settled: the canvas as the frames drawn only where they changed left it, against
  // the same frame drawn whole. Returns the pixels that differ (`over`: by more than 24 levels, as a
  // picture left behind would), the largest difference, and the frames drawn each way so far.
  // Where they differ, the whole frame is drawn once more: `wholeDiffer` says how many pixels two
  // whole frames of the same page differ by (a page whose texts overflow the text cache draws some
  // of them directly, in a frame-to-frame order).
  async sameAsWhole() {
    await this.page.waitFor(() => window.wpTest.asleep(), null, 10000);
    const keep = () => this.hook(() => {
      const c = Module.WP.canvas;
      window.__kept = Module.WP.ctx.getImageData(0, 0, c.width, c.height).data;
    });
    const whole = async () => {
      const drawn = await this.hook(() => {
        const n = window.wpTest.drawn();
        window.wpTest.redraw(1);
        return n;
      });
      await this.page.waitFor((n) => window.wpTest.drawn() > n && window.wpTest.asleep(), drawn, 10000);
    };
    const differ = () => this.hook(() => {
      const c = Module.WP.canvas;
      const a = window.__kept;
      const b = Module.WP.ctx.getImageData(0, 0, c.width, c.height).data;
      let n = 0, most = 0, over = 0;
      for (let i = 0; i < b.length; i += 4) {
        const d = Math.max(Math.abs(a[i] - b[i]), Math.abs(a[i + 1] - b[i + 1]), Math.abs(a[i + 2] - b[i + 2]));
        if (d) ++n;
        if (d > 24) ++over;
        if (d > most) most = d;
      }
      window.__kept = b;
      return [n, most, over];
    });
    await keep();
    await whole();
    const [n, most, over] = await differ();
    const r = {differ: n, most, over, wholeDiffer: 0};
    if (r.differ) {
      await whole();
      r.wholeDiffer = (await differ())[0];
    }
    const pixels = await this.hook(() => Module.WP.canvas.width * Module.WP.canvas.height);
    await this.hook(() => { window.__kept = null; });
    return {...r, pixels, ...(await this.hook(() => window.wpTest.drawStats()))};
  }

  // The first frame drawn, and a few more.
  async waitReady() {
    await this.page.waitFor(() => !!(window.wpTest && window.wpTest.firstFrameMs > 0), null, 60000);
    await this.waitFrames(3);
  }

  async rectOf(objectPath) {
    const r = await this.hook((p) => window.wpTest.objectRect(p), objectPath);
    assert.ok(r, `no drawn object "${objectPath}"`);
    return r;
  }

  async tapObject(objectPath) {
    const r = await this.rectOf(objectPath);
    await this.page.tap(r.x + r.width / 2, r.y + r.height / 2);
    await this.waitFrames(2);
  }

  // The camera's x on the page wanted, then the first frames of that page.
  async waitPage(cameraX) {
    await this.page.waitFor((x) => window.wpTest.page() === x, cameraX, 10000);
    await this.waitFrames(20);
  }

  cameraX() {
    return this.hook(() => window.wpTest.page());
  }

  settings() {
    return this.hook(() => window.wpTest.settings());
  }

  syncNow() {
    return this.hook(() => window.wpTest.syncNow());
  }

  // A file of the game's persistent folder as text, or null; read through the page's file system.
  readStored(name) {
    return this.hook((n) => {
      try {
        return FS.readFile('/persistent/' + n, {encoding: 'utf8'});
      } catch (e) {
        return null;
      }
    }, name);
  }

  engineErrors() {
    return this.hook(() => window.wpTest.log.filter((l) => /^\[?error/i.test(l)));
  }

  engineLog() {
    return this.hook(() => window.wpTest.log.slice());
  }

  // A finger (or the mouse where the engine has no touch) through the points, two frames a point.
  drag(points) {
    return this.page.drag(points, () => this.waitFrames(2));
  }

  sleep(ms) {
    return new Promise((r) => setTimeout(r, ms));
  }
}
