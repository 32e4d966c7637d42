// The page as an app, in Debian's headless Chromium: installable, kept whole for playing without
// the network after one visit and replaced whole by a new version, small enough for a first
// visit, and played by a finger on a phone's screen as the runner plays the same touches.
//
// Needs the page (scripts/web.sh --build-only) and the native build's runner and data. Every
// test starts a browser of its own, so each one is a first visit.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import {
  canvasRgb, clickScreen, closeTitle, differingPixels, joinFirstPicture, launch, pagePoint, readPalettePng,
  runScript, serve, tapScreen, waitForQuiet,
} from './lib.mjs';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.join(top, 'build-web/site');
const bin = path.join(top, 'build/bin');
const runner = path.join(bin, 'zigzaggo-script');
const data = path.join(top, 'build/data');

// The screen's rows of the colouring palette under the picture area.
const kPaletteTop = 368;
// The files of the page as the build lists them for its service worker.
const kSiteFiles = ['index.html', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png',
  'zigzaggo.js', 'zigzaggo.wasm', 'zigzaggo.data'];
// What a first visit may download, gzipped: the game with its fifty pictures (636 kB when the
// twenty made from drawings joined the thirty).
const kBudgetBytes = 700 * 1000;

const scratch = [];
const running = [];

before(() => {
  for (const needed of [path.join(site, 'sw.js'), runner, data]) {
    assert.ok(fs.existsSync(needed), `${needed} is missing: run scripts/web.sh --build-only`);
  }
});

after(async () => {
  for (const { browser, server } of running) {
    await browser.close().catch(() => {});
    server.close();
  }
  for (const dir of scratch) fs.rmSync(dir, { recursive: true, force: true });
});

// A served copy of `dir` and a browser with a fresh profile.
async function visit(dir = site) {
  const { server, url, host } = await serve(dir);
  const { browser, profile } = await launch();
  running.push({ browser, server });
  scratch.push(profile);
  return { url, host, browser };
}

// A copy of the page to change as a new version would.
function siteCopy() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zigzaggo-site-'));
  scratch.push(dir);
  fs.cpSync(site, dir, { recursive: true });
  return dir;
}

// Writes dir/sw.js for the files as they now stand, as the build does.
function writeWorker(dir) {
  execFileSync('cmake', [`-DSITE=${dir}`, `-DFILES=${kSiteFiles.join(';')}`,
    `-DTEMPLATE=${path.join(top, 'web/sw.js')}`, '-P', path.join(top, 'web/worker.cmake')]);
}

// Waits until the service worker has kept the page: its cache names, once it is active.
async function waitForKeptCopy(page, limitMs = 30000) {
  await page.waitForFunction(async () => {
    const r = await navigator.serviceWorker.getRegistration();
    return !!(r && r.active && r.active.state === 'activated');
  }, { timeout: limitMs, polling: 200 });
  return page.evaluate(() => caches.keys());
}

// New picture, the first name of the list, Ok, then key A: resolves when the colouring palette
// stands as in the runner's screenshot.
async function playAPicture(page) {
  const dir = runScript(runner, data,
    'key Enter\nwait 1000\nkey Enter\nwait 10000\nclick 48 67\nwait 1500\nclick 260 135\n' +
    'wait 200\nclick 384 231\nwait 20000\nkey a\nwait 8000\nscreenshot joined.png\n');
  scratch.push(dir);
  const expected = readPalettePng(path.join(dir, 'joined.png'));
  await joinFirstPicture(page);
  let differing = -1;
  const limit = Date.now() + 60000;
  while (Date.now() < limit) {
    differing = differingPixels(await canvasRgb(page), expected.rgb, kPaletteTop);
    if (differing === 0) break;
    await new Promise((r) => setTimeout(r, 250));
  }
  assert.equal(differing, 0, 'the colouring palette did not appear as in the runner');
}

test('after one visit the game starts and plays a picture with the network cut', async () => {
  const { url, host, browser } = await visit();
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport({ width: 1400, height: 1050 });
  await page.goto(url);
  await closeTitle(page);
  const kept = await waitForKeptCopy(page);
  assert.equal(kept.length, 1, `caches ${kept}`);

  host.offline = true;
  await page.setOfflineMode(true);
  const asked = host.requests.length;
  await page.reload();
  await closeTitle(page);
  assert.ok(await page.evaluate(() => !!navigator.serviceWorker.controller), 'not served by the worker');
  await playAPicture(page);
  assert.equal(host.requests.length, asked, `asked the cut network for ${host.requests.slice(asked)}`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a new version replaces the kept copy whole, and a half-changed one is not taken', async () => {
  const dir = siteCopy();
  const { url, host, browser } = await visit(dir);
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => Module.zz && Module.zz.presented > 0, { timeout: 15000 });
  const first = await waitForKeptCopy(page);

  // The second version: another page, and its worker with the new list.
  const index = path.join(dir, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('</body>', '<!-- two -->\n</body>'));
  writeWorker(dir);
  await page.reload();
  await page.waitForFunction((old) => caches.keys().then((k) => k.length === 1 && k[0] !== old),
    { timeout: 30000, polling: 200 }, first[0]);
  const second = await page.evaluate(() => caches.keys());

  // A third version caught half put up: its worker is there, but the page is still the second's.
  const two = fs.readFileSync(index);
  fs.writeFileSync(index, two.toString().replace('<!-- two -->', '<!-- three -->'));
  writeWorker(dir);
  fs.writeFileSync(index, two);
  await page.reload();
  await page.waitForFunction(() => Module.zz && Module.zz.presented > 0, { timeout: 15000 });
  // The browser fetches the new worker and tries its install: give it its time.
  const limit = Date.now() + 5000;
  while (Date.now() < limit && !host.requests.slice(-20).includes('/sw.js')) {
    await new Promise((r) => setTimeout(r, 100));
  }
  await new Promise((r) => setTimeout(r, 2000));
  assert.deepEqual(await page.evaluate(() => caches.keys()), second, 'the half version was kept');

  // Without the network the page is the second version, whole.
  host.offline = true;
  await page.setOfflineMode(true);
  await page.reload();
  await closeTitle(page);
  const html = await page.evaluate(() => document.documentElement.outerHTML);
  assert.ok(html.includes('<!-- two -->'), 'not the second version');
  await page.close();
});

// Polls `check` in the page until it is true, through the page's own reloads, at most `limitMs`.
async function waitThroughReloads(page, check, limitMs = 30000) {
  const limit = Date.now() + limitMs;
  while (Date.now() < limit) {
    try {
      if (await page.evaluate(check)) return true;
    } catch (e) {
      // The page is between two documents.
    }
    await new Promise((r) => setTimeout(r, 200));
  }
  return false;
}

test('the first start after a new version is put up is the new version', async () => {
  const dir = siteCopy();
  const { url, browser } = await visit(dir);
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => Module.zz && Module.zz.presented > 0, { timeout: 15000 });
  const first = await waitForKeptCopy(page);

  const index = path.join(dir, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('</body>', '<!-- two -->\n</body>'));
  writeWorker(dir);
  // One start: the game that runs is the new version's, from its kept copy.
  await page.reload();
  assert.ok(await waitThroughReloads(page, () => document.documentElement.outerHTML.includes(
    '<!-- two -->') && !!Module.zz && Module.zz.presented > 0), 'the start ran the old version');
  const kept = await page.evaluate(() => caches.keys());
  assert.equal(kept.length, 1);
  assert.notEqual(kept[0], first[0]);
  // The start after that neither looks again nor starts twice: the same version, at once.
  const navigations = [];
  page.on('framenavigated', (f) => { if (f === page.mainFrame()) navigations.push(f.url()); });
  await page.reload();
  await page.waitForFunction(() => Module.zz && Module.zz.presented > 0, { timeout: 15000 });
  assert.ok(await page.evaluate(() => document.documentElement.outerHTML.includes('<!-- two -->')));
  assert.equal(navigations.length, 1, `${navigations}`);
  await page.close();
});

test('the manifest passes the browser\'s installability check', async () => {
  const { url, browser } = await visit();
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => Module.zz && Module.zz.presented > 0, { timeout: 15000 });
  await waitForKeptCopy(page);
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const { errors, data: text } = await cdp.send('Page.getAppManifest');
  assert.deepEqual(errors, []);
  const manifest = JSON.parse(text);
  assert.equal(manifest.name, 'Zig-Zaggo');
  assert.equal(manifest.display, 'fullscreen');
  assert.equal(manifest.orientation, 'landscape');
  // The icons are the tool's, at their sizes; the large one is the tool's half size doubled.
  for (const icon of manifest.icons) {
    assert.ok(!icon.src.includes('/') && !icon.src.includes(':'), `${icon.src} is not relative`);
    const png = readPalettePng(path.join(site, icon.src));
    assert.equal(`${png.width}x${png.height}`, icon.sizes);
  }
  assert.deepEqual(manifest.icons.map((i) => i.sizes), ['192x192', '512x512']);
  const half = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zigzaggo-icon-')), 'half.png');
  scratch.push(path.dirname(half));
  execFileSync(path.join(bin, 'zigzaggo-tool'), ['icon', '256', half]);
  const small = readPalettePng(half);
  const large = readPalettePng(path.join(site, 'icon-512.png'));
  for (let y = 0; y < 512; ++y) {
    for (let x = 0; x < 512; ++x) {
      const a = 3 * (y * 512 + x), b = 3 * ((y >> 1) * 256 + (x >> 1));
      if (large.rgb.compare(small.rgb, b, b + 3, a, a + 3) !== 0) {
        assert.fail(`the 512 icon differs from the 256 one doubled at ${x},${y}`);
      }
    }
  }
  await page.close();
});

test('a first visit downloads at most 700 kB gzipped', async () => {
  const { url, host, browser } = await visit();
  const page = await browser.newPage();
  await page.goto(url);
  await closeTitle(page);
  await waitForKeptCopy(page);
  // Everything the page and its worker asked for, the kept copy included.
  for (const name of kSiteFiles) {
    assert.ok(host.requests.includes(`/${name}`) || name === 'index.html', `${name} never asked for`);
  }
  console.log(`first visit: ${host.sent} bytes gzipped, ${host.requests.length} requests`);
  assert.ok(host.sent <= kBudgetBytes, `the first visit downloaded ${host.sent} bytes`);
  await page.close();
});

// The dot files of the data, by picture stem.
function pictureDots() {
  const pictures = new Map();
  for (const name of fs.readdirSync(data)) {
    if (!name.endsWith('.DOT')) continue;
    const dots = fs.readFileSync(path.join(data, name), 'latin1').split(/\r?\n/)
      .filter((l) => l.trim()).map((l) => l.split(',').map(Number)).map(([x, y]) => ({ x, y }));
    pictures.set(name.slice(0, -4), dots);
  }
  return pictures;
}

test('on a phone a finger alone plays a picture, scrolls the list while held and zooms nothing',
  async () => {
  const { url, browser } = await visit();
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true,
    hasTouch: true, isLandscape: true });
  await page.goto(url);
  await page.waitForFunction(() => Module.zz && Module.zz.presented > 0, { timeout: 15000 });
  await waitForQuiet(page);

  // The whole game on the screen, smaller than its own size and smoothly.
  const view = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { left: b.left, top: b.top, right: b.right, bottom: b.bottom, width: b.width,
      rendering: getComputedStyle(document.getElementById('screen')).imageRendering };
  });
  assert.ok(view.left >= 0 && view.top >= 0 && view.right <= 844 && view.bottom <= 390,
    JSON.stringify(view));
  assert.ok(view.width > 400 && view.width < 640, `width ${view.width}`);
  assert.equal(view.rendering, 'auto');

  // The first touch (on the title's Ok) starts the sound, as a click does.
  await tapScreen(page, 497, 326);
  await page.waitForFunction(() => Module.zz.audio && Module.zz.audio.context.state === 'running',
    { timeout: 5000 });
  await waitForQuiet(page, 2500);

  // The list's down arrow held by a finger scrolls on until it is let go.
  await tapScreen(page, 48, 67);
  await waitForQuiet(page, 800);
  const arrow = await pagePoint(page, 384, 196);
  // A touch the browser takes away lets the arrow go.
  const cdp = await page.createCDPSession();
  await cdp.send('Input.dispatchTouchEvent',
    { type: 'touchStart', touchPoints: [{ x: arrow.x, y: arrow.y }] });
  await new Promise((r) => setTimeout(r, 100));
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchCancel', touchPoints: [] });
  await new Promise((r) => setTimeout(r, 300));
  const cancelled = await canvasRgb(page);
  await new Promise((r) => setTimeout(r, 700));
  assert.equal(differingPixels(cancelled, await canvasRgb(page), 120, 290), 0, 'scrolled on');
  const listed = await canvasRgb(page);
  await page.touchscreen.touchStart(arrow.x, arrow.y);
  await new Promise((r) => setTimeout(r, 150));
  const early = await canvasRgb(page);
  await new Promise((r) => setTimeout(r, 350));
  const later = await canvasRgb(page);
  await page.touchscreen.touchEnd();
  await new Promise((r) => setTimeout(r, 300));
  const lifted = await canvasRgb(page);
  await new Promise((r) => setTimeout(r, 700));
  assert.ok(differingPixels(listed, early, 120, 290) > 0, 'the list did not scroll at the touch');
  assert.ok(differingPixels(early, later, 120, 290) > 0, 'the list did not scroll on while held');
  assert.equal(differingPixels(lifted, await canvasRgb(page), 120, 290), 0, 'scrolled after');
  await tapScreen(page, 384, 263);  // Cancel
  await waitForQuiet(page, 800);

  // The first picture, joined by taps beside its dots: as far off as the finger reaches there,
  // farther than a mouse may be.
  await tapScreen(page, 48, 67);
  await waitForQuiet(page, 800);
  await tapScreen(page, 260, 135);
  await waitForQuiet(page, 800);
  await tapScreen(page, 384, 231);
  await waitForQuiet(page, 2000, 60000);
  const shown = await canvasRgb(page);
  const red = (x, y) => shown[3 * (y * 640 + x)] === 0xff && shown[3 * (y * 640 + x) + 1] === 0x55;
  const [stem, dots] = [...pictureDots()].find(([, d]) => d.every((p) => red(p.x, p.y))) || [];
  assert.ok(stem, 'no picture of the data shows its dots');
  const taps = dots.map((d) => {
    let apart = Infinity;
    for (const o of dots) {
      const a = Math.max(Math.abs(o.x - d.x), Math.abs(o.y - d.y));
      if (a > 0) apart = Math.min(apart, a);
    }
    // One pixel inside the finger's reach, against the rounding of a touch's position.
    const off = Math.max(0, Math.min(15, Math.floor((apart - 1) / 2)) - 1);
    return { x: d.x + off, y: d.y - off, off };
  });
  assert.ok(taps.filter((t) => t.off > 3).length > dots.length / 2, 'the taps stay near the dots');
  for (const t of taps) {
    await tapScreen(page, t.x, t.y);
    await waitForQuiet(page, 300, 60000);
  }
  await waitForQuiet(page, 2500, 90000);

  // The runner, on a touch screen, given the same touches on that picture alone.
  const only = fs.mkdtempSync(path.join(os.tmpdir(), 'zigzaggo-data-'));
  scratch.push(only);
  fs.cpSync(data, only, { recursive: true });
  for (const name of fs.readdirSync(only)) {
    if (name.endsWith('.DOT') && name !== `${stem}.DOT`) fs.rmSync(path.join(only, name));
  }
  const script = ['host touch', 'wait 3000', 'click 497 326', 'wait 3000', 'click 48 67', 'wait 1500',
    'click 260 135', 'wait 200', 'click 384 231', 'wait 20000',
    ...taps.map((t) => `click ${t.x} ${t.y}\nwait 1500`), 'wait 30000', 'screenshot done.png'];
  const dir = runScript(runner, only, script.join('\n') + '\n');
  scratch.push(dir);
  const expected = readPalettePng(path.join(dir, 'done.png'));
  assert.equal(differingPixels(await canvasRgb(page), expected.rgb), 0,
    `${stem} joined by touch differs from the runner`);

  // A double tap or a double click on the page's heading neither zooms, scrolls nor selects.
  const heading = await page.evaluate(() => {
    const b = document.querySelector('h1').getBoundingClientRect();
    return { x: b.left + b.width / 2, y: b.top + b.height / 2 };
  });
  await cdp.send('Input.synthesizeTapGesture', { x: heading.x, y: heading.y, tapCount: 2 });
  await page.mouse.click(heading.x, heading.y, { clickCount: 2 });
  await new Promise((r) => setTimeout(r, 500));
  const after = await page.evaluate(() => ({
    scale: visualViewport.scale, scrollX, scrollY, selected: String(getSelection()),
    touch: getComputedStyle(document.body).touchAction,
  }));
  assert.deepEqual(after, { scale: 1, scrollX: 0, scrollY: 0, selected: '', touch: 'none' });
  assert.deepEqual(errors, []);
  await page.close();
});
