// The page as an app, in Debian's chromium emulating a phone and a tablet:
// the store kept across reloads, whole or not at all, when full and when
// missing; the pictures as downloads and to the share sheet; the page
// hidden, held upright, and the back gesture before and after the first
// touch; full screen and the landscape lock on the first touch; the notch's
// safe areas; offline on a second visit; installable; nothing sent outside
// the page's origin.
//
// WEB_DIR is the built folder to serve (the stand-in page of
// tests/web/stand_in, or the game's own build that exports the same entries).
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import {execFileSync} from 'node:child_process';
import {after, before, describe, test} from 'node:test';

import {browse, open, PHONE, pngSize, serve, TABLET, tempDir, until} from './app_support.mjs';

const WEB_DIR = path.resolve(process.env.WEB_DIR || '');
if (!process.env.WEB_DIR || !fs.existsSync(path.join(WEB_DIR, 'index.html'))) {
  throw new Error('WEB_DIR must name a built web folder (got "' + (process.env.WEB_DIR || '') + '")');
}

// The app's installer (web/app/install_app.py) and the pack it draws icons from.
const INSTALLER = process.env.APP_INSTALLER;
const CONTENT_DIR = process.env.CONTENT_DIR;
// A copy of the build that a test may change.
const tempSite = () => {
  const dir = tempDir('site');
  fs.cpSync(WEB_DIR, dir, {recursive: true});
  return dir;
};

// --- in the page ---------------------------------------------------------------

const started = (page) => until('the game started', () => page.evaluate(() => !!document.getElementById('turn-device')));
const state = (page) => page.evaluate(() => JSON.parse(UTF8ToString(Module._stand_in_state())));
// A file written whole under the writable folder, as the game writes one.
const write = (page, name, text) => page.evaluate((name, text) => {
  const bytes = new TextEncoder().encode(text);
  const p = Module._malloc(bytes.length);
  HEAPU8.set(bytes, p);
  const ok = Module.ccall('stand_in_write', 'number', ['string', 'number', 'number'], [name, p, bytes.length]);
  Module._free(p);
  return ok === 1;
}, name, text);
// A PNG of w x h written under the writable folder.
const writePicture = (page, name, w, h) => page.evaluate(async (name, w, h) => {
  const c = new OffscreenCanvas(w, h);
  const g = c.getContext('2d');
  g.fillStyle = '#c36';
  g.fillRect(0, 0, w, h);
  const bytes = new Uint8Array(await (await c.convertToBlob({type: 'image/png'})).arrayBuffer());
  const p = Module._malloc(bytes.length);
  HEAPU8.set(bytes, p);
  const ok = Module.ccall('stand_in_write', 'number', ['string', 'number', 'number'], [name, p, bytes.length]);
  Module._free(p);
  return ok === 1;
}, name, w, h);
// A tap of one finger through the DevTools protocol: a real touch.
const touchAt = async (cdp, x, y) => {
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y}]});
  await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
};
const hostCall = (page, method, arg) =>
  page.evaluate((m, a) => Module.ccall('stand_in_call', null, ['string', 'string'], [m, a]), method, arg);
const readFile = (page, name) => page.evaluate((name) => {
  try {
    return new TextDecoder().decode(FS.readFile('/data/lovrelle/' + name));
  } catch {
    return null;
  }
}, name);
// Every write asked of the store so far has been kept or refused.
const storeSettled = (page) => page.evaluate(() => new Promise((resolve) => {
  const r = indexedDB.open('lovrelle');
  r.onsuccess = () => {
    const tx = r.result.transaction('files');
    tx.oncomplete = () => { r.result.close(); resolve(true); };
    tx.objectStore('files').count();
  };
}));
const workerActive = (page) => until('the service worker active', () =>
  page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => !!(r && r.active))));
const reload = async (page) => {
  await page.reload({waitUntil: 'load'});
  await started(page);
};

let server;
before(async () => { server = await serve(WEB_DIR); });
after(async () => { await server.off(); });

const DEVICES = [{name: 'phone', device: PHONE}, {name: 'tablet', device: TABLET}];

for (const {name, device} of DEVICES) describe(`the ${name} (${device.width} x ${device.height} at ${device.deviceScaleFactor}, touch)`, () => {
  let b;
  before(async () => { b = await browse(name); });
  after(async () => { await b.close(); });
  const shot = (what) => path.join(process.env.SHOTS_DIR || b.downloads, name + '-' + what + '.png');

  test('a reload keeps the browser language and every stored file', async () => {
    const {page} = await open(b, server.origin + '/', device, (p) =>
      p.setExtraHTTPHeaders({'Accept-Language': 'de-DE,de;q=0.9'}).then(() =>
        p.evaluateOnNewDocument(() => Object.defineProperty(navigator, 'languages', {get: () => ['de-DE', 'en']}))));
    await started(page);
    assert.equal((await state(page)).language, 'de');
    assert.ok(await write(page, 'settings.xml', '<settings><entry key="MyMultiLanguageID" type="int">19</entry></settings>'));
    assert.ok(await write(page, 'settings.xml', '<settings><entry key="MyMultiLanguageID" type="int">54</entry></settings>'));
    assert.ok(await writePicture(page, 'Camera_Image_Save.png', 64, 48));
    await storeSettled(page);
    await reload(page);
    assert.equal(await readFile(page, 'settings.xml'),
                 '<settings><entry key="MyMultiLanguageID" type="int">54</entry></settings>');
    assert.ok(await readFile(page, 'Camera_Image_Save.png'));
    assert.equal((await state(page)).language, 'de');
    await page.close();
  });

  test('every photo is a PNG download of its own, the snapshot goes to the share sheet', async () => {
    const shared = [];
    const {page, lines} = await open(b, server.origin + '/', device, async (p) => {
      await p.exposeFunction('recordShare', (f) => shared.push(f));
      await p.evaluateOnNewDocument(() => {
        navigator.canShare = (data) => !!(data && data.files && data.files.every((f) => f.type === 'image/png'));
        navigator.share = async (data) => {
          const f = data.files[0];
          window.recordShare({name: f.name, type: f.type, size: f.size});
        };
      });
    });
    await started(page);
    assert.ok(await writePicture(page, 'Camera_Image_Save.png', 1024, 768));
    await hostCall(page, 'SaveImageToGallery', 'Camera_Image_Save.png');
    assert.ok(await writePicture(page, 'Camera_Image_Save.png', 1024, 768));
    await hostCall(page, 'SaveImageToGallery', 'Camera_Image_Save.png');
    const names = ['Camera_Image_Save-001.png', 'Camera_Image_Save-002.png'];
    await until('two photo downloads', () => names.every((n) => fs.existsSync(path.join(b.downloads, n))));
    for (const n of names) assert.deepEqual(pngSize(path.join(b.downloads, n)), [1024, 768]);

    assert.ok(await writePicture(page, 'Image_Save.png', 1024, 768));
    const size = await page.evaluate(() => FS.stat('/data/lovrelle/Image_Save.png').size);
    await hostCall(page, 'SaveImageAndroidJNI', 'Image_Save.png');
    await until('the share sheet', () => shared.length === 1);
    assert.deepEqual(shared, [{name: 'Image_Save.png', type: 'image/png', size}]);
    assert.ok(lines.includes('app: shared Image_Save.png'), lines.join('\n'));
    await page.close();
  });

  test('where the browser shares no files, the snapshot is downloaded', async () => {
    const {page} = await open(b, server.origin + '/', device, (p) => p.evaluateOnNewDocument(() => {
      navigator.canShare = () => false;
    }));
    await started(page);
    assert.ok(await writePicture(page, 'Image_Save.png', 1024, 768));
    await hostCall(page, 'SaveImageAndroidJNI', 'Image_Save.png');
    const file = path.join(b.downloads, 'Image_Save.png');
    await until('the snapshot download', () => fs.existsSync(file));
    assert.deepEqual(pngSize(file), [1024, 768]);
    await page.close();
  });

  test('hidden pauses the game, shown resumes it', async () => {
    const {page, lines} = await open(b, server.origin + '/', device);
    await started(page);
    assert.deepEqual(await state(page), {...(await state(page)), background: 0, foreground: 0});
    const other = await b.browser.newPage();
    await other.bringToFront();
    await until('the page hidden', () => page.evaluate(() => document.hidden));
    await until('the game paused', async () => (await state(page)).background === 1);
    await page.bringToFront();
    await until('the game resumed', async () => (await state(page)).foreground === 1);
    assert.equal((await state(page)).background, 1);
    assert.ok(lines.includes('app: page hidden: the game pauses'), lines.join('\n'));
    await other.close();
    await page.close();
  });

  test('back is the back key before and after the first touch; the page stays', async () => {
    const {page} = await open(b, server.origin + '/', device);
    await started(page);
    const url = page.url();
    const entries = await page.evaluate(() => history.length);
    const cdp = await page.createCDPSession();
    const back = async (i, how) => {
      // The page's history.back() and the browser's own step back.
      if (how === 'page') await page.evaluate(() => history.back());
      else await page.goBack();
      await until('back number ' + i + ' (' + how + ')', async () => (await state(page)).back === i);
      assert.equal(page.url(), url);
    };
    const guard = () => page.evaluate(() => history.state);
    await back(1, 'page');
    await back(2, 'browser');
    assert.deepEqual(await guard(), {lovrelle: 'game', gesture: false});
    // The first touch puts the page's entry back with a gesture: the one
    // Chrome's back button does not skip.
    await touchAt(cdp, 100, 100);
    await until('the entry pushed with the touch', async () => (await guard())?.gesture === true);
    await back(3, 'browser');
    await back(4, 'page');
    await touchAt(cdp, 100, 100);
    await until('the entry pushed again after a back', async () => (await guard())?.gesture === true);
    await back(5, 'browser');
    assert.ok((await page.evaluate(() => history.length)) <= entries + 1);
    assert.ok(await page.evaluate(() => !!window.Module && document.getElementById('turn-device') !== null));
    await page.close();
  });

  test('the first touch makes the page full screen and asks for the landscape lock; a refusal is one line', async () => {
    // The lock is the browser's own, only watched: headless chromium refuses it.
    const watchLock = (p) => p.evaluateOnNewDocument(() => {
      window.locks = [];
      const lock = ScreenOrientation.prototype.lock;
      ScreenOrientation.prototype.lock = function(how) {
        window.locks.push(how);
        return lock.call(this, how);
      };
    });
    const screenState = (page) => page.evaluate(() => ({full: !!document.fullscreenElement, locks: window.locks}));
    // A mouse click, or a scripted run's touch, leaves the screen as it is.
    for (const [what, url, input] of [['a click', '/', 'mouse'], ['a scripted run', '/?script', 'touch']]) {
      const {page, lines} = await open(b, server.origin + url, device, watchLock);
      await started(page);
      if (input === 'mouse') await page.mouse.click(100, 100);
      else await touchAt(await page.createCDPSession(), 100, 100);
      // Two frames on: a page that went full screen has said so by then.
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      assert.deepEqual(await screenState(page), {full: false, locks: []}, what);
      assert.ok(!lines.some((l) => l.includes('full screen')), what + ': ' + lines.join('\n'));
      await page.close();
    }
    const {page, lines} = await open(b, server.origin + '/', device, watchLock);
    await started(page);
    await touchAt(await page.createCDPSession(), 100, 100);
    await until('full screen', async () => (await screenState(page)).full);
    const saidOf = () => lines.filter((l) => l.includes('full screen'));
    await until('the lock answered', () => saidOf().length > 0);
    assert.deepEqual((await screenState(page)).locks, ['landscape']);
    // Two frames on, still one line.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const said = saidOf();
    assert.equal(said.length, 1, lines.join('\n'));
    assert.match(said[0], /^app: full screen(, sideways| or the sideways lock not allowed here \(\w+\))$/);
    // Whatever the lock's answer, the game plays on.
    await page.evaluate(() => history.back());
    await until('the back key after the lock', async () => (await state(page)).back === 1);
    await page.close();
  });

  test('under a notch the canvas keeps out of the safe areas', async () => {
    const {page} = await open(b, server.origin + '/', device);
    await started(page);
    const insets = {top: 0, left: 44, bottom: 21, right: 30};
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets});
    const canvas = () => page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return {x: r.x, y: r.y, width: r.width, height: r.height};
    });
    await until('the canvas inside the insets', async () => (await canvas()).x === insets.left);
    assert.deepEqual(await canvas(), {x: insets.left, y: insets.top, width: device.width - insets.left - insets.right,
                                      height: device.height - insets.top - insets.bottom});
    await cdp.send('Emulation.setSafeAreaInsetsOverride', {insets: {}});
    await until('the canvas on the whole screen again', async () =>
      JSON.stringify(await canvas()) === JSON.stringify({x: 0, y: 0, width: device.width, height: device.height}));
    await page.close();
  });

  test('held upright the turn picture shows and the game waits; sideways it resumes', async () => {
    const {page} = await open(b, server.origin + '/', device);
    await started(page);
    const turnShown = () => page.evaluate(() => {
      const t = document.getElementById('turn-device');
      return !t.hidden && getComputedStyle(t).display !== 'none' && t.getBoundingClientRect().width > 0;
    });
    assert.equal(await turnShown(), false);
    await page.setViewport({...device, width: device.height, height: device.width, isLandscape: false});
    await until('the turn picture', turnShown);
    await until('the game waiting', async () => (await state(page)).background === 1);
    await page.screenshot({path: shot('portrait')});
    await page.setViewport(device);
    await until('the turn picture gone', async () => !(await turnShown()));
    await until('the game resumed', async () => (await state(page)).foreground === 1);
    await page.close();
  });

  test('nothing of the page moves under a finger', async () => {
    const {page} = await open(b, server.origin + '/', device);
    await started(page);
    const cdp = await page.createCDPSession();
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});
    // A drag down (pull-to-refresh, scroll), a pinch, a double tap, a long press.
    await touch('touchStart', [{x: 400, y: 50}]);
    for (let y = 60; y < 380; y += 40) await touch('touchMove', [{x: 400, y}]);
    await touch('touchEnd', []);
    await touch('touchStart', [{x: 400, y: 200}, {x: 500, y: 200}]);
    for (let d = 0; d < 200; d += 40) await touch('touchMove', [{x: 400 - d, y: 200}, {x: 500 + d, y: 200}]);
    await touch('touchEnd', []);
    for (let i = 0; i < 2; ++i) {
      await touch('touchStart', [{x: 300, y: 300}]);
      await touch('touchEnd', []);
    }
    const menus = await page.evaluate(() => {
      const e = new MouseEvent('contextmenu', {bubbles: true, cancelable: true});
      return document.getElementById('canvas').dispatchEvent(e);  // false: refused
    });
    const view = await page.evaluate(() => ({
      scale: visualViewport.scale, x: scrollX, y: scrollY, selected: String(getSelection()),
      touchAction: getComputedStyle(document.body).touchAction,
      overscroll: getComputedStyle(document.documentElement).overscrollBehaviorY,
      viewport: document.querySelector('meta[name=viewport]').content,
    }));
    assert.equal(menus, false);
    assert.deepEqual({scale: view.scale, x: view.x, y: view.y, selected: view.selected},
                     {scale: 1, x: 0, y: 0, selected: ''});
    assert.equal(view.touchAction, 'none');
    assert.equal(view.overscroll, 'none');
    assert.match(view.viewport, /width=device-width/);
    assert.match(view.viewport, /viewport-fit=cover/);
    await page.screenshot({path: shot('landscape')});
    await page.close();
  });
});

describe('the store when the browser refuses it', () => {
  test('full: one line, the game plays on, the last kept copy stays whole', async () => {
    const b = await browse('quota');
    try {
      // Set before the store opens: the browser takes a store's quota when it opens.
      const {page, lines} = await open(b, server.origin + '/', PHONE, async (p) =>
        (await p.createCDPSession()).send('Storage.overrideQuotaForOrigin',
                                          {origin: server.origin, quotaSize: 1 << 20}));
      await started(page);
      const old = '<settings>' + 'a'.repeat(1000) + '</settings>';
      assert.ok(await write(page, 'settings.xml', old));
      await storeSettled(page);
      // Past the quota even as the browser compresses what it stores.
      const big = '<settings>' + crypto.randomBytes(3 << 20).toString('base64') + '</settings>';
      assert.ok(await write(page, 'settings.xml', big));
      assert.ok(await write(page, 'settings.xml', big + ' '));
      await until('the refusal said', () => lines.some((l) => l.startsWith('app: storage: settings.xml not kept')));
      await storeSettled(page);
      assert.equal(lines.filter((l) => l.includes('not kept')).length, 1, lines.join('\n'));
      // The game plays on with what it wrote.
      await hostCall(page, 'showMore', '');
      assert.equal((await readFile(page, 'settings.xml')).length, big.length + 1);
      await reload(page);
      assert.equal(await readFile(page, 'settings.xml'), old);
    } finally {
      await b.close();
    }
  });

  test('missing: the game starts clean in memory with one line', async () => {
    const b = await browse('nostore');
    try {
      const {page, lines} = await open(b, server.origin + '/', TABLET, (p) => p.evaluateOnNewDocument(() => {
        Object.defineProperty(window, 'indexedDB', {get() { throw new DOMException('private', 'SecurityError'); }});
      }));
      await started(page);
      const said = lines.filter((l) => l.startsWith('app: storage:'));
      assert.deepEqual(said, ['app: storage: this browser keeps nothing (SecurityError); ' +
                              'the game starts clean and keeps this visit in memory only']);
      assert.ok(await write(page, 'settings.xml', '<settings/>'));
      assert.equal(await readFile(page, 'settings.xml'), '<settings/>');
      assert.equal((await state(page)).language, 'en');
      await page.screenshot({path: path.join(process.env.SHOTS_DIR || b.downloads, 'tablet.png')});
    } finally {
      await b.close();
    }
  });
});

describe('offline and installable', () => {
  test('the manifest parses and the page is installable', async () => {
    const b = await browse('install');
    try {
      const {page} = await open(b, server.origin + '/');
      await started(page);
      await workerActive(page);
      const cdp = await page.createCDPSession();
      const manifest = await cdp.send('Page.getAppManifest');
      assert.deepEqual(manifest.errors, []);
      const parsed = JSON.parse(manifest.data);
      assert.equal(parsed.display, 'fullscreen');
      assert.equal(parsed.orientation, 'landscape');
      for (const icon of parsed.icons) {
        const size = Number(icon.sizes.split('x')[0]);
        assert.deepEqual(pngSize(path.join(WEB_DIR, icon.src)), [size, size]);
      }
      const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
    } finally {
      await b.close();
    }
  });

  for (const {name, device} of DEVICES) test(`${name}: with the network off after one visit, a reload plays; nothing left the origin`, async () => {
    const own = await serve(WEB_DIR);
    const b = await browse('offline-' + name);
    try {
      const {page, lines} = await open(b, own.origin + '/', device);
      await started(page);
      await workerActive(page);
      await until('the page under its worker', () => page.evaluate(() => !!navigator.serviceWorker.controller));
      await own.off();
      await reload(page);
      assert.equal((await state(page)).language, 'en');
      assert.ok(!lines.some((l) => l.startsWith('pageerror')), lines.join('\n'));
      const cached = await page.evaluate(async () => {
        const names = (await caches.keys()).filter((n) => n.startsWith('lovrelle-'));
        return {names, files: (await (await caches.open(names[0])).keys()).length};
      });
      const files = fs.readdirSync(WEB_DIR).filter((n) => n !== 'sw.js').length;
      assert.deepEqual(cached, {names: [cached.names[0]], files});
      const outside = b.seen.filter((u) => !u.startsWith(own.origin + '/'));
      assert.deepEqual(outside, []);
    } finally {
      await b.close();
    }
  });

  test('a new build replaces the old one whole, and a half-updated server changes nothing', async () => {
    const site = tempSite();
    const own = await serve(site);
    const b = await browse('update');
    const build = (marker) => {
      fs.appendFileSync(path.join(site, 'index.html'), '<!-- ' + marker + ' -->\n');
      execFileSync('/usr/bin/python3', [INSTALLER, site, CONTENT_DIR]);
    };
    const shown = async () => {
      const {page} = await open(b, own.origin + '/');
      await started(page);
      const seen = {
        page: (await page.content()).match(/<!-- (build \w) -->/g) || [],
        caches: await page.evaluate(async () => (await caches.keys()).filter((n) => n.startsWith('lovrelle-'))),
      };
      return {page, seen};
    };
    try {
      let {page, seen} = await shown();
      await workerActive(page);
      const first = await page.evaluate(async () => (await caches.keys()).filter((n) => n.startsWith('lovrelle-')));
      assert.equal(first.length, 1);
      // The server holds half a new build: its worker refuses to keep it.
      const script = fs.readFileSync(path.join(site, 'lovrelle.js'));
      build('build B');
      fs.appendFileSync(path.join(site, 'lovrelle.js'), '\n// half way\n');
      await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
      await until('the half build refused', () => page.evaluate(() =>
        navigator.serviceWorker.getRegistration().then((r) => !r.installing && !r.waiting)));
      await page.close();
      ({page, seen} = await shown());
      assert.deepEqual(seen, {page: [], caches: first});
      // The whole new build: once no page of the old one is open, it is all there is.
      fs.writeFileSync(path.join(site, 'lovrelle.js'), script);
      execFileSync('/usr/bin/python3', [INSTALLER, site, CONTENT_DIR]);
      await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
      await until('the new build waiting', () => page.evaluate(() =>
        navigator.serviceWorker.getRegistration().then((r) => !!r.waiting)));
      await page.close();
      ({page, seen} = await shown());
      await until('the new build active', () => page.evaluate(async () =>
        (await caches.keys()).filter((n) => n.startsWith('lovrelle-')).length === 1));
      await own.off();
      await reload(page);
      seen = {
        page: (await page.content()).match(/<!-- (build \w) -->/g) || [],
        caches: await page.evaluate(async () => (await caches.keys()).filter((n) => n.startsWith('lovrelle-'))),
      };
      assert.equal(seen.caches.length, 1);
      assert.notDeepEqual(seen.caches, first);
      assert.deepEqual(seen.page, ['<!-- build B -->']);
    } finally {
      await b.close();
      await own.off().catch(() => {});
      fs.rmSync(site, {recursive: true, force: true});
    }
  });
});
