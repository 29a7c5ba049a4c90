// Plays the browser build as a player on a phone would: opens build/web in headless Chromium as a
// 390x844 touch phone at device pixel ratio 3, and touches it only through the browser's input
// protocol (CDP Input.dispatchTouchEvent). Everything the test reads from the page goes through
// CDP Runtime.evaluate and screenshots through CDP Page.captureScreenshot, neither of which the
// browser counts as a user gesture, so what works here works for a finger: sound after the first
// tap, a dive, leaving the page and coming back, a save that survives closing the browser at
// once. Then the same page in landscape. Warnings fail the test as errors do.
//
//   node tools/web/test.mjs            (make web-test builds first and installs what is missing)
//   SEAWARD_WEB_SHOTS=dir node ...     where the screenshots go (default build/web-shots)
//   SEAWARD_WEB_LOG=1 node ...         print the page's console
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const site = path.join(root, 'build/web');
const shots = process.env.SEAWARD_WEB_SHOTS || path.join(root, 'build/web-shots');
const PHONE = {width: 390, height: 844};
const RATIO = 3;

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// --- a static server for build/web ------------------------------------------------------------
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',  // instantiateStreaming insists on it
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};
function serve() {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const rel = decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname);
    const file = path.join(site, path.normalize(rel));
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end('not found');
      return;
    }
    res.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// --- reading pictures ---------------------------------------------------------------------------
// A PNG from the browser's screenshot, decoded here (8-bit RGB or RGBA, not interlaced).
function decodePng(buf) {
  let at = 8, w = 0, h = 0, type = 0;
  const idat = [];
  while (at < buf.length) {
    const len = buf.readUInt32BE(at);
    const tag = buf.toString('latin1', at + 4, at + 8);
    const body = buf.subarray(at + 8, at + 8 + len);
    if (tag === 'IHDR') {
      w = body.readUInt32BE(0);
      h = body.readUInt32BE(4);
      type = body[9];
    } else if (tag === 'IDAT') {
      idat.push(body);
    }
    at += 12 + len;
  }
  const bpp = type === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = w * bpp;
  const px = Buffer.alloc(w * h * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < h; y++) {
    const f = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let p = 0;
      if (f === 1) p = a;
      else if (f === 2) p = b;
      else if (f === 3) p = (a + b) >> 1;
      else if (f === 4) {
        const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + p) & 255;
    }
    for (let x = 0; x < w; x++) {
      px[(y * w + x) * 4] = line[x * bpp];
      px[(y * w + x) * 4 + 1] = line[x * bpp + 1];
      px[(y * w + x) * 4 + 2] = line[x * bpp + 2];
      px[(y * w + x) * 4 + 3] = 255;
    }
    prev = line;
  }
  return {w, h, data: px};
}
const at = (p, x, y) => p.data.subarray((y * p.w + x) * 4, (y * p.w + x) * 4 + 3);

// The top of the picture is sky: a light, clear blue, brighter in blue than in red.
function skyShare(p) {
  let sky = 0, n = 0;
  for (let y = Math.floor(p.h * 0.02); y < p.h * 0.2; y += 2) {
    for (let x = 0; x < p.w; x += 3) {
      const [r, g, b] = at(p, x, y);
      if (b >= 170 && b > r + 40 && g > r) sky++;
      n++;
    }
  }
  return sky / n;
}
// How many different colours (in 32-level steps) the picture has: a blank canvas has one.
function colourCount(p) {
  const seen = new Set();
  for (let i = 0; i < p.data.length; i += 4) {
    seen.add((p.data[i] >> 3) << 10 | (p.data[i + 1] >> 3) << 5 | (p.data[i + 2] >> 3));
  }
  return seen.size;
}
// The home screen's play button and the pause panel's go-on button are big green discs: the
// centre, in CSS pixels (the screenshots are taken at one pixel per CSS pixel).
function greenDisc(p) {
  let sx = 0, sy = 0, n = 0;
  for (let y = 0; y < p.h; y++) {
    for (let x = 0; x < p.w; x++) {
      const [r, g, b] = at(p, x, y);
      if (g > 150 && g > r + 50 && g > b + 50) {
        sx += x;
        sy += y;
        n++;
      }
    }
  }
  return n > p.w * p.h * 0.01 ? {x: sx / n + 0.5, y: sy / n + 0.5} : null;
}
function difference(a, b) {
  let changed = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    const d = Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) +
        Math.abs(a.data[i + 2] - b.data[i + 2]);
    if (d > 48) changed++;
  }
  return changed / (a.data.length / 4);
}

// Messages that come from the test machine, not from the game:
//  - with --disable-gpu, Chromium composites in software and reads the WebGL canvas back every
//    frame, which its GL layer reports as a stall; a phone composites on its GPU.
//  - SDL2's web audio is a ScriptProcessorNode, which Chromium calls deprecated (it still plays);
//    moving the sound to an AudioWorklet is left for later.
const machineMessages = [/GL Driver Message .*GPU stall due to ReadPixels/,
  /The ScriptProcessorNode is deprecated/];
const fromMachine = (text) => machineMessages.some((re) => re.test(text));

// --- a phone in the browser ---------------------------------------------------------------------
// One page, driven and read only through CDP. Warnings and errors from the page's console, from
// the browser itself (the Log domain: autoplay refusals, interventions) and failed requests are
// collected in `problems`.
class Phone {
  static async open(context, name) {
    const page = context.pages()[0] || await context.newPage();
    const phone = new Phone(page, await context.newCDPSession(page), name);
    await phone.cdp.send('Log.enable');
    phone.cdp.on('Log.entryAdded', ({entry}) => {
      if ((entry.level === 'warning' || entry.level === 'error') && !fromMachine(entry.text))
        phone.problems.push(`${entry.level}: ${entry.text}`);
    });
    page.on('pageerror', (e) => phone.problems.push(String(e)));
    page.on('console', (m) => {
      phone.log.push(m.text());
      if ((m.type() === 'error' || m.type() === 'warning') && !fromMachine(m.text()))
        phone.problems.push(`${m.type()}: ${m.text()}`);
    });
    page.on('requestfailed', (r) => phone.problems.push(`request failed: ${r.url()}`));
    page.on('response', (r) => {
      if (r.status() >= 400) phone.problems.push(`${r.status()} ${r.url()}`);
    });
    return phone;
  }
  constructor(page, cdp, name) {
    Object.assign(this, {page, cdp, name, problems: [], log: []});
  }
  // An expression's value, read without acting as the player.
  async js(expression) {
    const r = await this.cdp.send('Runtime.evaluate', {expression, returnByValue: true});
    return r.exceptionDetails ? undefined : r.result.value;
  }
  async touch(type, x, y) {
    await this.cdp.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: type === 'touchEnd' ? [] : [{x, y, id: 1, radiusX: 4, radiusY: 4, force: 1}],
    });
  }
  async tap(x, y) {
    await this.touch('touchStart', x, y);
    await sleep(60);
    await this.touch('touchEnd', x, y);
  }
  // The screen at one pixel per CSS pixel; kept under `name` when given.
  async shot(name) {
    const {width, height} = this.page.viewportSize();
    const r = await this.cdp.send('Page.captureScreenshot',
        {format: 'png', clip: {x: 0, y: 0, width, height, scale: 1}});
    const png = Buffer.from(r.data, 'base64');
    if (name) {
      fs.mkdirSync(shots, {recursive: true});
      fs.writeFileSync(path.join(shots, `web-${this.name}-${name}.png`), png);
    }
    return decodePng(png);
  }
  // Headless Chromium keeps every page visible, so the test makes the page what a phone's browser
  // makes it when another app comes to the front: document.visibilityState "hidden", the
  // visibilitychange event, and no animation frames until it is shown again (they wait). No
  // blur, no focus change.
  async hide() {
    await this.js(`(() => {
      window.seawardHeldFrames = [];
      window.seawardFrameRequest = window.requestAnimationFrame;
      window.requestAnimationFrame = (f) => { window.seawardHeldFrames.push(f); return 0; };
      Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => 'hidden'});
      Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});
      document.dispatchEvent(new Event('visibilitychange'));
    })()`);
  }
  async show() {
    await this.js(`(() => {
      delete document.visibilityState;
      delete document.hidden;
      window.requestAnimationFrame = window.seawardFrameRequest;
      document.dispatchEvent(new Event('visibilitychange'));
      for (const f of window.seawardHeldFrames.splice(0)) window.requestAnimationFrame(f);
    })()`);
  }
  scene() { return this.js(`(window.Module && Module.seawardScene) || ''`); }
  frames() { return this.js(`(window.Module && Module.seawardFrames) || 0`); }
  async waitFor(expression, ms) {
    const end = Date.now() + ms;
    while (Date.now() < end) {
      if (await this.js(expression)) return true;
      await sleep(20);
    }
    return false;
  }
  waitForScene(names, ms) {
    return this.waitFor(`${JSON.stringify(names)}.includes(window.Module && Module.seawardScene)`, ms);
  }
  // The saves as the page holds them: the store's file, read back into key -> value.
  async saves() {
    const text = await this.js(`(() => {
      try { return new TextDecoder().decode(Module.FS.readFile('/saves/settings.txt')); }
      catch (e) { return ''; } })()`) || '';
    const out = new Map();
    for (const line of text.split('\n').slice(1)) {
      const m = line.match(/^([it]) (\d+) ([\s\S]*)$/);
      if (!m) continue;
      const key = m[3].slice(0, Number(m[2]));
      out.set(key, m[1] === 'i' ? Number(m[3].slice(key.length + 1)) : m[3].slice(key.length + 1));
    }
    return out;
  }
  async saved(key) { return (await this.saves()).get(key) || 0; }
  audio() {
    return this.js(`(window.Module && Module.SDL2 && Module.SDL2.audioContext &&
        Module.SDL2.audioContext.state) || 'none'`);
  }
}

// Hold to crouch, let go to jump, and in the air tap the right half to steer clear of the ladder.
async function jump(phone, onCrouch) {
  const {width: W, height: H} = PHONE;
  await phone.touch('touchStart', W / 2, H / 2);
  await sleep(700);
  if (onCrouch) await onCrouch();
  await phone.touch('touchEnd', W / 2, H / 2);
  await sleep(250);
  await phone.tap(W * 0.85, H * 0.5);
}

// Dives until one counts (a bird may get in the way: a player tries again). `watch` runs as soon
// as the saved count goes up.
async function dive(phone, {onCrouch, onAir, watch} = {}) {
  const before = await phone.saved('Achievement');
  for (let attempt = 1; attempt <= 3; attempt++) {
    await jump(phone, onCrouch && (() => onCrouch(attempt)));
    if (onAir) await onAir(attempt);
    const end = Date.now() + 6000;
    while (Date.now() < end) {
      if ((await phone.saved('Achievement')) > before) {
        if (watch) await watch();
        console.log(`     dive ${attempt}: into the sea`);
        return true;
      }
      await sleep(15);
    }
    console.log(`     dive ${attempt}: missed`);
  }
  return false;
}

const chromeArgs = () => {
  const args = ['--headless', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // SEAWARD_WEB_FLAGS="--disable-webgl" tries the page as a phone without WebGL would see it.
  if (process.env.SEAWARD_WEB_FLAGS) args.push(...process.env.SEAWARD_WEB_FLAGS.split(/\s+/));
  return args;
};
const phoneContext = (profile, viewport = PHONE) => chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium', args: chromeArgs(), viewport, deviceScaleFactor: RATIO,
  isMobile: true, hasTouch: true,
});

function noProblems(phone) {
  check(phone.problems.length === 0,
      `no warnings or errors (${phone.name})${phone.problems.length ? ': ' + phone.problems.join(' | ') : ''}`);
  if (process.env.SEAWARD_WEB_LOG) console.log(phone.log.join('\n'));
}

// --- portrait: the whole visit ------------------------------------------------------------------
async function portrait(base, profile) {
  const {width: W, height: H} = PHONE;
  let context = await phoneContext(profile);
  let phone = await Phone.open(context, 'phone');
  try {
    const t0 = Date.now();
    await phone.page.goto(base);
    if (!check(await phone.waitFor('window.Module && Module.seawardFrames > 0', 60000),
        `first frame on screen (${Date.now() - t0} ms after opening the page)`)) {
      console.log(`page says: ${await phone.js(`document.getElementById('status')?.textContent`)}`);
      return;
    }
    const layout = await phone.js(`(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return {w: r.width, h: r.height, scrollW: document.documentElement.scrollWidth,
        scrollH: document.documentElement.scrollHeight, pixelW: c.width, pixelH: c.height,
        loading: getComputedStyle(document.getElementById('loading')).display,
        touchAction: getComputedStyle(document.body).touchAction};
    })()`);
    check(layout.w === W && layout.h === H, `the canvas covers the screen (${layout.w}x${layout.h})`);
    check(layout.scrollW <= W && layout.scrollH <= H, 'the page has nothing to scroll');
    check(layout.loading === 'none', 'the loading text is gone');
    check(layout.touchAction === 'none', 'the browser leaves touches to the game');
    check(await phone.waitForScene(['HOME'], 15000), 'the home screen comes up');
    await sleep(1500);

    // The first touch: nothing before it may count as one (a screenshot from the test's side
    // does not). It starts a run, and the sound with it.
    check((await phone.audio()) !== 'running', `no sound before the first touch (${await phone.audio()})`);
    const home = await phone.shot('home');
    check(colourCount(home) > 8, `a picture, not a blank canvas (${colourCount(home)} colours)`);
    check(skyShare(home) > 0.5, `sky colours at the top (${Math.round(100 * skyShare(home))}%)`);
    const play = greenDisc(home);
    check(play !== null, 'the home screen shows its green play button');
    await phone.tap(play ? play.x : W / 2, play ? play.y : H / 2);
    check(await phone.waitForScene(['GAMEPLAY'], 10000), 'a tap on the home screen starts a run');
    await phone.waitFor(`Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state === 'running'`, 1000);
    const sound = await phone.audio();
    check(sound === 'running', `sound is on after the first touch (${sound})`);

    const f0 = await phone.frames();
    await sleep(1000);
    const fps = (await phone.frames()) - f0;
    check(fps >= 20, `the game runs (${fps} frames in a second)`);
    // The run fades in.
    await sleep(1500);
    const ready = await phone.shot('ready');
    check(skyShare(ready) > 0.3, `sky above the ladder (${Math.round(100 * skyShare(ready))}%)`);

    let crouch = null;
    const dived = await dive(phone, {
      onCrouch: async (attempt) => {
        if (attempt === 1) crouch = await phone.shot('crouch');
      },
      onAir: async (attempt) => {
        if (attempt !== 1) return;
        await sleep(350);
        const air = await phone.shot('jump');
        check(difference(ready, air) > 0.02,
            `the jump changes the picture (${(100 * difference(ready, air)).toFixed(1)}% of it)`);
        check(difference(crouch, air) > 0.01, 'the character left the ladder');
      },
    });
    check(dived, 'a dive by touch counts as a successful dive');
    await sleep(3000);
    const after = await phone.shot('dive');
    check(skyShare(after) > 0.3, `sky above the grown ladder (${Math.round(100 * skyShare(after))}%)`);

    // Another app comes to the front in the middle of a jump: the page is hidden with no blur and
    // gets no animation frames, so it must pause from the event itself.
    await jump(phone);
    await sleep(150);
    await phone.hide();
    const stopped = {frames: await phone.frames(), time: await phone.js('Module.seawardTime')};
    check(await phone.js('Module.seawardPaused === true && Module.seawardTimeScale === 0'),
        'hidden: the game is paused at once, its clock stopped');
    check((await phone.audio()) === 'suspended', `hidden: the sound is silent (${await phone.audio()})`);
    await sleep(500);
    check((await phone.frames()) === stopped.frames, 'hidden: nothing is drawn');
    await phone.show();
    await phone.waitFor(`Module.seawardFrames > ${stopped.frames + 10}`, 3000);
    const time = await phone.js('Module.seawardTime');
    check(Math.abs(time - stopped.time) < 1e-3,
        `back: the dive is where it was (game time ${stopped.time.toFixed(3)} -> ${time.toFixed(3)})`);
    check((await phone.audio()) === 'running', `back: the sound is back (${await phone.audio()})`);
    const paused = await phone.shot('paused');
    const resume = greenDisc(paused);
    check(resume !== null, 'back: the pause panel is up with its green button to go on');
    if (resume) {
      await phone.tap(resume.x, resume.y);
      check(await phone.waitFor('Module.seawardTimeScale > 0', 6000), 'its button takes the game on');
    }
    await sleep(4000);

    // A dive's save, then the browser closed at once: it is there when the phone opens the game
    // again.
    let count = 0;
    const kept = await dive(phone, {
      watch: async () => {
        count = await phone.saved('Achievement');
        await context.close();
        context = null;
      },
    });
    if (!check(kept, 'a second dive counts')) return;
    noProblems(phone);
    context = await phoneContext(profile);
    phone = await Phone.open(context, 'phone-again');
    await phone.page.goto(base);
    await phone.waitFor('window.Module && Module.seawardFrames > 0', 60000);
    const again = await phone.saved('Achievement');
    check(again === count, `a save made just before the browser closed is kept (${count} -> ${again})`);
    noProblems(phone);
  } finally {
    if (context) await context.close();
  }
}

// --- landscape ----------------------------------------------------------------------------------
async function landscape(base, profile) {
  const context = await phoneContext(profile, {width: PHONE.height, height: PHONE.width});
  const phone = await Phone.open(context, 'landscape');
  try {
    await phone.page.goto(base);
    check(await phone.waitFor('window.Module && Module.seawardFrames > 0', 60000),
        'landscape: the first frame on screen');
    await phone.waitForScene(['HOME'], 15000);
    await sleep(1000);
    const pic = await phone.shot('home');
    check(colourCount(pic) > 8, `landscape: a picture (${colourCount(pic)} colours)`);
    noProblems(phone);
  } finally {
    await context.close();
  }
}

async function main() {
  if (!fs.existsSync(path.join(site, 'seaward.wasm'))) {
    console.error(`no ${site}/seaward.wasm: run make web first`);
    process.exit(2);
  }
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'seaward-phone-'));
  try {
    await portrait(base, path.join(profile, 'portrait'));
    await landscape(base, path.join(profile, 'landscape'));
  } finally {
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

await main();
if (failures.length) {
  console.log(`\n${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('\nall checks passed');
