// The game's own browser build as an app on an emulated phone: the
// language picked in the popup is there after a reload, history back closes
// the popup and leaves a scene while the page stays, and with the network
// off after one visit the demo tour plays to the photo, which arrives as a
// PNG download, with no request outside the page's origin.
//
// GAME_WEB_DIR is the built site (build/web).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {browse, open, PHONE, pngSize, serve, until} from './app_support.mjs';

const SITE = path.resolve(process.env.GAME_WEB_DIR || '');
if (!process.env.GAME_WEB_DIR || !fs.existsSync(path.join(SITE, 'lovrelle.wasm'))) {
  throw new Error('GAME_WEB_DIR must name the game\'s built web folder');
}

// A tap at a design point (1024 x 768, origin bottom-left) of the main
// screen, whose layer is drawn at 0.8 of its width about the centre.
const tapDesign = async (page, x, y) => {
  const vx = (512 + (x - 512) * 0.8) / 1024 * PHONE.width;
  const vy = (768 - y) / 768 * PHONE.height;
  await page.touchscreen.tap(vx, vy);
};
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

let server, b;
before(async () => {
  server = await serve(SITE);
  b = await browse('game');
});
after(async () => {
  await b.close();
  await server.off();
});

test('the language picked is kept across a reload; back closes the popup and leaves a scene', async () => {
  const {page, lines} = await open(b, server.origin + '/?verbose', PHONE);
  await started(page);
  await until('the main screen', () => said(lines, '"Lovrelle : MainScreen" not sent') === 1, 30000);
  // The buttons answer from 2 s into the main screen: tap until the popup is
  // up (it tells the host to hide the home-screen popup).
  const hidden = said(lines, 'host: mainScreenFalse');
  await until('the language popup', async () => {
    await tapDesign(page, ...LANGUAGE_BUTTON);
    await new Promise((r) => setTimeout(r, 300));
    return said(lines, 'host: mainScreenFalse') > hidden;
  }, 30000);
  // Back closes it, and the home-screen popup is asked for again.
  const shown = said(lines, 'host: mainScreenTrue');
  await page.evaluate(() => history.back());
  await until('the popup closed by back', () => said(lines, 'host: mainScreenTrue') > shown);
  assert.equal(page.url(), server.origin + '/?verbose');

  await until('French picked', async () => {
    await tapDesign(page, ...LANGUAGE_BUTTON);
    await new Promise((r) => setTimeout(r, 500));
    await tapDesign(page, ...FRENCH);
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
    await tapDesign(page, ...PLAY);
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

test('offline after one visit, the demo tour plays to the photo; nothing leaves the origin', async () => {
  const own = await serve(SITE);
  const ob = await browse('game-offline');
  try {
    const first = await open(ob, own.origin + '/', PHONE);
    await started(first.page);
    await until('the offline copy kept', () => first.page.evaluate(() =>
      navigator.serviceWorker.getRegistration().then((r) => !!(r && r.active))), 60000);
    await first.page.close();
    await own.off();
    const {page, lines} = await open(ob, own.origin + '/?demo', PHONE);
    const run = await until('the demo tour', () => page.evaluate(() => window.lovrelleRun), 600000);
    assert.equal(run.status, 0, lines.join('\n'));
    assert.ok(run.shots.length > 50, run.shots.join(' '));
    const photo = path.join(ob.downloads, 'Camera_Image_Save-001.png');
    const snapshot = path.join(ob.downloads, 'Image_Save.png');
    await until('the photo and the snapshot downloaded', () => fs.existsSync(photo) && fs.existsSync(snapshot));
    // Both are taken as the screen showed them: the phone's shape.
    assert.deepEqual(pngSize(photo), [PHONE.width, PHONE.height]);
    assert.deepEqual(pngSize(snapshot), [PHONE.width, PHONE.height]);
    assert.deepEqual(ob.seen.filter((u) => !u.startsWith(own.origin + '/') && !u.startsWith('blob:' + own.origin)), []);
  } finally {
    await ob.close();
    await own.off().catch(() => {});
  }
});
