// The browser build beside the floor page (bench/web/floor.cpp) in Debian's
// chromium headless: first-load bytes (plain and gzip), time to the first
// drawn frame (the splash's picture), CPU per frame on the idle main
// screen and over the demo. Run bench/web/measure.sh.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { launch, serve } from '../../tests/web/browser.mjs';

const [game, floor, rounds = '5'] = process.argv.slice(2);
const bytes = (dir, files) => {
  let plain = 0, gz = 0;
  const each = {};
  for (const f of files) {
    const b = readFileSync(path.join(dir, f));
    const g = gzipSync(b, { level: 9 }).length;
    plain += b.length;
    gz += g;
    each[f] = { plain: b.length, gzip: g };
  }
  return { plain, gzip: gz, each };
};
const mb = (n) => (n / 1e6).toFixed(2) + ' MB';
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

const browser = await launch();
const gameServer = await serve(game), floorServer = await serve(floor);

async function firstFrame(url, mark) {
  const ctx = await browser.createBrowserContext();  // nothing cached
  const page = await ctx.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  await page.goto(url);
  await page.waitForFunction((m) => performance.getEntriesByName(m).length > 0, { timeout: 60000, polling: 20 }, mark);
  const t = await page.evaluate((m) => performance.getEntriesByName(m)[0].startTime, mark);
  await ctx.close();
  return t;
}

// CPU time of the page's main thread per animation frame over `seconds`.
async function cpuPerFrame(url, settle, seconds) {
  const ctx = await browser.createBrowserContext();
  const page = await ctx.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  await page.goto(url);
  await new Promise((r) => setTimeout(r, settle * 1000));
  await page.evaluate(() => { window.benchFrames = 0; const f = () => { window.benchFrames++; requestAnimationFrame(f); }; requestAnimationFrame(f); });
  const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const t0 = await task();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const t1 = await task();
  const frames = await page.evaluate(() => window.benchFrames);
  await ctx.close();
  return { msPerFrame: ((t1 - t0) * 1000) / frames, frames };
}

// The demo, scripted: CPU per game frame (1/60 s of play, one fixed step).
async function demoCpu() {
  const ctx = await browser.createBrowserContext();
  const page = await ctx.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const t0 = await task();
  const wall0 = Date.now();
  await page.goto(gameServer.url + '?demo');
  await page.waitForFunction(() => window.lovrelleRun, { timeout: 900000, polling: 500 });
  const t1 = await task();
  const trace = await page.evaluate(() => window.lovrelleRun.trace);
  const lines = trace.trim().split('\n');
  const gameSeconds = JSON.parse(lines[lines.length - 1]).t;
  await ctx.close();
  return { msPerGameFrame: ((t1 - t0) * 1000) / (gameSeconds * 60), gameSeconds, wallSeconds: (Date.now() - wall0) / 1000 };
}

const out = {};
out.bytes = {
  game: bytes(game, ['index.html', 'lovrelle-page.js', 'lovrelle.js', 'lovrelle.wasm', 'lovrelle.data']),
  floor: bytes(floor, ['index.html', 'floor.js', 'floor.wasm', 'floor.data']),
};
const g = [], f = [];
for (let i = 0; i < Number(rounds); i++) {  // alternating, each in a fresh context
  g.push(await firstFrame(gameServer.url, 'lovrelle-first-frame'));
  f.push(await firstFrame(floorServer.url, 'floor-first-frame'));
}
out.firstFrameMs = { game: g, floor: f, gameMedian: median(g), floorMedian: median(f) };
out.idleCpu = { game: await cpuPerFrame(gameServer.url, 9, 10), floor: await cpuPerFrame(floorServer.url, 2, 10) };
console.log(JSON.stringify(out.firstFrameMs), JSON.stringify(out.idleCpu));
out.demo = await demoCpu();
await browser.close();
gameServer.stop();
floorServer.stop();

console.log(JSON.stringify(out, null, 1));
const b = out.bytes.game;
console.log(`first load: ${mb(b.plain)} plain, ${mb(b.gzip)} gzip (wasm ${mb(b.each['lovrelle.wasm'].gzip)} gzip); floor ${mb(out.bytes.floor.gzip)} gzip`);
console.log(`first frame: ${out.firstFrameMs.gameMedian.toFixed(0)} ms, floor ${out.firstFrameMs.floorMedian.toFixed(0)} ms (x${(out.firstFrameMs.gameMedian / out.firstFrameMs.floorMedian).toFixed(2)})`);
console.log(`idle main screen: ${out.idleCpu.game.msPerFrame.toFixed(2)} ms CPU a frame, floor ${out.idleCpu.floor.msPerFrame.toFixed(2)} ms`);
console.log(`demo: ${out.demo.msPerGameFrame.toFixed(2)} ms CPU a game frame over ${out.demo.gameSeconds.toFixed(0)} s of play (${out.demo.wallSeconds.toFixed(0)} s)`);
