// The page around the game, in Debian's headless Chromium: its buttons work by keyboard, the
// screen fills the largest 4:3 area that fits, a phone held upright is told to turn, the music
// switch silences the tune and is kept for the next visit, the page's words are the browser's
// language, a bar shows the files coming, and a hidden page stands still.
//
// Needs the page (scripts/web.sh --build-only) and the native build's data.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { clickScreen, closeTitle, launch, openGame, serve, waitForQuiet } from './lib.mjs';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.join(top, 'build-web/site');

let server, url, host, browser, profile;

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'zigzaggo.wasm')),
    'the page is missing: run scripts/web.sh --build-only');
  ({ server, url, host } = await serve(site));
  ({ browser, profile } = await launch());
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

// Waits until `check` (run in the page) is true, at most `limitMs`.
function waitInPage(page, check, arg, limitMs = 15000) {
  return page.waitForFunction(check, { timeout: limitMs, polling: 100 }, arg);
}

// The id of the element that has the focus.
const focused = (page) => page.evaluate(() => document.activeElement && document.activeElement.id);

// Where the canvas stands and how the stage around it is.
function layout(page) {
  return page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    const s = document.getElementById('stage').getBoundingClientRect();
    return {
      left: b.left, top: b.top, width: b.width, height: b.height,
      stageLeft: s.left, stageTop: s.top, stageWidth: s.width, stageHeight: s.height,
      smooth: document.getElementById('screen').classList.contains('smooth'),
      turn: !document.getElementById('turn').hidden &&
        getComputedStyle(document.getElementById('turn')).display !== 'none',
    };
  });
}

// The layout once the page has fitted the screen to the stage (the browser tells the page of a
// new size a moment after it takes it): at most 5 s, then as it stands.
async function fittedLayout(page) {
  const limit = Date.now() + 5000;
  let view = await layout(page);
  const settled = (v) => v.width <= v.stageWidth + 0.5 && v.height <= v.stageHeight + 0.5 &&
    (v.stageWidth - v.width <= 1.5 || v.stageHeight - v.height <= 1.5 || v.width % 640 === 0);
  while (Date.now() < limit && !settled(view)) {
    await new Promise((r) => setTimeout(r, 100));
    view = await layout(page);
  }
  return view;
}

// The screen fills the largest 4:3 area of the stage: as wide or as high as the stage, inside it.
function assertFills(view, what) {
  const text = `${what}: ${JSON.stringify(view)}`;
  assert.ok(Math.abs(view.width * 480 - view.height * 640) <= 640, `not 4:3 ${text}`);
  assert.ok(view.width <= view.stageWidth + 0.5 && view.height <= view.stageHeight + 0.5, text);
  assert.ok(view.stageWidth - view.width <= 1.5 || view.stageHeight - view.height <= 1.5,
    `does not fill the stage ${text}`);
  assert.ok(view.left >= view.stageLeft - 0.5 && view.top >= view.stageTop - 0.5, text);
}

test('the page\'s buttons take Tab, Enter and Space as buttons do, and the game its keys on ' +
  'its screen', async () => {
  const { page, errors } = await openGame(browser, url);
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  const taken = await page.evaluate(() => Module.zz.keysTaken);
  // Tab goes through the page's buttons to the game's screen.
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'music');
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'fullscreen');
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'screen');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  assert.equal(await focused(page), 'music');
  // Space and Enter press the music switch, and the game takes none of those keys.
  await page.keyboard.press('Space');
  assert.equal(await page.$eval('#music', (b) => b.getAttribute('aria-pressed')), 'false');
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#music', (b) => b.getAttribute('aria-pressed')), 'true');
  assert.equal(await focused(page), 'music');
  assert.equal(await page.evaluate(() => Module.zz.keysTaken), taken, 'the game took the keys');
  // Enter on Fullscreen makes the game fullscreen, and the keys go to the game's screen.
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'fullscreen');
  await page.keyboard.press('Enter');
  await waitInPage(page, () => document.fullscreenElement === document.getElementById('stage'));
  assert.equal(await focused(page), 'screen');
  await page.keyboard.press('x');
  await waitInPage(page, (n) => Module.zz.keysTaken === n + 1, taken);
  await page.evaluate(() => document.exitFullscreen());
  await waitInPage(page, () => !document.fullscreenElement);
  // A key while nothing of the page has the focus is the game's.
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('x');
  await waitInPage(page, (n) => Module.zz.keysTaken === n + 2, taken);
  assert.deepEqual(errors, []);
  await page.close();
});

test('after the stop sign Enter and Space on "Play again" start a new game', async () => {
  for (const key of ['Enter', 'Space']) {
    const { page, errors } = await openGame(browser, url);
    await clickScreen(page, 48, 417);
    await page.waitForSelector('#again:not([hidden])', { visible: true, timeout: 30000 });
    assert.equal(await focused(page), 'again');
    await Promise.all([page.waitForNavigation({ timeout: 15000 }), page.keyboard.press(key)]);
    await waitInPage(page, () => Module.zz && Module.zz.presented > 0);
    assert.equal(await page.evaluate(() => document.getElementById('again').hidden), true);
    assert.deepEqual(errors, [], key);
    await page.close();
  }
});

test('the screen fills the largest 4:3 area at every size, sharp near a whole factor, and ' +
  'fullscreen too', async () => {
  const { page, errors } = await openGame(browser, url);
  for (const [width, height] of [[1024, 768], [1366, 768], [1280, 800], [800, 1280]]) {
    await page.setViewport({ width, height });
    const view = await fittedLayout(page);
    assertFills(view, `${width}x${height}`);
    assert.ok(view.width > 640, `${width}x${height} shows the game at ${view.width}`);
    assert.equal(view.smooth, true, `${width}x${height}`);
  }
  // Near a whole factor the screen is that factor, sharp, a little smaller than the area.
  for (const [width, height] of [[1400, 1050], [1920, 1080]]) {
    await page.setViewport({ width, height });
    await waitInPage(page, () => document.getElementById('screen').getBoundingClientRect().width === 1280);
    const sharp = await layout(page);
    assert.equal(sharp.height, 960);
    assert.equal(sharp.smooth, false);
  }
  // Fullscreen at 1024 x 768: the whole screen.
  await page.setViewport({ width: 1024, height: 768 });
  await page.focus('#fullscreen');
  await page.keyboard.press('Enter');
  await waitInPage(page, () => document.fullscreenElement !== null);
  await waitInPage(page, () => document.getElementById('screen').getBoundingClientRect().width === 1024);
  const full = await layout(page);
  assert.equal(full.height, 768, JSON.stringify(full));
  await page.evaluate(() => document.exitFullscreen());
  await waitInPage(page, () => !document.fullscreenElement);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a phone held upright shows a note to turn it, which goes when it is turned', async () => {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true,
    hasTouch: true });
  await page.goto(url);
  await waitInPage(page, () => Module.zz && Module.zz.presented > 0);
  const upright = await layout(page);
  assertFills(upright, 'upright');
  assert.equal(upright.turn, true, 'no note upright');
  const note = await page.evaluate(() => {
    const b = document.getElementById('turn').getBoundingClientRect();
    return { top: b.top, bottom: b.bottom, text: document.getElementById('turn').textContent };
  });
  assert.ok(note.top >= upright.top + upright.height && note.bottom <= 844, JSON.stringify(note));
  assert.match(note.text, /Turn your phone sideways/);
  // Turned: the game is larger, and the note goes.
  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true,
    hasTouch: true, isLandscape: true });
  await waitInPage(page, () => document.getElementById('turn').hidden);
  const turned = await fittedLayout(page);
  assertFills(turned, 'turned');
  assert.equal(turned.turn, false, 'a note in landscape');
  assert.ok(turned.width > upright.width, JSON.stringify(turned));
  await page.close();
});

// A page that keeps a copy of every block of the mix handed to its audio thread (all the left
// samples, then all the right ones), each with the music switch's state when it left.
async function recordingPage(touch = false) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, 'language', { get: () => 'en-US' });
    window.sentBlocks = [];
    const post = MessagePort.prototype.postMessage;
    MessagePort.prototype.postMessage = function (message, ...rest) {
      if (message instanceof Float32Array) {
        let peak = 0;
        for (const v of message) peak = Math.max(peak, Math.abs(v));
        window.sentBlocks.push(peak);
      }
      return post.call(this, message, ...rest);
    };
  });
  await page.setViewport({ width: 1400, height: 1050, hasTouch: touch });
  return { page, errors };
}

// The loudest sample of the blocks handed over from block `from` on.
const loudestSince = (page, from) =>
  page.evaluate((n) => Math.max(0, ...window.sentBlocks.slice(n)), from);

test('the music switch silences the tune, by mouse, finger and keyboard, and is kept for the ' +
  'next visit', async () => {
  const { page, errors } = await recordingPage(true);
  await page.goto(url);
  await closeTitle(page);
  await waitInPage(page, () => window.sentBlocks.length >= 20);
  assert.ok(await loudestSince(page, 0) > 0.03, 'no tune before the switch');
  assert.equal(await page.$eval('#music', (b) => b.getAttribute('aria-pressed')), 'true');
  // Off by a click: every block from then on is silent, for three seconds.
  await page.click('#music');
  assert.equal(await page.$eval('#music', (b) => b.getAttribute('aria-pressed')), 'false');
  assert.notEqual(await focused(page), 'music', 'a click left the keys with the switch');
  let from = await page.evaluate(() => window.sentBlocks.length + 2);
  await waitInPage(page, (n) => window.sentBlocks.length >= n + 60, from);
  assert.equal(await loudestSince(page, from), 0, 'the tune went on');

  // The next visit starts with the music off.
  await page.reload();
  await closeTitle(page);
  assert.equal(await page.$eval('#music', (b) => b.getAttribute('aria-pressed')), 'false');
  // The title's sounds are not music: from the main screen on, all is silent.
  from = await page.evaluate(() => window.sentBlocks.length + 2);
  await waitInPage(page, (n) => window.sentBlocks.length >= n + 60, from);
  assert.equal(await loudestSince(page, from), 0, 'the tune played on the next visit');
  // On again by a finger: the tune is heard.
  const box = await page.$eval('#music', (b) => {
    const r = b.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  await page.touchscreen.tap(box.x, box.y);
  await waitInPage(page, () => document.getElementById('music').getAttribute('aria-pressed') === 'true');
  from = await page.evaluate(() => window.sentBlocks.length + 2);
  await waitInPage(page, (n) => window.sentBlocks.length >= n + 40, from);
  assert.ok(await loudestSince(page, from) > 0.03, 'no tune after switching it on');
  // Off by the keyboard.
  await page.focus('#music');
  await page.keyboard.press('Space');
  assert.equal(await page.$eval('#music', (b) => b.getAttribute('aria-pressed')), 'false');
  from = await page.evaluate(() => window.sentBlocks.length + 2);
  await waitInPage(page, (n) => window.sentBlocks.length >= n + 40, from);
  assert.equal(await loudestSince(page, from), 0, 'the tune went on');
  assert.equal(await page.evaluate(() => localStorage.getItem('zigzaggo-music')), 'off');
  await page.evaluate(() => localStorage.removeItem('zigzaggo-music'));
  assert.deepEqual(errors, []);
  await page.close();
});

test('in French the page\'s words are French and <html lang> is "fr"', async () => {
  const po = fs.readFileSync(path.join(top, 'po/fr.po'), 'utf8');
  const french = (english) => {
    const m = new RegExp(`msgctxt "page"\\nmsgid "${english}"\\nmsgstr "([^"]+)"`).exec(po);
    assert.ok(m, `no French for ${english}`);
    return m[1];
  };
  const { page, errors } = await openGame(browser, url, 'fr-FR');
  const words = await page.evaluate(() => ({
    lang: document.documentElement.lang,
    fullscreen: document.getElementById('fullscreen').textContent,
    music: document.querySelector('#music [data-word]').textContent,
    again: document.getElementById('again').textContent,
    turn: document.querySelector('#turn [data-word]').textContent,
  }));
  assert.deepEqual(words, {
    lang: 'fr', fullscreen: french('Fullscreen'), music: french('Music'), again: french('Play again'),
    turn: french('Turn your phone sideways for a bigger game'),
  });
  assert.notEqual(words.fullscreen, 'Fullscreen');
  await page.close();
  // English where the browser speaks a language the game has no words in.
  const other = await openGame(browser, url, 'ja-JP');
  assert.equal(await other.page.evaluate(() => document.documentElement.lang), 'en');
  assert.equal(await other.page.$eval('#fullscreen', (b) => b.textContent), 'Fullscreen');
  assert.deepEqual([...errors, ...other.errors], []);
  await other.page.close();
});

test('while the files come a bar shows how much has arrived, gone once the game starts',
  async () => {
  let release;
  host.held.set('/zigzaggo.data', new Promise((r) => { release = r; }));
  const page = await browser.newPage();
  try {
    await page.evaluateOnNewDocument(() => {
      window.barValues = [];
      new MutationObserver(() => {
        const bar = document.getElementById('loading');
        if (bar) window.barValues.push(bar.value);
      }).observe(document, { subtree: true, attributes: true, attributeFilter: ['value'] });
    });
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    const limit = Date.now() + 15000;
    while (!host.requests.includes('/zigzaggo.data') && Date.now() < limit) {
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.ok(host.requests.includes('/zigzaggo.data'), 'the data was never asked for');
    const shown = await page.evaluate(() => {
      const bar = document.getElementById('loading');
      const b = bar.getBoundingClientRect();
      return { tag: bar.tagName, hidden: bar.hidden, display: getComputedStyle(bar).display,
        width: b.width, height: b.height, value: bar.value };
    });
    assert.equal(shown.tag, 'PROGRESS');
    assert.equal(shown.hidden, false);
    assert.notEqual(shown.display, 'none');
    assert.ok(shown.width > 50 && shown.height > 0, JSON.stringify(shown));
    assert.ok(shown.value < 1, JSON.stringify(shown));
  } finally {
    host.held.delete('/zigzaggo.data');
    release();
  }
  await waitInPage(page, () => Module.zz && Module.zz.presented > 0);
  const end = await page.evaluate(() => ({
    hidden: document.getElementById('loading').hidden,
    display: getComputedStyle(document.getElementById('loading')).display,
    values: window.barValues,
  }));
  assert.equal(end.hidden, true);
  assert.equal(end.display, 'none');
  assert.equal(Math.max(...end.values), 1, `the bar went ${end.values}`);
  await page.close();
});

// Makes the page hidden or shown, as the browser does for a tab in the background.
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true,
      get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

test('a hidden page suspends its sound and the game waits, then both go on when shown', async () => {
  const { page, errors } = await recordingPage();
  await page.goto(url);
  await closeTitle(page);
  await waitInPage(page, () => Module.zz.audioBlocks >= 20);
  const counts = () => page.evaluate(() => ({
    blocks: Module.zz.audioBlocks, sleeps: Module.zz.idleWaits, presented: Module.zz.presented,
    state: Module.zz.audio.context.state,
  }));
  await setHidden(page, true);
  await waitInPage(page, () => Module.zz.audio.context.state === 'suspended');
  await new Promise((r) => setTimeout(r, 1500));
  const hidden = await counts();
  // A key meanwhile ends no wait either.
  await page.keyboard.press('x');
  await new Promise((r) => setTimeout(r, 3000));
  assert.deepEqual(await counts(), hidden, 'the page worked while hidden');
  await setHidden(page, false);
  await waitInPage(page, () => Module.zz.audio.context.state === 'running');
  await waitInPage(page, (n) => Module.zz.audioBlocks >= n.blocks + 20 && Module.zz.idleWaits > n.sleeps,
    hidden);
  assert.ok(await loudestSince(page, 0) > 0.03);
  assert.deepEqual(errors, []);
  await page.close();
});
