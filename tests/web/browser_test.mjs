// The browser build in Debian's chromium, beside the desktop program as the
// oracle: the same script gives the same trace, the demo tour played by
// real touch events shows the desktop's pictures step by step, the sound
// starts with the first touch, the console stays clean, and a damaged pack
// file is met as on the desktop.
//
//   LOVRELLE=build/asan/lovrelle WEB_SITE=build/web node --test tests/web/browser_test.mjs
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { PNG } from 'pngjs';
import { launch, openPage, serve } from './browser.mjs';

const desktop = process.env.LOVRELLE;
const site = process.env.WEB_SITE;
const seed = '7';
// From the launch through the main screen's switches into the level
// screen, the dress-up's first choices, and back out.
const script = `wait 5.5
tapnode Setting_Sound_On.png
wait 1.2
tapnode Setting_Sound_Off.png
wait 1.2
tapnode MainScreen_play.png
wait 2.5
tapnode LS_Choose_Level_Board1.png
wait 3
tapnode Phase4_PannelTop2.png
wait 1.5
down 500 400
move 520 420
up 520 420
wait 1
back
wait 3
`;

let browser, server, work;
before(async () => {
  assert.ok(desktop && site, 'LOVRELLE and WEB_SITE must name the desktop program and the browser build');
  work = mkdtempSync(path.join(tmpdir(), 'lovrelle-web-test-'));
  browser = await launch();
  server = await serve(site);
});
after(async () => {
  if (browser) await browser.close();
  if (server) server.stop();
  // KEEP=1 keeps the pictures and traces for a look.
  if (work && !process.env.KEEP) rmSync(work, { recursive: true, force: true });
});

// --- the desktop's side ------------------------------------------------------

function runDesktop(args, cwd = work) {
  execFileSync(desktop, ['--headless', ...args], {
    cwd, stdio: ['ignore', 'ignore', 'pipe'],
    env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' },
  });
}

function desktopTrace(scriptText) {
  const dir = mkdtempSync(path.join(work, 'desktop-'));
  writeFileSync(path.join(dir, 'script.txt'), scriptText);
  const args = ['--script', 'script.txt', '--trace', 'trace.jsonl', '--seed', seed];
  runDesktop(args, dir);
  return readFileSync(path.join(dir, 'trace.jsonl'), 'utf8');
}

// Lines that name the platform are set aside: the video driver and canvas,
// the host's own words (the desktop's gallery, the page's downloads), and
// the folders of this machine (fonts, content) are reduced to file names.
function comparable(trace, contentDirs = []) {
  return trace.split('\n').filter((line) => line && !/"text":"(Platform|host): /.test(line) &&
    !/"ev":"file","path":"[^"]*gallery\//.test(line))
    .map((line) => {
      let out = line.replace(/using (\/[^"; ]*\/)([^/"; ]+\.tt[fc])/g, 'using $2');
      for (const dir of [...contentDirs, process.env.PACK].filter(Boolean)) out = out.split(dir + '/').join('<content>/');
      return out;
    });
}

// --- the browser's side ------------------------------------------------------

const query = (params) => '?' + new URLSearchParams(params).toString();

async function webRun(params, { onPage } = {}) {
  const { page, console: log } = await openPage(browser, server.url + query(params));
  if (onPage) await onPage(page);
  await page.waitForFunction(() => window.lovrelleRun, { timeout: 300000, polling: 100 });
  const run = await page.evaluate(() => window.lovrelleRun);
  await page.close();
  return { run, log };
}

const errors = (log) => log.filter((l) => l.type === 'error').map((l) => l.text);

// The share of pixels whose colour is off by more than `levels` in a channel.
function differingShare(a, b, levels = 24) {
  const pa = PNG.sync.read(a), pb = PNG.sync.read(b);
  assert.deepEqual([pb.width, pb.height], [pa.width, pa.height], 'pictures of different sizes');
  let over = 0;
  for (let i = 0; i < pa.data.length; i += 4) {
    if (Math.abs(pa.data[i] - pb.data[i]) > levels || Math.abs(pa.data[i + 1] - pb.data[i + 1]) > levels ||
        Math.abs(pa.data[i + 2] - pb.data[i + 2]) > levels) over++;
  }
  return over / (pa.width * pa.height);
}

// --- the tests ---------------------------------------------------------------

test('a scripted run writes the desktop trace, byte for byte but the platform lines', async () => {
  const want = comparable(desktopTrace(script));
  const { run, log } = await webRun({ script, seed });
  assert.equal(run.status, 0);
  assert.ok(want.length > 50, 'the desktop trace is too short to compare');
  assert.deepEqual(comparable(run.trace), want);
  assert.deepEqual(errors(log), []);
});

test('the demo tour played by touch shows every step as the desktop does, with sound and a clean console', async () => {
  // The desktop's pictures of the tour.
  const deskDir = mkdtempSync(path.join(work, 'demo-'));
  runDesktop(['--demo'], deskDir);
  const folder = readdirSync(deskDir).find((n) => n.startsWith('lovrelle-demo-'));
  const deskShots = path.join(deskDir, folder);
  const webShots = path.join(work, 'web-demo');
  mkdirSync(webShots);

  // The page hands over each ask (a touch, a shot, the end) as it makes it.
  const asks = [];
  let wake = null;
  const nextAsk = () => (asks.length ? Promise.resolve(asks.shift())
    : new Promise((r) => { wake = r; }));
  const { page, console: log } = await openPage(browser, server.url + query({ demo: '', driven: '' }), {
    width: 1280, height: 720, touch: true,
    before: async (p) => {
      await p.exposeFunction('lovrelleAsk', (w) => {
        if (wake) {
          const r = wake;
          wake = null;
          r(w);
        } else asks.push(w);
      });
      // The mixed output as the page's speakers get it: its loudest sample
      // since the meter was last read.
      await p.evaluateOnNewDocument(() => {
        window.lovrelleLoudest = 0;
        setInterval(() => {
          const sdl = window.Module && window.Module.SDL2;
          if (!sdl || !sdl.audio || !sdl.audio.scriptProcessorNode) return;
          if (!window.lovrelleMeter) {
            const a = sdl.audioContext.createAnalyser();
            a.fftSize = 2048;
            sdl.audio.scriptProcessorNode.connect(a);
            window.lovrelleMeter = { a, buf: new Float32Array(2048) };
          }
          const m = window.lovrelleMeter;
          m.a.getFloatTimeDomainData(m.buf);
          for (const v of m.buf) window.lovrelleLoudest = Math.max(window.lovrelleLoudest, Math.abs(v));
        }, 50);
      });
    },
  });
  const cdp = await page.createCDPSession();
  const shots = [];
  let touches = 0;
  for (let w = await nextAsk(); w.kind !== 'end'; w = await nextAsk()) {
    if (w.kind === 'shot') {
      const file = path.join(webShots, w.name);
      await page.screenshot({ path: file });
      shots.push(w.name);
      // Sparkles land a little differently (see the note below the tour);
      // a wrong or missing frame differs in most of its pixels.
      const share = differingShare(readFileSync(path.join(deskShots, w.name)), readFileSync(file));
      assert.ok(share <= 0.1, `${w.name}: ${(share * 100).toFixed(1)} % of the pixels differ from ` +
        `the desktop's (${deskShots} beside ${webShots})`);
      await page.evaluate(() => { window.Module.lovrelleWanted = null; });
      continue;
    }
    if (touches === 0) {
      const before = await page.evaluate(() => window.Module.SDL2.audioContext.state);
      assert.notEqual(before, 'running', 'the sound ran before any gesture');
    }
    if (touches === 4) {
      const after = await page.evaluate(() => {
        window.lovrelleLoudest = 0;  // heard from here on
        return window.Module.SDL2.audioContext.state;
      });
      assert.equal(after, 'running', 'the sound did not start with the first touch');
    }
    touches++;
    const type = { down: 'touchStart', move: 'touchMove', up: 'touchEnd' }[w.kind];
    await cdp.send('Input.dispatchTouchEvent',
      { type, touchPoints: w.kind === 'up' ? [] : [{ x: w.x, y: w.y, id: 1 }] });
  }
  const loudAfterTouch = await page.evaluate(() => window.lovrelleLoudest);
  const run = await page.evaluate(() => window.lovrelleRun);
  await page.close();

  assert.equal(run.status, 0, 'the tour did not play to its end');
  assert.ok(touches > 100, `only ${touches} touches were asked for`);
  const deskNames = readdirSync(deskShots).filter((n) => /^\d\d-.*\.png$/.test(n)).sort();
  assert.deepEqual(shots, deskNames, 'the browser took other steps than the desktop');
  // The tour's voices and music, after the first touch.
  assert.ok(loudAfterTouch > 0.01, `the page stayed silent (loudest sample ${loudAfterTouch})`);
  assert.deepEqual(errors(log), []);
});

test('a damaged pack file is met as on the desktop: one line names it and the game plays on', async () => {
  const damaged = 'Boy_Girl.json';
  const pack = readFileSync(path.join(site, 'lovrelle.data'));
  const loader = readFileSync(path.join(site, 'lovrelle.js'), 'utf8');
  const m = new RegExp(`"filename":"/content/${damaged.replace('.', '\\.')}","start":(\\d+),"end":(\\d+)`).exec(loader);
  assert.ok(m, `${damaged} is not in the pack`);
  const [start, end] = [Number(m[1]), Number(m[2])];
  const patched = Buffer.from(pack);
  patched.fill(0x7b, start + Math.floor((end - start) / 2), end);  // its second half: '{{{{...'

  // The page plays the same scenes as the desktop does with the file
  // whole, and one line says which file is wrong and why.
  const scenes = (lines) => lines.filter((l) => /"ev":"(create|run)"/.test(l));
  const whole = comparable(desktopTrace(script));
  const { run, log } = await webRun({ script, seed }, {
    onPage: async (page) => {
      await page.setRequestInterception(true);
      page.on('request', (r) => (r.url().endsWith('/lovrelle.data')
        ? r.respond({ status: 200, contentType: 'application/octet-stream', body: patched }) : r.continue()));
      await page.reload();
    },
  });
  assert.equal(run.status, 0, 'the game did not play on');
  const lines = comparable(run.trace, ['/content']);
  const naming = lines.filter((l) => l.includes(damaged) && /"ev":"log"/.test(l));
  assert.equal(naming.length, 1, `not one line names the damaged file: ${naming.join('\n')}`);
  assert.match(naming[0], /parse error/);
  assert.deepEqual(scenes(lines), scenes(whole));
  assert.deepEqual(errors(log), []);
});
