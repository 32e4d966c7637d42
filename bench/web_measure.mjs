// Measures the browser page: its download size, the time from the page's start to the game's
// first screen, the CPU the browser uses while the game waits, and click-to-screen times.
// Usage (after scripts/web.sh --build-only and tests/web/run.sh's npm set-up):
//   node bench/web_measure.mjs [IDLE_SECONDS]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

import { clickScreen, launch, openGame, serve, waitForQuiet } from '../tests/web/lib.mjs';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const site = path.join(top, 'build-web/site');
const idleSeconds = Number(process.argv[2] || 10);

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

// The CPU seconds used so far by a process and all its descendants.
function treeCpuSeconds(rootPid) {
  const parents = new Map();
  const cpu = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue;
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parents.set(Number(name), Number(fields[1]));
    cpu.set(Number(name), Number(fields[11]) + Number(fields[12]));
  }
  let ticks = 0;
  for (const [pid, t] of cpu) {
    for (let p = pid; p > 1; p = parents.get(p) ?? 0) {
      if (p === rootPid) {
        ticks += t;
        break;
      }
    }
  }
  return ticks / 100;  // USER_HZ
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
  // an empty page whose audio output plays only silence, the browser's own cost of sound.
  const pid = browser.process().pid;
  const idleShare = async (name) => {
    const cpuBefore = treeCpuSeconds(pid);
    const wallBefore = Date.now();
    await new Promise((r) => setTimeout(r, idleSeconds * 1000));
    const cpu = treeCpuSeconds(pid) - cpuBefore;
    const wall = (Date.now() - wallBefore) / 1000;
    const share = (100 * cpu) / wall;
    console.log(`idle, ${name}: ${cpu.toFixed(2)} CPU seconds in ${wall.toFixed(1)} s by the ` +
                `browser's processes, ${share.toFixed(2)} % of a core`);
    return share;
  };
  await waitForQuiet(page, 2000);
  const game = await idleShare('the main screen with its tune');
  await page.close();
  const empty = await browser.newPage();
  await empty.goto('about:blank');
  await empty.evaluate(() => {
    const context = new AudioContext({ sampleRate: 44100 });
    const source = context.createConstantSource();
    source.offset.value = 0;
    source.connect(context.destination);
    source.start();
    return context.resume();
  });
  await new Promise((r) => setTimeout(r, 2000));
  const silence = await idleShare('an empty page playing silence');
  console.log(`the game's own share: ${(game - silence).toFixed(2)} % of a core`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
