// The game's own browser build as an app on an emulated phone and tablet:
// the language picked in the popup is there after a reload, history back
// closes the popup and leaves a scene while the page stays; hidden or held
// upright the game is silent (the samples its audio graph plays) and its
// clock stands still; under a notch nothing of it is drawn in the insets;
// and with the network off after one visit the demo tour plays to the photo,
// which arrives as a PNG download, with no request outside the page's origin.
//
// GAME_WEB_DIR is the built site (build/web).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {browse, open, PHONE, pngSize, serve, TABLET, until} from './app_support.mjs';
import {PNG} from 'pngjs';

const SITE = path.resolve(process.env.GAME_WEB_DIR || '');
if (!process.env.GAME_WEB_DIR || !fs.existsSync(path.join(SITE, 'lovrelle.wasm'))) {
  throw new Error('GAME_WEB_DIR must name the game\'s built web folder');
}

// A tap at a design point (1024 x 768, origin bottom-left) of the main
// screen, whose layer is drawn at 0.8 of its width about the centre.
const tapDesign = async (page, device, x, y) => {
  const vx = (512 + (x - 512) * 0.8) / 1024 * device.width;
  const vy = (768 - y) / 768 * device.height;
  await page.touchscreen.tap(vx, vy);
};
const DEVICES = [{name: 'phone', device: PHONE}, {name: 'tablet', device: TABLET}];
const LANGUAGE_BUTTON = [959 + 132, 489];
const FRENCH = [440, 594];
const PLAY = [191, 405];

const started = (page) => until('the game started', () => page.evaluate(() => !!document.getElementById('turn-device')), 60000);
const said = (lines, text) => lines.filter((l) => l.includes(text)).length;
const keptSettings = (page) => page.evaluate(() => new Promise((resolve) => {
  const r = indexedDB.open('lovrelle');
  r.onsuccess = () => {
    const get = r.result.transaction('files').objectStore('files').get('/data/lovrelle/settings.xml');
    get.onsuccess = () => resolve(get.result ? new TextDecoder().decode(get.result.bytes) : '');
  };
}));

// What the page's audio graph plays, heard between the game's output and
// the speakers: samples played, and those louder than silence.
const listen = (p) => p.evaluateOnNewDocument(() => {
  window.heard = {samples: 0, loud: 0};
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function(to, ...rest) {
    if (!(to instanceof AudioDestinationNode)) return connect.call(this, to, ...rest);
    const tap = to.context.createScriptProcessor(1024, 2, 2);
    tap.onaudioprocess = (e) => {
      for (let c = 0; c < 2; ++c) {
        const from = e.inputBuffer.getChannelData(c);
        e.outputBuffer.getChannelData(c).set(from);
        if (from.some((v) => Math.abs(v) > 1e-4)) ++window.heard.loud;
      }
      window.heard.samples += e.inputBuffer.length;
    };
    connect.call(this, tap);
    connect.call(tap, to);
    return to;
  };
});
const heard = (page) => page.evaluate(() => ({...window.heard}));
const gameSeconds = (page) => page.evaluate(() => Module._lovrelle_game_seconds());
// Frames the page drew from here on.
const countFrames = (page) => page.evaluate(() => {
  window.framesDrawn = 0;
  const count = () => { ++window.framesDrawn; requestAnimationFrame(count); };
  requestAnimationFrame(count);
});

let server, b;
before(async () => {
  server = await serve(SITE);
  // The game's music plays from the start, as on a phone's app.
  b = await browse('game', ['--autoplay-policy=no-user-gesture-required']);
});
after(async () => {
  await b.close();
  await server.off();
});

for (const {name, device} of DEVICES) {
test(`${name}: the language picked is kept across a reload; back closes the popup and leaves a scene`, async () => {
  const {page, lines} = await open(b, server.origin + '/?verbose', device);
  await started(page);
  await until('the main screen', () => said(lines, '"Lovrelle : MainScreen" not sent') === 1, 30000);
  // The buttons answer from 2 s into the main screen: tap until the popup is
  // up (it tells the host to hide the home-screen popup).
  const hidden = said(lines, 'host: mainScreenFalse');
  await until('the language popup', async () => {
    await tapDesign(page, device, ...LANGUAGE_BUTTON);
    await new Promise((r) => setTimeout(r, 300));
    return said(lines, 'host: mainScreenFalse') > hidden;
  }, 30000);
  // Back closes it, and the home-screen popup is asked for again.
  const shown = said(lines, 'host: mainScreenTrue');
  await page.evaluate(() => history.back());
  await until('the popup closed by back', () => said(lines, 'host: mainScreenTrue') > shown);
  assert.equal(page.url(), server.origin + '/?verbose');

  await until('French picked', async () => {
    await tapDesign(page, device, ...LANGUAGE_BUTTON);
    await new Promise((r) => setTimeout(r, 500));
    await tapDesign(page, device, ...FRENCH);
    await new Promise((r) => setTimeout(r, 300));
    return lines.some((l) => l.includes('call_multilang(19)'));
  }, 30000);
  await until('the choice kept', async () => /MyMultiLanguageID" type="int">19</.test(await keptSettings(page)));

  lines.length = 0;
  await page.reload({waitUntil: 'load'});
  await started(page);
  await until('the kept language told to the host', () => said(lines, 'call_multilang(19)') === 1, 30000);
  assert.equal(said(lines, 'call_multilang(13)'), 0, lines.join('\n'));

  // Back in a scene leaves it for the one before; the page stays.
  await until('the level screen', async () => {
    await tapDesign(page, device, ...PLAY);
    await new Promise((r) => setTimeout(r, 300));
    return said(lines, '"Lovrelle : LevelScreen" not sent') === 1;
  }, 30000);
  const mains = said(lines, '"Lovrelle : MainScreen" not sent');
  await new Promise((r) => setTimeout(r, 2500));  // its back key answers from 2 s on
  await page.evaluate(() => history.back());
  await until('back at the main screen', () => said(lines, '"Lovrelle : MainScreen" not sent') > mains, 30000);
  assert.equal(page.url(), server.origin + '/?verbose');
  await page.close();
});

test(`${name}: hidden or held upright the game is silent and waits; shown sideways it plays on`, async () => {
  const {page, lines} = await open(b, server.origin + '/?verbose', device, listen);
  await started(page);
  await until('the main screen', () => said(lines, '"Lovrelle : MainScreen" not sent') === 1, 30000);
  const rate = await page.evaluate(() => Module.SDL2.audioContext.sampleRate);
  // Over a second of sound: whether any of it was louder than silence, and
  // whether the game's clock moved.
  const aSecond = async () => {
    const [from, t] = [await heard(page), await gameSeconds(page)];
    await until('a second of sound played', async () => (await heard(page)).samples >= from.samples + rate);
    return {loud: (await heard(page)).loud > from.loud, moved: (await gameSeconds(page)) > t};
  };
  const playing = {loud: true, moved: true};
  const waiting = {loud: false, moved: false};
  await until('the music heard', async () => (await heard(page)).loud > 0, 30000);
  assert.deepEqual(await aSecond(), playing);

  const other = await b.browser.newPage();
  await other.bringToFront();
  await until('the game told it is hidden', () => lines.includes('app: page hidden: the game pauses'));
  await aSecond();  // what was mixed before it went quiet plays out
  assert.deepEqual(await aSecond(), waiting);
  await page.bringToFront();
  await until('the game told it is shown', () => said(lines, 'app: page shown sideways: the game resumes') === 1);
  assert.deepEqual(await aSecond(), playing);

  // Held upright: the page is seen and draws, the game waits silent.
  await page.setViewport({...device, width: device.height, height: device.width, isLandscape: false});
  await until('the game told it is upright', () => lines.includes('app: held upright: the game waits'));
  await aSecond();
  await countFrames(page);
  assert.deepEqual(await aSecond(), waiting);
  assert.ok(await page.evaluate(() => window.framesDrawn) >= 3);  // seen, not put away
  await page.setViewport(device);
  await until('the game told it is sideways', () => said(lines, 'app: page shown sideways: the game resumes') === 2);
  assert.deepEqual(await aSecond(), playing);
  await other.close();
  await page.close();
});

test(`${name}: under a notch nothing of the game is drawn in the insets, and it fills the rest`, async () => {
  const {page, lines} = await open(b, server.origin + '/?verbose', device);
  await started(page);
  const insets = {top: 0, left: 48, bottom: 24, right: 32};
  await (await page.createCDPSession()).send('Emulation.setSafeAreaInsetsOverride', {insets});
  const want = {x: insets.left, y: insets.top, width: device.width - insets.left - insets.right,
                height: device.height - insets.top - insets.bottom};
  await until('the canvas inside the insets', () => page.evaluate((want) => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return r.x === want.x && r.y === want.y && r.width === want.width && r.height === want.height;
  }, want));
  await until('the main screen', () => said(lines, '"Lovrelle : MainScreen" not sent') === 1, 30000);
  const shown = (await gameSeconds(page)) + 5;  // its buttons are in by then
  await until('the main screen drawn', async () => (await gameSeconds(page)) > shown, 30000);
  const shot = PNG.sync.read(await page.screenshot());
  const scale = shot.width / device.width;
  // A column (in CSS pixels) is dark where every pixel of it is black.
  const dark = (x) => {
    const px = Math.floor(x * scale);
    for (let y = 0; y < shot.height; ++y) {
      const i = (y * shot.width + px) * 4;
      if (shot.data[i] + shot.data[i + 1] + shot.data[i + 2] > 24) return false;
    }
    return true;
  };
  const inInsets = [2, insets.left - 2, device.width - insets.right + 2, device.width - 2];
  assert.deepEqual(inInsets.map(dark), [true, true, true, true]);
  // The picture reaches the insets' edges: no band of its own inside.
  const inside = [insets.left + 2, device.width / 2, device.width - insets.right - 3];
  assert.deepEqual(inside.map(dark), [false, false, false]);
  fs.writeFileSync(path.join(process.env.SHOTS_DIR || b.downloads, `game-${name}-notch.png`), PNG.sync.write(shot));
  await page.close();
});

test(`${name}: offline after one visit, the demo tour plays to the photo; nothing leaves the origin`, async () => {
  const own = await serve(SITE);
  const ob = await browse('game-offline-' + name);
  try {
    const first = await open(ob, own.origin + '/', device);
    await started(first.page);
    await until('the offline copy kept', () => first.page.evaluate(() =>
      navigator.serviceWorker.getRegistration().then((r) => !!(r && r.active))), 60000);
    await first.page.close();
    await own.off();
    const {page, lines} = await open(ob, own.origin + '/?demo', device);
    // Played as fast as the machine goes: minutes on a busy one.
    const run = await until('the demo tour', () => page.evaluate(() => window.lovrelleRun), 1500000);
    assert.equal(run.status, 0, lines.join('\n'));
    assert.ok(run.shots.length > 50, run.shots.join(' '));
    const photo = path.join(ob.downloads, 'Camera_Image_Save-001.png');
    const snapshot = path.join(ob.downloads, 'Image_Save.png');
    await until('the photo and the snapshot downloaded', () => fs.existsSync(photo) && fs.existsSync(snapshot));
    // Both are taken as the screen showed them: the phone's shape.
    assert.deepEqual(pngSize(photo), [device.width, device.height]);
    assert.deepEqual(pngSize(snapshot), [device.width, device.height]);
    assert.deepEqual(ob.seen.filter((u) => !u.startsWith(own.origin + '/') && !u.startsWith('blob:' + own.origin)), []);
  } finally {
    await ob.close();
    await own.off().catch(() => {});
  }
});
}
