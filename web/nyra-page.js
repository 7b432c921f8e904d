// The page around the show: the start button (sound needs a gesture), the canvas the
// show's pictures land on, keys, full screen, the end with "play again", and the
// figures. Address parameters:
//   ?at=SECONDS  draw the show on the capture's virtual clock up to that moment,
//                silently, and hold that frame (no start button)
//   ?fps         show frames per second per state, live
//   ?unpaced     present as fast as the show draws instead of once per animation frame
//   ?handed=S    keep the first S seconds of samples handed to Web Audio (nyraPage.handed)
'use strict';
const params = new URLSearchParams(location.search);
const $ = (id) => document.getElementById(id);
const canvas = $('screen');
const context2d = canvas.getContext('2d');
const AudioRate = 44100; // the show's wave-out rate; platform/web/webaudio.cpp expects it
const keyCodes = { Escape: 0x1B, F1: 0x70, F2: 0x71, F3: 0x72, F4: 0x73, F5: 0x74 };

// What tests and curious people can read: window.nyraPage.
const page = window.nyraPage = {
  phase: 'title', // title, loading, playing, ended, drawing, held, unsupported
  clickAt: 0, firstPictureMs: -1, firstShowFrameMs: -1,
  frames: 0, state: -1, order: -1, orders: [], stats: {}, handed: null, heldFrame: -1,
};
function setPhase(p) { page.phase = p; document.body.dataset.phase = p; }
setPhase('title');

function missingFeatures(needAudio) {
  const missing = [];
  if (typeof WebAssembly !== 'object') missing.push('WebAssembly');
  if (typeof SharedArrayBuffer !== 'function' || !self.crossOriginIsolated)
    missing.push('WebAssembly threads (shared memory; the page must be served cross-origin isolated)');
  if (needAudio && (typeof AudioContext !== 'function' || typeof AudioWorkletNode !== 'function'))
    missing.push('Web Audio with audio worklets');
  return missing;
}

function showProblem(text) {
  $('start').hidden = true;
  const p = $('problem');
  p.textContent = text;
  p.hidden = false;
  setPhase('unsupported');
}

let image = null;
let ticksAddress = 0;
function statsFor(state) {
  return page.stats[state] || (page.stats[state] = { frames: 0, firstAt: 0, lastAt: 0, workMs: 0 });
}

var Module = window.Module = {
  arguments: [],
  print: (t) => console.log(t),
  printErr: (t) => console.warn(t),
  // One picture from the show's thread (RGBA bytes in the wasm memory).
  nyraDraw(pixels, width, height, state, order, workMs, ticks) {
    if (!image || image.width !== width || image.height !== height) {
      canvas.width = width;
      canvas.height = height;
      image = context2d.createImageData(width, height);
    }
    image.data.set(HEAPU8.subarray(pixels, pixels + width * height * 4));
    context2d.putImageData(image, 0, 0);
    ticksAddress = ticks;
    const now = performance.now();
    if (page.firstPictureMs < 0) page.firstPictureMs = now - page.clickAt;
    if (page.firstShowFrameMs < 0 && order >= 0 && state >= 0 && page.audioOpened)
      page.firstShowFrameMs = now - page.clickAt;
    ++page.frames;
    page.state = state;
    if (order !== page.order) page.orders.push(order);
    page.order = order;
    if (page.phase === 'playing' && state >= 0) {
      const s = statsFor(state);
      if (s.frames === 0) s.firstAt = now;
      s.lastAt = now;
      ++s.frames;
      s.workMs += workMs;
    }
  },
  nyraAudioOpen(share, channels) {
    if (!audio || audio.context.state !== 'running') return 0;
    const keepSeconds = Number(params.get('handed') || 0);
    audio.node.port.postMessage({ memory: HEAPU8.buffer, share, channels,
                                  keepFrames: Math.round(keepSeconds * AudioRate) });
    page.audioOpened = true;
    return 1;
  },
  nyraEnded(result) {
    page.result = result;
    setPhase('ended');
    $('again').hidden = false;
  },
  nyraHeld(held, frame) {
    page.heldFrame = held;
    page.wantedFrame = frame;
    setPhase('held');
  },
};

// Frames per second per state: shown frames over the state's time on screen, and the
// rate the show could draw at (frames over the time it spent drawing them).
page.figures = function () {
  const out = {};
  for (const [state, s] of Object.entries(page.stats)) {
    const seconds = (s.lastAt - s.firstAt) / 1000;
    out[state] = { frames: s.frames, fps: seconds > 0 ? (s.frames - 1) / seconds : 0,
                   drawFps: s.workMs > 0 ? s.frames / (s.workMs / 1000) : 0 };
  }
  return out;
};

function animationTick() {
  // Paces the show's presents: one per animation frame (platform/web/canvassink.cpp).
  if (ticksAddress) {
    Atomics.add(HEAP32, ticksAddress >> 2, 1);
    Atomics.notify(HEAP32, ticksAddress >> 2);
  }
  requestAnimationFrame(animationTick);
}

function loadShow() {
  const script = document.createElement('script');
  script.src = 'nyra.js';
  script.onerror = () => showProblem('The show could not be loaded (nyra.js).');
  document.body.appendChild(script);
  requestAnimationFrame(animationTick);
}

let audio = null;
async function start() {
  page.clickAt = performance.now();
  $('start').hidden = true;
  setPhase('loading');
  try {
    const context = new AudioContext({ sampleRate: AudioRate, latencyHint: 'interactive' });
    await context.audioWorklet.addModule('nyra-audio.js');
    const node = new AudioWorkletNode(context, 'nyra-ring',
                                      { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
    node.connect(context.destination);
    node.port.onmessage = (e) => { if (e.data.handed) page.handed = e.data.handed; };
    await context.resume();
    audio = { context, node };
  } catch (e) {
    showProblem('Web Audio could not start here: ' + e.message);
    return;
  }
  if (params.has('unpaced')) Module.arguments.push('--unpaced');
  setPhase('playing');
  loadShow();
}

function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else document.documentElement.requestFullscreen().catch(() => {});
}

document.addEventListener('keydown', (e) => {
  if (e.key === 'F11') {
    e.preventDefault();
    toggleFullScreen();
    return;
  }
  const code = keyCodes[e.key];
  if (code === undefined) return;
  e.preventDefault(); // F1 is help and F5 reload to the browser
  if (page.phase === 'playing' && Module._nyra_page_key && !e.repeat) Module._nyra_page_key(code, 1);
});
document.addEventListener('keyup', (e) => {
  const code = keyCodes[e.key];
  if (code !== undefined && page.phase === 'playing' && Module._nyra_page_key) Module._nyra_page_key(code, 0);
});
canvas.addEventListener('dblclick', toggleFullScreen);
$('again').addEventListener('click', () => {
  $('again').hidden = true;
  page.stats = {};
  setPhase('playing');
  Module._nyra_page_replay();
});

if (params.has('fps')) {
  const box = $('stats');
  box.hidden = false;
  setInterval(() => {
    const f = page.figures();
    box.textContent = Object.keys(f).map((s) =>
      `state ${s}: ${f[s].fps.toFixed(1)} fps shown, ${f[s].drawFps.toFixed(0)} fps drawn`).join('\n');
  }, 1000);
}

const at = params.get('at');
if (at !== null) {
  $('start').hidden = true;
  const missing = missingFeatures(false);
  if (missing.length) showProblem('This browser cannot run the show: it lacks ' + missing.join(', ') + '.');
  else {
    Module.arguments.push('--at', at);
    setPhase('drawing');
    loadShow();
  }
} else {
  const missing = missingFeatures(true);
  if (missing.length) showProblem('This browser cannot play the show: it lacks ' + missing.join(', ') + '.');
  else $('play').addEventListener('click', start);
}
