// What the browser tools share about serving the web build and its service worker's cache.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// scripts/web_server.py on a free port for `dir`: its process and, once it listens, its address.
export function serveWeb(dir) {
  const child = spawn('/usr/bin/python3', [path.join(here, '..', '..', 'scripts', 'web_server.py'), path.resolve(dir), '--port', '0'],
                        {stdio: ['ignore', 'pipe', 'inherit']});
  const url = new Promise((ok) => child.stdout.on('data', (d) => {
    const m = /(http:\/\/\S+)/.exec(String(d));
    if (m) ok(m[1]);
  }));
  return {process: child, url};
}

// Waits (at most a minute) until the page's service worker has cached every file of the build in
// `webDir`, as after a first visit.
export async function untilCached(page, webDir) {
  const files = JSON.parse(/const FILES = (\[.*\]);/.exec(fs.readFileSync(path.join(webDir, 'sw.js'), 'utf8'))[1]);
  for (let i = 0; i < 120; ++i) {
    const n = await page.evaluate(async () => {
      const names = await caches.keys();
      return names.length ? (await (await caches.open(names[0])).keys()).length : 0;
    });
    if (n >= files.length) return;
    await sleep(500);
  }
}
