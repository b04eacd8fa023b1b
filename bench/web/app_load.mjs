// The page as an app, beside the floor page: the first load and the second
// (the game offline from its service worker's copy; the floor page from the
// browser's cache) to the first frame with a picture, and the bytes the
// game's origin keeps after a visit. Run bench/web/app_load.sh; a fourth
// argument names another build of the game (e.g. the one before a change),
// measured as the game is, in the same rounds.
import { readdirSync, statSync } from 'node:fs';
import path from 'node:path';
import { launch, serve } from '../../tests/web/browser.mjs';

const [game, floor, rounds = '5', before] = process.argv.slice(2);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const browser = await launch();

const frameAt = async (page, mark) => {
  await page.waitForFunction((m) => performance.getEntriesByName(m).length > 0, { timeout: 120000, polling: 20 }, mark);
  return page.evaluate((m) => performance.getEntriesByName(m)[0].startTime, mark);
};

// One round: a fresh profile, a first visit, then a second visit (the
// game's server stopped once its offline copy is kept).
async function round(dir, mark, offline) {
  const server = await serve(dir);
  const ctx = await browser.createBrowserContext();
  const page = await ctx.newPage();
  await page.setViewport({ width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true });
  await page.goto(server.url);
  const first = await frameAt(page, mark);
  let stored = 0;
  if (offline) {
    await page.waitForFunction(() => navigator.serviceWorker.getRegistration().then((r) => !!(r && r.active)),
      { timeout: 120000, polling: 100 });
    // Settings written at launch reach the store within a frame or two.
    await page.waitForFunction(() => new Promise((resolve) => {
      const r = indexedDB.open('lovrelle');
      r.onsuccess = () => {
        const c = r.result.transaction('files').objectStore('files').count();
        c.onsuccess = () => resolve(c.result > 0);
      };
    }), { timeout: 60000, polling: 100 });
    stored = (await page.evaluate(() => navigator.storage.estimate())).usage;
    server.stop();
  }
  const again = await ctx.newPage();
  await page.close();
  await again.setViewport({ width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true });
  await again.goto(server.url);
  const second = await frameAt(again, mark);
  await ctx.close();
  if (!offline) server.stop();
  return { first, second, stored };
}

const size = (dir) => readdirSync(dir).reduce((n, f) => n + statSync(path.join(dir, f)).size, 0);
const g = [], f = [], b = [];
for (let i = 0; i < Number(rounds); ++i) {
  g.push(await round(game, 'lovrelle-first-frame', true));
  f.push(await round(floor, 'floor-first-frame', false));
  if (before) b.push(await round(before, 'lovrelle-first-frame', true));
}
await browser.close();
const out = {
  game: { firstMs: median(g.map((r) => r.first)), secondOfflineMs: median(g.map((r) => r.second)),
          storedBytes: median(g.map((r) => r.stored)), buildBytes: size(game) },
  floor: { firstMs: median(f.map((r) => r.first)), secondCachedMs: median(f.map((r) => r.second)) },
  rounds: { game: g, floor: f },
};
if (before) {
  out.before = { firstMs: median(b.map((r) => r.first)), secondOfflineMs: median(b.map((r) => r.second)) };
  out.rounds.before = b;
}
console.log(JSON.stringify(out, null, 1));
console.log(`second visit (offline): ${out.game.secondOfflineMs.toFixed(0)} ms, floor's cached load ` +
  `${out.floor.secondCachedMs.toFixed(0)} ms (x${(out.game.secondOfflineMs / out.floor.secondCachedMs).toFixed(2)}); ` +
  `first ${out.game.firstMs.toFixed(0)} ms, floor ${out.floor.firstMs.toFixed(0)} ms`);
if (before) {
  console.log(`the build before: second ${out.before.secondOfflineMs.toFixed(0)} ms ` +
    `(x${(out.before.secondOfflineMs / out.floor.secondCachedMs).toFixed(2)}), first ${out.before.firstMs.toFixed(0)} ms`);
}
console.log(`stored: ${(out.game.storedBytes / 1e6).toFixed(2)} MB for a build of ${(out.game.buildBytes / 1e6).toFixed(2)} MB ` +
  `(+${((out.game.storedBytes - out.game.buildBytes) / 1e6).toFixed(2)} MB)`);
