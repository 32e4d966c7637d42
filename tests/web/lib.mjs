// What the page tests share: a static server of the built page on a free loopback port, and
// Debian's Chromium, headless, driven over its DevTools protocol.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

export const kChromium = process.env.ZZ_CHROMIUM || '/usr/bin/chromium';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// Serves `dir` on 127.0.0.1 at a free port as a plain static file host does: gzip for a browser
// that takes it, each file's date and tag so that a copy the browser holds is asked after
// (304 when unchanged), and no caching rules of its own. Resolves to { server, url, host }:
// `host.sent` counts the bytes of the bodies sent and `host.requests` the paths asked for;
// `host.offline = true` cuts the network (every request is dropped unanswered);
// `host.held.set('/name', promise)` keeps the answer to that path back until the promise resolves.
export function serve(dir) {
  const host = { sent: 0, requests: [], offline: false, held: new Map() };
  const packed = new Map();
  const server = http.createServer(async (req, res) => {
    const asked = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (host.held.has(asked)) await host.held.get(asked);
    if (host.offline) {
      req.socket.destroy();
      return;
    }
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    host.requests.push(name);
    const file = path.join(dir, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const stat = fs.statSync(file);
    const tag = `"${stat.size}-${Math.floor(stat.mtimeMs)}"`;
    const headers = {
      'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
      'Last-Modified': stat.mtime.toUTCString(),
      ETag: tag,
    };
    if (req.headers['if-none-match'] === tag) {
      res.writeHead(304, headers);
      res.end();
      return;
    }
    let body = fs.readFileSync(file);
    if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      const key = `${file} ${tag}`;
      if (!packed.has(key)) packed.set(key, zlib.gzipSync(body, { level: 9 }));
      body = packed.get(key);
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    res.end(body);
    host.sent += body.length;
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/`, host });
    });
  });
}

// Starts headless Chromium with a fresh profile; resolves to { browser, profile }.
export async function launch() {
  if (!fs.existsSync(kChromium)) {
    throw new Error(`Chromium is not at ${kChromium}: install Debian's chromium package`);
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zigzaggo-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--autoplay-policy=user-gesture-required', `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: kChromium, headless: true, args, ignoreDefaultArgs: ['--headless=new'],
      userDataDir: profile,
    });
  } catch (e) {
    fs.rmSync(profile, { recursive: true, force: true });
    throw new Error(`Chromium at ${kChromium} did not start: ${e.message}`);
  }
  return { browser, profile };
}

// Reads an 8-bit palette PNG (as the headless runner writes its screenshots): resolves to
// { width, height, rgb } with three bytes per pixel, the indices looked up in its palette.
export function readPalettePng(file) {
  const bytes = fs.readFileSync(file);
  let at = 8;
  let width = 0, height = 0, depth = 0, type = 0;
  let palette = null;
  const idat = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const kind = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      type = body[9];
    } else if (kind === 'PLTE') {
      palette = body;
    } else if (kind === 'IDAT') {
      idat.push(body);
    }
    at += 12 + length;
  }
  if (type !== 3 || depth !== 8 || !palette) throw new Error(`${file}: not an 8-bit palette PNG`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const indices = Buffer.alloc(width * height);
  const row = Buffer.alloc(width);
  const previous = Buffer.alloc(width);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    const line = raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
    for (let x = 0; x < width; ++x) {
      const a = x > 0 ? row[x - 1] : 0, b = previous[x], c = x > 0 ? previous[x - 1] : 0;
      let p = line[x];
      if (filter === 1) p += a;
      else if (filter === 2) p += b;
      else if (filter === 3) p += (a + b) >> 1;
      else if (filter === 4) {
        const e = a + b - c, da = Math.abs(e - a), db = Math.abs(e - b), dc = Math.abs(e - c);
        p += da <= db && da <= dc ? a : db <= dc ? b : c;
      }
      row[x] = p & 0xff;
    }
    row.copy(indices, y * width);
    row.copy(previous);
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) palette.copy(rgb, i * 3, indices[i] * 3, indices[i] * 3 + 3);
  return { width, height, rgb };
}

// Runs the headless runner on `script` in a fresh copy of the data directory; resolves to that
// directory, where the script's screenshots and printer file are.
export function runScript(runner, dataDir, script, options = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zigzaggo-run-'));
  fs.cpSync(dataDir, dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'script.txt'), script);
  const run = spawnSync(runner, ['script.txt', ...options], {
    cwd: dir, env: { ...process.env, BLASTER: 'A220 I7 D1' }, encoding: 'utf8', timeout: 60000,
  });
  if (run.status !== 0) throw new Error(`the runner failed (${run.status}): ${run.stderr}`);
  return dir;
}

// The page's screen as three bytes a pixel, read from the canvas's own 640 x 480 pixels.
export async function canvasRgb(page) {
  const rgba = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    return Array.from(data);
  });
  const rgb = Buffer.alloc((rgba.length / 4) * 3);
  for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
    rgb[j] = rgba[i];
    rgb[j + 1] = rgba[i + 1];
    rgb[j + 2] = rgba[i + 2];
  }
  return rgb;
}

// Pixels that differ between two 640-wide screens in rows top..bottom-1.
export function differingPixels(a, b, top = 0, bottom = 480) {
  let count = 0;
  for (let i = top * 640; i < bottom * 640; ++i) {
    if (a[3 * i] !== b[3 * i] || a[3 * i + 1] !== b[3 * i + 1] || a[3 * i + 2] !== b[3 * i + 2]) {
      ++count;
    }
  }
  return count;
}

// Waits until the game has waited for the player, in a polling loop, without showing a new
// frame for `quietMs` (not blocked in a sound or a delay), at most `limitMs`. While a tune plays
// one wait may last a second: a wait going on counts as waiting.
export async function waitForQuiet(page, quietMs = 1500, limitMs = 30000) {
  const state = () =>
    page.evaluate(() => [Module.zz.presented, Module.zz.idleWaits, Module.zz.waitingIdle]);
  const start = Date.now();
  let [presented, idle] = await state();
  let since = Date.now();
  while (Date.now() - since < quietMs) {
    if (Date.now() - start > limitMs) throw new Error(`the game was not idle within ${limitMs} ms`);
    await new Promise((r) => setTimeout(r, 150));
    const [p, i, waiting] = await state();
    if (p !== presented || (i === idle && !waiting)) since = Date.now();
    presented = p;
    idle = i;
  }
}

// Clicks screen pixel (x, y) of the game, wherever the page has put and scaled the canvas.
export async function clickScreen(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  const px = r.left + ((x + 0.5) * r.width) / 640;
  const py = r.top + ((y + 0.5) * r.height) / 480;
  await page.mouse.move(px, py);
  await page.mouse.down();
  await new Promise((res) => setTimeout(res, 50));
  await page.mouse.up();
}

// From the main screen: the new picture button, the first name of the list and Ok, then the key
// A, so that the picture joins itself. Returns once A has been pressed.
export async function joinFirstPicture(page) {
  await clickScreen(page, 48, 67);  // new picture
  await waitForQuiet(page, 800);
  await clickScreen(page, 260, 135);  // the first name
  await waitForQuiet(page, 800);
  await clickScreen(page, 384, 231);  // Ok
  await waitForQuiet(page, 2000, 60000);
  await page.keyboard.press('a');
}

// A new page of the game at url, as a player finds it: loaded, its first screen shown, the title
// window (and first the alert of a data directory without its title picture) closed with Enter,
// and the game waiting for input. Errors the page throws are gathered in `errors`.
export async function openGame(browser, url, language = 'en-US') {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  // The browser's language, which the game speaks: English unless a test asks for another, so
  // that the machine's own locale never changes what the page shows.
  await page.evaluateOnNewDocument((code) => {
    Object.defineProperty(navigator, 'language', { get: () => code });
  }, language);
  await page.setViewport({ width: 1400, height: 1050 });
  await page.goto(url);
  await closeTitle(page);
  return { page, errors };
}

// Waits for the game's first screen, then closes the title window (and first the alert of a
// data directory without its title picture) with Enter and waits until the game is idle.
export async function closeTitle(page) {
  await page.waitForFunction(() => Module.zz && Module.zz.presented > 0, { timeout: 15000 });
  await waitForQuiet(page);
  await page.keyboard.press('Enter');
  await waitForQuiet(page);
  await page.keyboard.press('Enter');
  await waitForQuiet(page, 2500);
}

// The page position of the centre of screen pixel (x, y), wherever the page has put and scaled
// the canvas.
export async function pagePoint(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  return { x: r.left + ((x + 0.5) * r.width) / 640, y: r.top + ((y + 0.5) * r.height) / 480 };
}

// Taps screen pixel (x, y) with a finger: a touch and, 50 ms later, its end.
export async function tapScreen(page, x, y) {
  const p = await pagePoint(page, x, y);
  await page.touchscreen.touchStart(p.x, p.y);
  await new Promise((res) => setTimeout(res, 50));
  await page.touchscreen.touchEnd();
}
