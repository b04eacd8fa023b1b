// Debian's chromium, headless, driven over the DevTools protocol: a fresh
// profile per run, software WebGL, nothing fetched from outside; and the
// browser build served by web/serve.py on a free loopback port.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const here = path.dirname(new URL(import.meta.url).pathname);
export const root = path.resolve(here, '../..');

// CHROMIUM names the browser; else the one on PATH.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

export async function launch() {
  const profile = mkdtempSync(path.join(tmpdir(), 'lovrelle-chromium-'));
  const args = ['--headless', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--no-default-browser-check', '--autoplay-policy=document-user-activation-required',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args,
    pipe: true, ignoreDefaultArgs: ['--enable-automation'], protocolTimeout: 900000 });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Serves `folder` on a free port; resolves to {url, stop}.
export function serve(folder) {
  return new Promise((resolve, reject) => {
    const p = spawn('/usr/bin/python3', [path.join(root, 'web/serve.py'), folder, '--port', '0'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    p.on('error', reject);
    p.stdout.once('data', (d) => resolve({ url: d.toString().trim(), stop: () => p.kill() }));
  });
}

// A page of the given CSS size and pixel ratio, its console kept.
export async function openPage(browser, url, { width = 1280, height = 720, ratio = 1, touch = false, before } = {}) {
  const page = await browser.newPage();
  if (before) await before(page);
  const console_ = [];
  page.on('console', (m) => console_.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => console_.push({ type: 'error', text: String(e) }));
  await page.setViewport({ width, height, deviceScaleFactor: ratio, hasTouch: touch, isMobile: touch });
  await page.goto(url);
  return { page, console: console_ };
}
