// What the browser tests share: a static server for build/web, a phone in headless Chromium
// driven and read only through CDP (nothing that counts as a user gesture), and what they read
// in its pictures.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
// SEAWARD_WEB_SITE=dir plays another build (another checkout's, to compare figures).
export const site = process.env.SEAWARD_WEB_SITE ? path.resolve(process.env.SEAWARD_WEB_SITE) :
    path.join(root, 'build/web');
export const shots = process.env.SEAWARD_WEB_SHOTS || path.join(root, 'build/web-shots');
export const PHONE = {width: 390, height: 844};
export const RATIO = 3;
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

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
// `from` is the folder, or a function that says which folder to serve at each request (a test
// that publishes a new build while a phone has the old one). `server.requests` lists the paths
// asked for.
export function serve(from = site) {
  const requests = [];
  const server = http.createServer((req, res) => {
    const dir = typeof from === 'function' ? from() : from;
    const url = new URL(req.url, 'http://localhost');
    requests.push(url.pathname);
    const rel = decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname);
    const file = path.join(dir, path.normalize(rel));
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end('not found');
      return;
    }
    res.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    fs.createReadStream(file).pipe(res);
  });
  server.requests = requests;
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// --- reading pictures ---------------------------------------------------------------------------
// A PNG from the browser's screenshot, decoded here (8-bit RGB or RGBA, not interlaced).
export function decodePng(buf) {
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
export function skyShare(p) {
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
// How many rows of the picture are bars: (nearly) black from edge to edge.
export function blackRows(p) {
  let rows = 0;
  for (let y = 0; y < p.h; y++) {
    let dark = true;
    for (let x = 0; x < p.w && dark; x += 5) {
      const [r, g, b] = at(p, x, y);
      dark = r < 24 && g < 24 && b < 24;
    }
    if (dark) rows++;
  }
  return rows;
}
// How many different colours (in 32-level steps) the picture has: a blank canvas has one.
export function colourCount(p) {
  const seen = new Set();
  for (let i = 0; i < p.data.length; i += 4) {
    seen.add((p.data[i] >> 3) << 10 | (p.data[i + 1] >> 3) << 5 | (p.data[i + 2] >> 3));
  }
  return seen.size;
}
// The home screen's play button and the pause panel's go-on button are big green discs: the
// centre, in CSS pixels (the screenshots are taken at one pixel per CSS pixel).
export function greenDisc(p) {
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
// The part of a picture around (x, y), w by h CSS pixels.
export function crop(p, x, y, w, h) {
  const x0 = Math.max(0, Math.round(x - w / 2)), y0 = Math.max(0, Math.round(y - h / 2));
  const cw = Math.min(p.w - x0, Math.round(w)), ch = Math.min(p.h - y0, Math.round(h));
  const data = Buffer.alloc(cw * ch * 4);
  for (let row = 0; row < ch; row++)
    p.data.copy(data, row * cw * 4, ((y0 + row) * p.w + x0) * 4, ((y0 + row) * p.w + x0 + cw) * 4);
  return {w: cw, h: ch, data};
}
export function difference(a, b) {
  let changed = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    const d = Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) +
        Math.abs(a.data[i + 2] - b.data[i + 2]);
    if (d > 48) changed++;
  }
  return changed / (a.data.length / 4);
}

// Messages that come from the test machine, not from the game: with --disable-gpu, Chromium
// composites in software and reads the WebGL canvas back every frame, which its GL layer reports
// as a stall; a phone composites on its GPU.
const machineMessages = [/GL Driver Message .*GPU stall due to ReadPixels/];
const fromMachine = (text) => machineMessages.some((re) => re.test(text));

// --- a phone in the browser ---------------------------------------------------------------------
// One page, driven and read only through CDP. Warnings and errors from the page's console, from
// the browser itself (the Log domain: autoplay refusals, interventions) and failed requests are
// collected in `problems`.
export class Phone {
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
    const r = await this.cdp.send('Runtime.evaluate', {expression, returnByValue: true, awaitPromise: true});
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
  // Where the game shows the UI object at `path` (the centre, in CSS pixels), or null.
  where(path) {
    return this.js(`window.Module && Module.ccall ? (Module.ccall('seaward_page_where', null,
        ['string'], [${JSON.stringify(path)}]), Module.seawardWhere) : null`);
  }
  // A finger on the game's button at `path`; false if it is not on screen.
  async tapOn(path) {
    const at = await this.where(path);
    const {width, height} = this.page.viewportSize();
    if (!at || at.x < 0 || at.y < 0 || at.x > width || at.y > height) return false;
    await this.tap(at.x, at.y);
    return true;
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
    return this.js(`(window.Module && Module.seawardAudio && Module.seawardAudio.state) || 'none'`);
  }
}

// Hold to crouch, let go to jump, and in the air tap the right half to steer clear of the ladder.
export const chromeArgs = () => {
  const args = ['--headless', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // SEAWARD_WEB_FLAGS="--disable-webgl" tries the page as a phone without WebGL would see it.
  if (process.env.SEAWARD_WEB_FLAGS) args.push(...process.env.SEAWARD_WEB_FLAGS.split(/\s+/));
  return args;
};
export const phoneContext = (profile, viewport = PHONE) => chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium', args: chromeArgs(), viewport, deviceScaleFactor: RATIO,
  isMobile: true, hasTouch: true,
});

