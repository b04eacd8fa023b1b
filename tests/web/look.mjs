// A look at the page: node look.mjs URL OUT.png [WxH] [seconds]
import { launch, openPage } from './browser.mjs';
const [url, out, size = '1280x720', secs = '8'] = process.argv.slice(2);
const [width, height] = size.split('x').map(Number);
const browser = await launch();
const { page, console: log } = await openPage(browser, url, { width, height });
await new Promise((r) => setTimeout(r, Number(secs) * 1000));
await page.screenshot({ path: out });
for (const l of log) console.log(l.type, l.text);
await browser.close();
