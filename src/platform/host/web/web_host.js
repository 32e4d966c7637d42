// The page's side of the browser host: the canvas, the pointer and keys, the audio output, the
// game's sleeps and the downloads. The game calls in through Module.zz (web_host.cpp).
Module.zz = (function () {
  const kWidth = 640;
  const kHeight = 480;
  const kAudioRate = 44100;
  const kAudioFrames = 2048;  // about 46 ms a block
  const kPress = 1, kRelease = 2, kKey = 3;
  // Added to the kind of a press or release that came from a finger on a touch screen.
  const kTouch = 0x10;

  const z = {
    queue: [],
    canvas: null,
    context: null,
    image: null,
    wake: null,
    // The game's sleep is a polling loop's, waiting for the player.
    waitingIdle: false,
    audio: null,
    running: false,
    cursorShown: false,
    // Frames of the page's canvas shown so far (the tests and the measurements wait on it).
    presented: 0,
    firstPresentMs: -1,
    // Sleeps of a polling loop waiting for the player: the game is ready for input.
    idleWaits: 0,
    // Blocks of the mix handed to the audio thread, and the loudest sample in them.
    audioBlocks: 0,
    audioPeak: 0,
    // Tunes started, and the count of blocks when the last tune started and when one last ended.
    tunesStarted: 0,
    tuneStartBlock: -1,
    tuneEndBlock: -1,
    // Keys of the player's that reached the game.
    keysTaken: 0,
    // The page's music switch, as the player left it on an earlier visit: on unless switched off.
    music: readMusicSwitch(),
    // The game's sleep that ended while the page was hidden: it ends when the page shows again.
    parked: null,
    // The keys the page passes by the browser's name, with the game's code of each (a character,
    // or 0x100 plus the scan code of an extended key): the game's own table (platform/host/keys.h)
    // fills it before the game starts.
    keys: {},
  };


  function readMusicSwitch() {
    try {
      return window.localStorage.getItem('zigzaggo-music') !== 'off';
    } catch (e) {
      // A browser that keeps nothing for the page: the music plays.
      return true;
    }
  }

  function push(entry) {
    z.queue.push(entry);
    // Input ends the game's sleep at once.
    if (z.wake) z.wake();
  }

  // The screen pixel under a page position; the canvas shows the screen scaled and centred.
  function screenPoint(event) {
    const r = z.canvas.getBoundingClientRect();
    const x = Math.floor((event.clientX - r.left) * kWidth / r.width);
    const y = Math.floor((event.clientY - r.top) * kHeight / r.height);
    return [Math.min(kWidth - 1, Math.max(0, x)), Math.min(kHeight - 1, Math.max(0, y))];
  }

  function pointer(kind, event) {
    // The left button, or a finger (a pointer the browser takes away has no button). Only the
    // first finger on the screen counts: a second one, or a palm, is not a second pointer.
    if (event.button > 0 || !event.isPrimary) return;
    event.preventDefault();
    // A button pressed on the screen and let go beside it is still let go, as with a mouse
    // driver.
    if (kind === kPress) {
      // Keys go to the game again after a click on it, whatever page button had them.
      if (document.activeElement !== z.canvas) z.canvas.focus({ preventScroll: true });
      try {
        z.canvas.setPointerCapture(event.pointerId);
      } catch (e) {
        // A pointer the browser does not know (an event made by a script) has nothing to capture.
      }
    }
    startAudio();
    resumeAudio();
    const [x, y] = screenPoint(event);
    const touch = event.pointerType === 'touch' ? kTouch : 0;
    push(((kind | touch) << 24) | (x << 12) | y);
  }

  function key(event) {
    if (!z.running || event.ctrlKey || event.altKey || event.metaKey) return;
    // A button of the page that has the focus takes its keys as any button does (Enter and Space
    // press it); the game has the keys while its screen or nothing of the page has the focus.
    const focused = document.activeElement;
    if (focused && focused !== z.canvas && focused !== document.body &&
        focused !== document.documentElement) {
      return;
    }
    // Tab moves between the page's buttons and the game's screen: the game has no use for it.
    if (event.key === 'Tab') return;
    let code = 0;
    if (Object.prototype.hasOwnProperty.call(z.keys, event.key)) {
      code = z.keys[event.key];
    } else if (event.key.length === 1) {
      const c = event.key.charCodeAt(0);
      if (c >= 0x20 && c < 0x7f) code = c;
    }
    if (code === 0) return;
    event.preventDefault();
    ++z.keysTaken;
    startAudio();
    push((kKey << 24) | code);
  }

  // A finger lets the page make sound only when it is lifted (a mouse button already when it is
  // pressed): the output opened at the touch is resumed then.
  function resumeAudio() {
    // A hidden page stays silent until it shows again.
    if (document.hidden) return;
    if (z.audio && z.audio.context.state === 'suspended') z.audio.context.resume();
  }

  // The audio thread's side of the output: it plays the blocks the game renders (all the left
  // samples, then all the right ones) and asks for the next one while it still holds at least one
  // block, so it never runs dry while the game waits. It asks by handing back the block it has
  // just played, which the game fills again: between blocks the page does nothing for the sound,
  // and nothing is made anew for a block or a render quantum.
  const kWorklet = `
    class ZzOutput extends AudioWorkletProcessor {
      constructor() {
        super();
        this.blocks = [];
        this.at = 0;
        this.held = 0;
        this.asked = false;
        this.played = null;
        this.port.onmessage = (e) => {
          this.blocks.push(e.data);
          this.held += e.data.length / 2;
          this.asked = false;
        };
      }
      process(inputs, outputs) {
        const left = outputs[0][0];
        const right = outputs[0][1];
        const frames = left.length;
        let i = 0;
        while (i < frames && this.blocks.length) {
          const block = this.blocks[0];
          const size = block.length / 2;
          const n = Math.min(frames - i, size - this.at);
          for (let k = 0, from = this.at; k < n; ++k, ++from) {
            left[i + k] = block[from];
            right[i + k] = block[size + from];
          }
          i += n;
          this.at += n;
          this.held -= n;
          if (this.at === size) {
            this.played = this.blocks.shift();
            this.at = 0;
          }
        }
        // What the game has not rendered yet plays as silence (the outputs come zeroed).
        if (!this.asked && this.held < ${kAudioFrames}) {
          this.asked = true;
          const played = this.played;
          this.played = null;
          if (played) this.port.postMessage(played, [played.buffer]);
          else this.port.postMessage(${kAudioFrames});
        }
        return true;
      }
    }
    registerProcessor('zz-output', ZzOutput);
  `;

  // Fills a block of the mix for the audio thread, the left channel and then the right: the one
  // it handed back, or a new one of `frames` frames.
  function renderBlock(played) {
    const block = typeof played === 'number' ? new Float32Array(2 * played) : played;
    const frames = block.length / 2;
    const at = z.running ? Module._zz_web_audio(frames, z.music ? 1 : 0) : 0;
    if (at) {
      block.set(HEAPF32.subarray(at >> 2, (at >> 2) + 2 * frames));
      z.audioPeak = Module._zz_web_audio_peak();
    } else {
      block.fill(0);
    }
    ++z.audioBlocks;
    return block;
  }

  // Browsers let a page make sound only after the player's first click or key.
  function startAudio() {
    if (z.audio || !z.running) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    let context;
    try {
      // Music, not a game of reflexes: the larger output buffers of playback wake the audio
      // threads less often.
      context = new Context({ sampleRate: kAudioRate, latencyHint: 'playback' });
    } catch (e) {
      return;
    }
    if (!context.audioWorklet) return;
    z.audio = { context, node: null };
    const url = URL.createObjectURL(new Blob([kWorklet], { type: 'text/javascript' }));
    context.audioWorklet.addModule(url).then(() => {
      URL.revokeObjectURL(url);
      const node = new AudioWorkletNode(context, 'zz-output', {
        numberOfInputs: 0,
        outputChannelCount: [2],
      });
      node.port.onmessage = (e) => {
        const block = renderBlock(e.data);
        node.port.postMessage(block, [block.buffer]);
        // A tune has ended: a polling loop waiting for the player looks again now, in this same
        // turn of the page, to start the next one.
        if (!Module._zz_web_music_news()) return;
        z.tuneEndBlock = z.audioBlocks;
        if (z.wake && z.waitingIdle) z.wake();
      };
      node.connect(context.destination);
      context.resume();
      z.audio.node = node;
    }, () => {});
  }

  // A hidden page makes no sound and does no work: its output stands still, and so does the game
  // at its next sleep, until the page shows again and both go on where they stood.
  function visibilityChanged() {
    if (document.hidden) {
      if (z.audio && z.audio.context.state === 'running') z.audio.context.suspend();
      return;
    }
    resumeAudio();
    const parked = z.parked;
    z.parked = null;
    if (parked) parked();
  }

  // The page's music switch: the background music stops where it is and goes on from there when
  // switched on again; the choice is kept for the next visit.
  z.setMusic = function (on) {
    z.music = !!on;
    try {
      window.localStorage.setItem('zigzaggo-music', z.music ? 'on' : 'off');
    } catch (e) {
      // Kept for this visit only.
    }
  };

  // One of the page's own words, in the game's language.
  z.word = function (name, text) {
    for (const element of document.querySelectorAll(`[data-word="${name}"]`)) {
      element.textContent = text;
    }
  };

  z.language = function (code) {
    document.documentElement.lang = code;
  };

  z.start = function () {
    z.canvas = document.getElementById('screen');
    z.context = z.canvas.getContext('2d', { alpha: false });
    z.canvas.addEventListener('pointerdown', (e) => pointer(kPress, e));
    z.canvas.addEventListener('pointerup', (e) => pointer(kRelease, e));
    // A touch the browser takes over (the system's own gesture) lets go where it was.
    z.canvas.addEventListener('pointercancel', (e) => pointer(kRelease, e));
    z.canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    document.addEventListener('keydown', key);
    document.addEventListener('visibilitychange', visibilityChanged);
    z.running = true;
    // The page's buttons, now in the game's language.
    const tools = document.getElementById('tools');
    if (tools) tools.hidden = false;
    if (Module.onStart) Module.onStart();
  };

  z.takeInput = function () {
    return z.queue.length ? z.queue.shift() : 0;
  };

  z.present = function (rgba) {
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, kWidth * kHeight * 4);
    if (!z.image) z.image = new ImageData(kWidth, kHeight);
    z.image.data.set(bytes);
    z.context.putImageData(z.image, 0, 0);
    if (z.firstPresentMs < 0) {
      z.firstPresentMs = performance.now();
      if (Module.onFirstScreen) Module.onFirstScreen();
    }
    ++z.presented;
  };

  z.mode = function (graphics) {
    // The text screen starts black; the game draws its lines on the canvas as it writes them.
    if (!graphics) {
      z.context.fillStyle = '#000';
      z.context.fillRect(0, 0, kWidth, kHeight);
      z.cursor(1);
    }
  };

  // The game has ended, after its farewell: the page offers a new game, which reloads it.
  z.ended = function () {
    z.running = false;
    if (z.audio) z.audio.context.close();
    z.audio = null;
    const again = document.getElementById('again');
    if (!again) return;
    again.hidden = false;
    again.focus();
  };

  z.tuneStarted = function () {
    ++z.tunesStarted;
    z.tuneStartBlock = z.audioBlocks;
  };

  z.cursor = function (shown) {
    z.canvas.style.cursor = shown ? 'default' : 'none';
  };

  z.hasAudio = function () {
    return !!(window.AudioContext || window.webkitAudioContext);
  };

  // Sleeps up to `ms`; input ends the sleep early. A sleep of 0 only lets the browser run what
  // waits (input, frames, audio), without the delay of a timer.
  z.sleep = function (ms, idle) {
    if (idle) ++z.idleWaits;
    return new Promise((resolve) => {
      let timer = 0;
      const done = () => {
        if (z.wake !== done) return;
        if (document.hidden) {
          z.parked = done;
          return;
        }
        z.wake = null;
        z.waitingIdle = false;
        if (timer) clearTimeout(timer);
        resolve();
      };
      z.wake = done;
      z.waitingIdle = !!idle;
      if (ms > 0) {
        timer = setTimeout(done, ms);
      } else {
        const channel = new MessageChannel();
        channel.port1.onmessage = done;
        channel.port2.postMessage(0);
      }
    });
  };

  z.download = function (bytes, name, mime) {
    const url = URL.createObjectURL(new Blob([bytes], { type: mime }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  };

  return z;
})();
