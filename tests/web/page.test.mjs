// The game's page in Debian's headless Chromium, against the headless runner playing the same
// clicks and keys: the page must show the very pixels the game draws, pick and join a picture,
// and hand a print job over as a download of its printout as a PDF.
//
// Needs the page (scripts/web.sh --build-only) and the native build's runner and data.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import {
  canvasRgb, clickScreen, closeTitle, differingPixels, joinFirstPicture, launch, openGame, readPalettePng,
  runScript, serve, waitForQuiet,
} from './lib.mjs';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.join(top, 'build-web/site');
const bin = path.join(top, 'build/bin');
const runner = path.join(bin, 'zigzaggo-script');
const data = path.join(top, 'build/data');

// The screen's rows of the colouring palette under the picture area.
const kPaletteTop = 368;
// Enter closes the title window (and first the alert while the data has no title picture of its
// own); in the main loop it does nothing.
const kCloseTitle = 'key Enter\nwait 1000\nkey Enter\nwait 10000\n';

let server, url, browser, profile;
const scratch = [];

before(async () => {
  for (const needed of [path.join(site, 'zigzaggo.wasm'), runner, data]) {
    assert.ok(fs.existsSync(needed), `${needed} is missing: run scripts/web.sh --build-only`);
  }
  ({ server, url } = await serve(site));
  ({ browser, profile } = await launch());
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  for (const dir of [profile, ...scratch]) {
    if (dir) fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the labels button shows the same screen as in the runner', async () => {
  const dir = runScript(runner, data, `${kCloseTitle}click 48 230\nwait 2000\nscreenshot letters.png\n`);
  scratch.push(dir);
  const expected = readPalettePng(path.join(dir, 'letters.png'));
  assert.equal(expected.width, 640);
  assert.equal(expected.height, 480);

  const { page, errors } = await openGame(browser, url);
  const before = await canvasRgb(page);
  assert.ok(differingPixels(before, expected.rgb) > 0, 'the letters showed before the click');
  await clickScreen(page, 48, 230);
  await waitForQuiet(page);
  const shown = await canvasRgb(page);
  assert.equal(differingPixels(shown, expected.rgb), 0, 'pixels differ from the runner screenshot');
  // The canvas is scaled by a whole factor and centred in the page.
  const box = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { width: b.width, height: b.height };
  });
  assert.equal(box.width / 640, box.height / 480);
  assert.ok(Number.isInteger(box.width / 640), `scale ${box.width / 640}`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a chosen picture joins itself on key A, the palette appears, and it prints as a download',
  async () => {
  const dir = runScript(runner, data,
    `${kCloseTitle}click 48 67\nwait 1500\nclick 260 135\nwait 200\nclick 384 231\nwait 20000\n` +
    'key a\nwait 8000\nscreenshot joined.png\nclick 48 177\nwait 30000\n',
    ['--printer', 'printed.prn']);
  scratch.push(dir);
  const expected = readPalettePng(path.join(dir, 'joined.png'));
  const printed = fs.readFileSync(path.join(dir, 'printed.prn'));
  assert.ok(printed.length > 10000, `the runner printed ${printed.length} bytes`);

  const { page, errors } = await openGame(browser, url);
  const start = await canvasRgb(page);
  assert.ok(differingPixels(start, expected.rgb, kPaletteTop) > 0, 'a palette before any picture');
  await joinFirstPicture(page);
  let differing = -1;
  const limit = Date.now() + 60000;
  while (Date.now() < limit) {
    differing = differingPixels(await canvasRgb(page), expected.rgb, kPaletteTop);
    if (differing === 0) break;
    await new Promise((r) => setTimeout(r, 250));
  }
  assert.equal(differing, 0, 'the colouring palette did not appear as in the runner');

  // The print button: the job's bytes arrive as a download, and its note stands over the
  // picture until the player takes it away.
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'zigzaggo-downloads-'));
  scratch.push(downloads);
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await waitForQuiet(page);
  const joined = await canvasRgb(page);
  await clickScreen(page, 48, 177);
  const file = path.join(downloads, 'zigzaggo-picture.pdf');
  const until = Date.now() + 60000;
  while (!fs.existsSync(file) && Date.now() < until) await new Promise((r) => setTimeout(r, 200));
  assert.ok(fs.existsSync(file), 'no download arrived');
  await waitForQuiet(page);
  assert.ok(differingPixels(await canvasRgb(page), joined) > 0, 'no note on the screen');
  // The download is the printout of the runner's byte stream, on the paper of the browser's
  // language, as the game's own renderer puts it on paper.
  const language = await page.evaluate(() => navigator.language || '');
  const territory = (language.split(/[-_]/)[1] || '').slice(0, 2).toUpperCase();
  const letter = ['US', 'CA', 'MX', 'CL', 'CO', 'CR', 'GT', 'PA', 'PH', 'PR', 'SV', 'VE'];
  const paper = letter.includes(territory) ? 'letter' : 'a4';
  const expectedPdf = path.join(dir, 'expected.pdf');
  execFileSync(path.join(bin, 'zigzaggo-tool'), ['escp-render', path.join(dir, 'printed.prn'),
    expectedPdf, '--paper', paper]);
  assert.deepEqual(fs.readFileSync(file), fs.readFileSync(expectedPdf));
  await page.keyboard.press('Enter');
  await waitForQuiet(page);
  assert.equal(differingPixels(await canvasRgb(page), joined), 0, 'the note stayed');
  assert.deepEqual(errors, []);
  await page.close();
});

test('after the stop sign the page says goodbye and offers to play again', async () => {
  const { page, errors } = await openGame(browser, url);
  await clickScreen(page, 48, 417);
  // The goodbye, then the text screen the farewell returns to, then the button.
  await page.waitForSelector('#again:not([hidden])', { visible: true, timeout: 30000 });
  const shot = process.env.ZZ_SHOTS_DIR;
  if (shot) await page.screenshot({ path: path.join(shot, 'page-farewell.png') });
  const presented = await page.evaluate(() => Module.zz.presented);
  await Promise.all([page.waitForNavigation(), page.click('#again')]);
  // A new game: the title again, drawn afresh.
  await page.waitForFunction(() => Module.zz && Module.zz.presented > 0, { timeout: 15000 });
  assert.ok(presented > 0);
  assert.equal(await page.evaluate(() => document.getElementById('again').hidden), true);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the page speaks the browser\'s language as the runner does when told it', async () => {
  const script = `${kCloseTitle}click 48 67\nwait 3000\nclick 384 231\nwait 1500\n` +
    'screenshot alert.png\n';
  const french = runScript(runner, data, script, ['--language', 'fr']);
  const english = runScript(runner, data, script);
  scratch.push(french, english);
  const expected = readPalettePng(path.join(french, 'alert.png'));
  const inEnglish = readPalettePng(path.join(english, 'alert.png'));
  assert.ok(differingPixels(expected.rgb, inEnglish.rgb) > 0, 'the French alert looks English');

  const { page, errors } = await openGame(browser, url, 'fr-FR');
  await clickScreen(page, 48, 67);
  await waitForQuiet(page);
  await clickScreen(page, 384, 231);
  await waitForQuiet(page);
  const shown = await canvasRgb(page);
  assert.equal(differingPixels(shown, expected.rgb), 0, 'the page\'s alert is not the French one');
  assert.deepEqual(errors, []);
  await page.close();
});

test('after the first key the page plays the tune through its audio thread', async () => {
  const { page, errors } = await openGame(browser, url);
  // The audio thread asks for a block of about 46 ms whenever it holds less than one more.
  await page.waitForFunction(() => Module.zz.audioBlocks >= 20, { timeout: 15000 });
  const { blocks, peak, state } = await page.evaluate(() => ({
    blocks: Module.zz.audioBlocks,
    peak: Module.zz.audioPeak,
    state: Module.zz.audio.context.state,
  }));
  assert.equal(state, 'running');
  assert.ok(blocks >= 20, `only ${blocks} blocks were played`);
  assert.ok(peak > 1000, `the blocks held no tune (loudest sample ${peak})`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('while a tune plays the game sleeps between blocks, and the next tune starts in the block ' +
  'after one ends', { timeout: 90000 }, async () => {
  const { page, errors } = await openGame(browser, url);
  const counts = () => page.evaluate(() => {
    const { audioBlocks, idleWaits, tuneStartBlock, tuneEndBlock } = Module.zz;
    return { audioBlocks, idleWaits, tuneStartBlock, tuneEndBlock };
  });
  const before = await counts();
  await new Promise((r) => setTimeout(r, 3000));
  const after = await counts();
  // The audio thread takes about 21.6 blocks a second; a polling loop looks once a second.
  assert.ok(after.audioBlocks - before.audioBlocks >= 40, JSON.stringify(after));
  assert.ok(after.idleWaits - before.idleWaits <= 6,
    `the game woke ${after.idleWaits - before.idleWaits} times in 3 s`);
  // The shipped tunes last 38 to 53 s.
  await page.waitForFunction(() => Module.zz.tunesStarted >= 2, { timeout: 70000, polling: 500 });
  const { tuneStartBlock, tuneEndBlock } = await counts();
  assert.ok(tuneEndBlock >= 0 && tuneStartBlock - tuneEndBlock <= 1,
    `a tune ended at block ${tuneEndBlock}, the next started at block ${tuneStartBlock}`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the page\'s output plays every sample the game renders, in order and without a gap, while ' +
  'a picture is chosen and joins itself', async () => {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  // Every block of the mix the page hands to its audio thread (all the left samples, then all
  // the right ones), copied as it leaves.
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, 'language', { get: () => 'en-US' });
    window.sentBlocks = [];
    const post = MessagePort.prototype.postMessage;
    MessagePort.prototype.postMessage = function (message, ...rest) {
      if (message instanceof Float32Array) window.sentBlocks.push(message.slice());
      return post.call(this, message, ...rest);
    };
  });
  await page.setViewport({ width: 1400, height: 1050 });
  await page.goto(url);
  await closeTitle(page);
  // What leaves the page's output node, recorded on the audio thread.
  await page.evaluate(async () => {
    const { context, node } = Module.zz.audio;
    const code = `registerProcessor('recorder', class extends AudioWorkletProcessor {
      constructor() {
        super();
        this.left = new Float32Array(44100 * 30);
        this.right = new Float32Array(44100 * 30);
        this.frames = 0;
        this.port.onmessage = () => this.port.postMessage(
          [this.left.slice(0, this.frames), this.right.slice(0, this.frames)]);
      }
      process(inputs) {
        const input = inputs[0];
        if (input.length === 2 && this.frames + input[0].length <= this.left.length) {
          this.left.set(input[0], this.frames);
          this.right.set(input[1], this.frames);
          this.frames += input[0].length;
        }
        return true;
      }
    });`;
    await context.audioWorklet.addModule(
      URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
    const recorder = new AudioWorkletNode(context, 'recorder', {
      numberOfInputs: 1, numberOfOutputs: 1, outputChannelCount: [2], channelCount: 2,
      channelCountMode: 'explicit', channelInterpretation: 'discrete',
    });
    node.connect(recorder);
    recorder.connect(context.destination);
    window.recorder = recorder;
  });
  // The game busy meanwhile: a picture chosen, loaded and joining itself.
  await joinFirstPicture(page);
  await new Promise((r) => setTimeout(r, 3000));
  const heard = await page.evaluate(() => new Promise((resolve) => {
    window.recorder.port.onmessage = (e) => {
      const [left, right] = e.data;
      // The game's blocks end to end, each channel on its own.
      const total = window.sentBlocks.reduce((sum, b) => sum + b.length / 2, 0);
      const sentLeft = new Float32Array(total);
      const sentRight = new Float32Array(total);
      let at = 0;
      for (const b of window.sentBlocks) {
        const frames = b.length / 2;
        sentLeft.set(b.subarray(0, frames), at);
        sentRight.set(b.subarray(frames), at);
        at += frames;
      }
      // The recording from its first sound on must be one stretch of them.
      let first = 0;
      while (first < left.length && left[first] === 0 && right[first] === 0) ++first;
      let peak = 0;
      for (let i = first; i < left.length; ++i) {
        peak = Math.max(peak, Math.abs(left[i]), Math.abs(right[i]));
      }
      let matched = -1;
      for (let from = 0; from + left.length - first <= total && matched < 0; ++from) {
        if (sentLeft[from] !== left[first] || sentRight[from] !== right[first]) continue;
        let i = first;
        while (i < left.length && sentLeft[from + i - first] === left[i] &&
               sentRight[from + i - first] === right[i]) {
          ++i;
        }
        if (i === left.length) matched = from;
      }
      resolve({ recorded: left.length, first, peak, matched, blocks: window.sentBlocks.length });
    };
    window.recorder.port.postMessage(0);
  }));
  assert.ok(heard.recorded - heard.first > 44100 * 5, JSON.stringify(heard));
  assert.ok(heard.peak > 1000 / 32768, `the output held no tune: ${JSON.stringify(heard)}`);
  assert.ok(heard.matched >= 0,
    `the output is not the game's samples end to end: ${JSON.stringify(heard)}`);
  assert.deepEqual(errors, []);
  await page.close();
});
