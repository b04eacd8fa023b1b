// What the app tests share: a static server of one built folder on a free
// loopback port (that can be switched off, as a network is), Debian's
// chromium headless with a profile of its own, and the two devices.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

import puppeteer from 'puppeteer-core';

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json', '.json': 'application/json',
  '.data': 'application/octet-stream',
};

// Serves `dir`; every request is kept in `requests` (method and path).
export async function serve(dir) {
  const requests = [];
  const server = http.createServer((req, res) => {
    requests.push(req.method + ' ' + req.url);
    let name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                        'Cache-Control': 'no-cache'});
    fs.createReadStream(file).pipe(res);
  });
  const sockets = new Set();
  server.on('connection', (s) => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = 'http://127.0.0.1:' + server.address().port;
  return {
    origin, requests,
    // The network gone: nothing answers on that port any more.
    off: () => new Promise((resolve) => {
      server.close(resolve);
      for (const s of sockets) s.destroy();
    }),
  };
}

export const PHONE = {width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true,
                      isLandscape: true};
export const TABLET = {width: 1280, height: 800, deviceScaleFactor: 1, isMobile: true, hasTouch: true,
                       isLandscape: true};

export function tempDir(what) { return fs.mkdtempSync(path.join(os.tmpdir(), 'lovrelle-web-' + what + '-')); }

// A browser of its own (profile, downloads), every request of any of its
// pages and workers kept in `seen`; `args`, more of chromium's switches.
export async function browse(what, args = []) {
  const profile = tempDir(what + '-profile');
  const downloads = tempDir(what + '-downloads');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run', '--no-default-browser-check',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--metrics-recording-only', '--no-pings', ...args,
           // chromium refuses its sandbox to root (a CI container)
           ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
  });
  const seen = [];
  const watch = async (target) => {
    if (!['page', 'service_worker'].includes(target.type())) return;
    try {
      const cdp = await target.createCDPSession();
      cdp.on('Network.requestWillBeSent', (e) => seen.push(e.request.url));
      await cdp.send('Network.enable');
      if (target.type() === 'service_worker') await cdp.send('Runtime.runIfWaitingForDebugger').catch(() => {});
    } catch {
      // gone before it could be watched
    }
  };
  browser.on('targetcreated', watch);
  for (const t of browser.targets()) await watch(t);
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads, eventsEnabled: true});
  return {
    browser, seen, downloads, session,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, {recursive: true, force: true});
      fs.rmSync(downloads, {recursive: true, force: true});
    },
  };
}

// A page on `device` with its console lines kept in `lines`.
export async function open(b, url, device = PHONE, before = null) {
  const page = await b.browser.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('pageerror: ' + e.message));
  await page.setViewport(device);
  if (before) await before(page);
  await page.goto(url, {waitUntil: 'load'});
  return {page, lines};
}

// Width and height of a PNG file's picture.
export function pngSize(file) {
  const b = fs.readFileSync(file);
  if (b.toString('latin1', 1, 4) !== 'PNG') return null;
  return [b.readUInt32BE(16), b.readUInt32BE(20)];
}

// Waits until `check()` holds (a condition on what the page did, never a
// time to wait out); fails after `limit` ms with `what`.
export async function until(what, check, limit = 20000) {
  const end = Date.now() + limit;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) throw new Error('gave up waiting: ' + what);
    await new Promise((r) => setTimeout(r, 50));
  }
}
