// The show's page in a real browser (Debian's chromium, headless), against a local
// server started here. Run by tools/web-test.sh, which builds the page and the native
// references first:
//   node tests/web/webtest.js --page DIR --frames DIR --wav FILE --shots DIR
//        [--moments S,S,...] [--live SECONDS] [--figures]
// --frames: the native capture's PNG frames (frame n at floor(n x 1000 / 60) ms);
// --wav: xm2wav's render of the song's first seconds. --figures plays the whole show
// live and prints frames per second per state. Exits 1 on any failure.
'use strict';
const path = require('path');
const fs = require('fs');
const { spawn } = require('child_process');
const puppeteer = require('puppeteer-core');
const { readPng, readWav } = require('./files');

const args = {};
for (let i = 2; i < process.argv.length; ++i) {
  const a = process.argv[i];
  if (a === '--figures') args.figures = true;
  else args[a.replace(/^--/, '')] = process.argv[++i];
}
const root = path.resolve(__dirname, '../..');
const FramesPerSecond = 60;
const AudioRate = 44100;

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) ++failures;
}

// The frame shown at `seconds` on the capture's clock: the last n with
// floor(n x 1000 / 60) ms not after it.
function frameAt(seconds) {
  const ms = Math.floor(seconds * 1000 + 1e-6);
  let n = 0;
  while (Math.floor(((n + 1) * 1000) / FramesPerSecond) <= ms) ++n;
  return n;
}

function serve(dir, extra = []) {
  return new Promise((resolve, reject) => {
    const server = spawn(process.execPath, [path.join(root, 'web/serve.js'), dir, '0', ...extra]);
    server.stdout.once('data', (d) => resolve({ server, url: d.toString().trim() }));
    server.once('error', reject);
  });
}

async function newPage(browser, consoleErrors) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(m.text()); });
  page.on('pageerror', (e) => consoleErrors.push(e.message));
  return page;
}

async function canvasPixels(page) {
  const b64 = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return [c.width, c.height, btoa(s)];
  });
  return { width: b64[0], height: b64[1], rgba: Buffer.from(b64[2], 'base64') };
}

function differingPixels(web, native) {
  if (web.width !== native.width || web.height !== native.height) return -1;
  let differ = 0;
  for (let i = 0; i < web.width * web.height; ++i) {
    if (web.rgba[4 * i] !== native.rgb[3 * i] || web.rgba[4 * i + 1] !== native.rgb[3 * i + 1] ||
        web.rgba[4 * i + 2] !== native.rgb[3 * i + 2] || web.rgba[4 * i + 3] !== 255) ++differ;
  }
  return differ;
}

async function moments(browser, url, consoleErrors) {
  const states = new Set();
  for (const seconds of args.moments.split(',').map(Number)) {
    const page = await newPage(browser, consoleErrors);
    const started = Date.now();
    await page.goto(`${url}index.html?at=${seconds}`);
    await page.waitForFunction(() => ['held', 'unsupported'].includes(nyraPage.phase), { timeout: 600000, polling: 250 });
    const held = await page.evaluate(() => ({ frame: nyraPage.heldFrame, state: nyraPage.state, order: nyraPage.order }));
    const frame = frameAt(seconds);
    check(held.frame === frame, `?at=${seconds}: holds frame ${held.frame} (want ${frame}), state ${held.state}, ` +
          `order ${held.order}, drawn in ${((Date.now() - started) / 1000).toFixed(1)} s`);
    const native = readPng(path.join(args.frames, `frame${String(frame).padStart(6, '0')}.png`));
    const differ = differingPixels(await canvasPixels(page), native);
    check(differ === 0, `?at=${seconds}: the picture equals the native capture's frame ${frame} ` +
          `(${differ < 0 ? 'different size' : differ + ' pixels differ'})`);
    states.add(held.state);
    await page.screenshot({ path: path.join(args.shots, `at-${seconds}.png`) });
    await page.close();
  }
  for (const s of [0, 2, 3, 5]) check(states.has(s), `the moments include state ${s}`);
}

async function live(browser, url, consoleErrors) {
  const seconds = Number(args.live);
  const page = await newPage(browser, consoleErrors);
  await page.goto(`${url}index.html?handed=${seconds}${args.figures ? '&fps' : ''}`);
  await page.screenshot({ path: path.join(args.shots, 'start.png') });
  check(await page.$eval('#play', (b) => b.offsetParent !== null), 'the page shows its start button');
  await page.click('#play');
  await page.waitForFunction(() => nyraPage.handed !== null || nyraPage.phase === 'unsupported',
                             { timeout: (seconds + 120) * 1000, polling: 250 });
  const p = await page.evaluate(() => ({ phase: nyraPage.phase, orders: nyraPage.orders, frames: nyraPage.frames,
                                         first: nyraPage.firstPictureMs, firstShow: nyraPage.firstShowFrameMs,
                                         handed: nyraPage.handed && Array.from(nyraPage.handed) }));
  check(p.phase === 'playing', `live: playing (phase ${p.phase})`);
  const heard = p.orders.filter((o) => o >= 0);
  check(heard.length >= 2 && heard.every((o, i) => i === 0 || o > heard[i - 1]),
        `live: the heard order position moves forward: ${heard.join(' ')}`);
  check(p.frames >= seconds * 30, `live: ${p.frames} frames drawn in the first ${seconds} s of sound`);
  console.log(`     click to first picture ${p.first.toFixed(0)} ms, to first frame with sound ${p.firstShow.toFixed(0)} ms`);
  const wav = readWav(args.wav);
  const want = wav.samples.subarray(0, seconds * AudioRate * 2);
  let firstDiff = -1, differ = 0;
  for (let i = 0; i < want.length; ++i) if (p.handed[i] !== want[i]) { ++differ; if (firstDiff < 0) firstDiff = i; }
  check(wav.rate === AudioRate && wav.channels === 2 && p.handed.length === want.length && differ === 0,
        `live: the ${seconds} s of samples handed to Web Audio equal xm2wav's render ` +
        `(${differ} of ${want.length} differ${firstDiff >= 0 ? ', first at frame ' + (firstDiff >> 1) : ''})`);
  await page.screenshot({ path: path.join(args.shots, 'live.png') });
  if (args.figures) {
    await page.waitForFunction(() => nyraPage.phase === 'ended', { timeout: 300000, polling: 1000 });
    const f = await page.evaluate(() => nyraPage.figures());
    for (const [state, v] of Object.entries(f))
      console.log(`     state ${state}: ${v.fps.toFixed(1)} fps shown, ${v.drawFps.toFixed(0)} fps the show could draw, ${v.frames} frames`);
    await page.screenshot({ path: path.join(args.shots, 'end-of-song.png') });
    check(await page.$eval('#again', (b) => !b.hidden), 'the show ends by itself and offers to play again');
    await page.close();
    return;
  }
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => nyraPage.phase === 'ended', { timeout: 30000, polling: 100 });
  check(await page.$eval('#again', (b) => !b.hidden), 'Escape ends the show; the end shows "play again"');
  const end = await canvasPixels(page);
  let lit = 0;
  for (let i = 0; i < end.rgba.length; i += 4) if (end.rgba[i] | end.rgba[i + 1] | end.rgba[i + 2]) ++lit;
  check(lit > 0, `the last picture stays on the canvas (${lit} pixels not black)`);
  await page.screenshot({ path: path.join(args.shots, 'end.png') });
  const framesBefore = await page.evaluate(() => nyraPage.frames);
  await page.click('#again');
  await page.waitForFunction((n) => nyraPage.frames > n + 30, { timeout: 60000, polling: 250 }, framesBefore);
  check(await page.evaluate(() => nyraPage.phase === 'playing'), 'play again starts the show anew');
  await page.close();
}

async function unsupported(browser) {
  const { server, url } = await serve(args.page, ['--plain']);
  const page = await browser.newPage();
  await page.goto(`${url}index.html`);
  const shown = await page.evaluate(() => ({ phase: nyraPage.phase, text: document.getElementById('problem').textContent,
                                            visible: !document.getElementById('problem').hidden }));
  check(shown.phase === 'unsupported' && shown.visible && /threads/.test(shown.text),
        `served without cross-origin isolation, the page says why it cannot play: "${shown.text}"`);
  await page.screenshot({ path: path.join(args.shots, 'unsupported.png') });
  await page.close();
  server.kill();
}

(async () => {
  fs.mkdirSync(args.shots, { recursive: true });
  const { server, url } = await serve(args.page);
  const profile = fs.mkdtempSync('/tmp/nyra-chromium-');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', userDataDir: profile, protocolTimeout: 900000,
    args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--autoplay-policy=user-gesture-required'],
  });
  const consoleErrors = [];
  try {
    if (args.moments) await moments(browser, url, consoleErrors);
    if (args.live) await live(browser, url, consoleErrors);
    await unsupported(browser);
    check(consoleErrors.length === 0, `no error in the browser console${consoleErrors.length ? ': ' + consoleErrors.join(' | ') : ''}`);
  } catch (e) {
    check(false, `the browser test ran to its end: ${e.message}`);
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(failures ? `web test: ${failures} failed` : 'web test: all passed');
  process.exit(failures ? 1 : 0);
})();
