// Measures the browser page: its download size, the time from the page's start to the game's
// first screen, the CPU the browser uses while the game waits (by thread), and click-to-screen
// times.
// Usage (after scripts/web.sh --build-only and tests/web/run.sh's npm set-up):
//   node bench/web_measure.mjs [IDLE_SECONDS [OTHER_SITE...]]
// Each OTHER_SITE, a folder of another build of the page (an earlier version, kept aside), is
// measured idle in the same browser after this build's page, for a comparison side by side. The
// first page measured still shares the browser with its own thread pool's work after the loads
// above (up to half a percent more than a page measured later): compare builds measured later.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

import { clickScreen, launch, openGame, serve, waitForQuiet } from '../tests/web/lib.mjs';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const site = path.join(top, 'build-web/site');
const idleSeconds = Number(process.argv[2] || 10);
const otherSites = process.argv.slice(3).map((dir) => path.resolve(dir));

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

// The CPU time used so far by each thread of a process and all its descendants, in seconds, by
// a name of the process's kind and the thread's name (the scheduler's count, in nanoseconds).
function treeThreadSeconds(rootPid) {
  const parents = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      continue;
    }
  }
  const threads = new Map();
  for (const pid of parents.keys()) {
    let p = pid;
    while (p > 1 && p !== rootPid) p = parents.get(p) ?? 0;
    if (p !== rootPid) continue;
    let kind = 'browser';
    try {
      const command = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const type = /--type=([^\0 ]+)/.exec(command);
      const sub = /--utility-sub-type=([^\0 ]+)/.exec(command);
      if (sub) kind = sub[1].split('.')[0];
      else if (type) kind = type[1];
      for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
        const task = `/proc/${pid}/task/${tid}`;
        const thread = fs.readFileSync(`${task}/comm`, 'utf8').trim();
        const ns = Number(fs.readFileSync(`${task}/schedstat`, 'utf8').split(' ')[0]);
        threads.set(`${pid}/${tid}`, { name: `${kind}: ${thread}`, seconds: ns / 1e9 });
      }
    } catch {
      continue;
    }
  }
  return threads;
}

let raw = 0;
let packed = 0;
for (const name of fs.readdirSync(site).sort()) {
  const bytes = fs.readFileSync(path.join(site, name));
  const gz = zlib.gzipSync(bytes, { level: 9 }).length;
  console.log(`${name}: ${bytes.length} bytes, ${gz} gzip -9`);
  raw += bytes.length;
  packed += gz;
}
console.log(`download: ${raw} bytes, ${packed} gzip -9`);

const { server, url } = await serve(site);
const { browser, profile } = await launch();
try {
  const firsts = [];
  for (let i = 0; i < 5; ++i) {
    const page = await browser.newPage();
    await page.goto(url);
    await page.waitForFunction(() => Module.zz && Module.zz.presented > 0, { timeout: 15000 });
    firsts.push(await page.evaluate(() => Module.zz.firstPresentMs));
    await page.close();
  }
  console.log(`first screen after the page's start: ${firsts.map((t) => t.toFixed(0)).join(', ')} ms` +
              ` (median ${median(firsts).toFixed(0)})`);

  const { page } = await openGame(browser, url);

  // Click-to-screen: a press on the labels button, from the event to the canvas showing the
  // pressed button, polled at each frame of the page.
  const times = [];
  for (let i = 0; i < 10; ++i) {
    times.push(await page.evaluate(() => new Promise((resolve) => {
      const canvas = document.getElementById('screen');
      const context = canvas.getContext('2d');
      const box = canvas.getBoundingClientRect();
      const at = { clientX: box.left + (48.5 * box.width) / 640,
                   clientY: box.top + (230.5 * box.height) / 480, button: 0, bubbles: true,
                   isPrimary: true, pointerType: 'mouse' };
      const before = context.getImageData(27, 210, 44, 46).data.join();
      const start = performance.now();
      canvas.dispatchEvent(new PointerEvent('pointerdown', at));
      const poll = () => {
        if (context.getImageData(27, 210, 44, 46).data.join() !== before) {
          const ms = performance.now() - start;
          canvas.dispatchEvent(new PointerEvent('pointerup', at));
          resolve(ms);
        } else {
          requestAnimationFrame(poll);
        }
      };
      requestAnimationFrame(poll);
    })));
    await waitForQuiet(page, 600);
  }
  console.log(`click-to-screen: ${times.map((t) => t.toFixed(1)).join(', ')} ms` +
              ` (median ${median(times).toFixed(1)})`);

  // Idle: the main screen waiting for the player, its tune playing; then, in the same browser,
  // an empty page whose audio output plays only silence, the browser's own cost of sound; and an
  // empty page whose AudioWorklet plays nothing at the game's latency, the least any page pays
  // that plays through one.
  const pid = browser.process().pid;
  const idleShare = async (name) => {
    const before = treeThreadSeconds(pid);
    const wallBefore = Date.now();
    await new Promise((r) => setTimeout(r, idleSeconds * 1000));
    const after = treeThreadSeconds(pid);
    const wall = (Date.now() - wallBefore) / 1000;
    let cpu = 0;
    const parts = new Map();
    for (const [id, t] of after) {
      const used = t.seconds - (before.get(id)?.seconds ?? 0);
      cpu += used;
      parts.set(t.name, (parts.get(t.name) ?? 0) + used);
    }
    const share = (100 * cpu) / wall;
    console.log(`idle, ${name}: ${cpu.toFixed(2)} CPU seconds in ${wall.toFixed(1)} s by the ` +
                `browser's processes, ${share.toFixed(2)} % of a core`);
    const named = [...parts].filter(([, used]) => (100 * used) / wall >= 0.05)
      .sort((a, b) => b[1] - a[1]).map(([n, used]) => `${n} ${((100 * used) / wall).toFixed(2)}`);
    console.log(`  by thread (% of a core): ${named.join(', ')}`);
    return share;
  };
  // The game's page idle, with how often its audio thread took a block and its polling loop
  // woke.
  const idleGame = async (gamePage, name) => {
    const counts = () => gamePage.evaluate(() => [Module.zz.audioBlocks, Module.zz.idleWaits]);
    await waitForQuiet(gamePage, 2000);
    const [blocksBefore, waitsBefore] = await counts();
    const share = await idleShare(name);
    const [blocks, waits] = await counts();
    console.log(`  ${((blocks - blocksBefore) / idleSeconds).toFixed(1)} blocks of the mix and ` +
                `${((waits - waitsBefore) / idleSeconds).toFixed(1)} idle waits a second`);
    return share;
  };
  const game = await idleGame(page, 'the main screen with its tune');
  await page.close();
  const quiet = async (worklet) => {
    const empty = await browser.newPage();
    // A worklet is had only by a page of a secure origin: the icon, alone, from the test server.
    await empty.goto(worklet ? `${url}icon-192.png` : 'about:blank');
    await empty.evaluate(async (worklet) => {
      if (!worklet) {
        const context = new AudioContext({ sampleRate: 44100 });
        const source = context.createConstantSource();
        source.offset.value = 0;
        source.connect(context.destination);
        source.start();
        return context.resume();
      }
      const context = new AudioContext({ sampleRate: 44100, latencyHint: 'playback' });
      const code = 'registerProcessor("nothing", class extends AudioWorkletProcessor {' +
                   ' process() { return true; } });';
      await context.audioWorklet.addModule(
        URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
      new AudioWorkletNode(context, 'nothing', { numberOfInputs: 0, outputChannelCount: [2] })
        .connect(context.destination);
      return context.resume();
    }, worklet);
    await new Promise((r) => setTimeout(r, 2000));
    const share = await idleShare(worklet ? 'an empty page whose AudioWorklet plays nothing'
                                          : 'an empty page playing silence');
    await empty.close();
    return share;
  };
  const others = [];
  for (const dir of otherSites) {
    const other = await serve(dir);
    const opened = await openGame(browser, other.url);
    others.push([dir, await idleGame(opened.page, `the main screen with its tune, the build in ${dir}`)]);
    await opened.page.close();
    other.server.close();
  }
  const silence = await quiet(false);
  const nothing = await quiet(true);
  console.log(`the game's own share: ${(game - silence).toFixed(2)} % of a core` +
              ` (${(game - nothing).toFixed(2)} above an AudioWorklet that plays nothing)`);
  // The floor any page pays that plays through an AudioWorklet, and the game's page against it
  // (the aim: at most 1.5 times).
  console.log(`the game's page against an empty page whose AudioWorklet plays nothing: ` +
              `${(game / nothing).toFixed(2)} times (${game.toFixed(2)} and ${nothing.toFixed(2)} %)`);
  for (const [dir, share] of others) {
    console.log(`the own share of the build in ${dir}: ${(share - silence).toFixed(2)} % of a core`);
  }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
