// A run recorded in the browser plays the same on the desktop: opens build/web?record in headless
// Chromium as a touch phone, plays a run to its game over by touch alone (CDP
// Input.dispatchTouchEvent; the page is read through CDP Runtime.evaluate, which is no gesture),
// takes the replay the page offers, and plays it with the desktop build headless, which checks
// that it ends in the same scene, after the same frames, with the same saves.
//
//   node tools/web/replay_test.mjs            needs build/web (make web) and build/release
//   node tools/web/replay_test.mjs --fixture  also keeps the replay as the desktop test's fixture
import {spawnSync} from 'node:child_process';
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
const desktop = path.join(root, 'build/release/seaward');
const fixture = path.join(root, 'tests/fixtures/replays/browser.replay');
const PHONE = {width: 390, height: 844};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
  return ok;
}

function serve() {
  const types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript',
    '.wasm': 'application/wasm', '.png': 'image/png', '.json': 'application/json'};
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const rel = decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname);
    const file = path.join(site, path.normalize(rel));
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end('not found');
      return;
    }
    res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The home screen's play button is a big green disc: its centre in CSS pixels, from a PNG of the
// page (8-bit RGB or RGBA, filters 0-4).
function greenDisc(buf) {
  let at = 8, w = 0, h = 0, type = 0;
  const idat = [];
  while (at < buf.length) {
    const len = buf.readUInt32BE(at);
    const tag = buf.toString('latin1', at + 4, at + 8);
    const body = buf.subarray(at + 8, at + 8 + len);
    if (tag === 'IHDR') [w, h, type] = [body.readUInt32BE(0), body.readUInt32BE(4), body[9]];
    else if (tag === 'IDAT') idat.push(body);
    at += 12 + len;
  }
  const bpp = type === 6 ? 4 : 3, stride = w * bpp;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  let prev = Buffer.alloc(stride), sx = 0, sy = 0, n = 0;
  for (let y = 0; y < h; y++) {
    const f = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
      const p = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f];
      line[i] = (line[i] + p) & 255;
    }
    for (let x = 0; x < w; x++) {
      const [r, g, bl] = [line[x * bpp], line[x * bpp + 1], line[x * bpp + 2]];
      if (g > 150 && g > r + 50 && g > bl + 50) sx += x, sy += y, n++;
    }
    prev = line;
  }
  return n > w * h * 0.01 ? {x: sx / n + 0.5, y: sy / n + 0.5} : null;
}

async function main() {
  if (!fs.existsSync(path.join(site, 'seaward.wasm')) || !fs.existsSync(desktop)) {
    console.error('needs build/web (make web) and build/release/seaward (make build)');
    process.exit(2);
  }
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'seaward-replay-'));
  const args = ['--headless', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium', args, viewport: PHONE, deviceScaleFactor: 3,
    hasTouch: true, isMobile: true,
  });
  try {
    const page = context.pages()[0] || await context.newPage();
    const cdp = await context.newCDPSession(page);
    const js = async (expression) => {
      const r = await cdp.send('Runtime.evaluate', {expression, returnByValue: true});
      return r.exceptionDetails ? undefined : r.result.value;
    };
    const waitFor = async (expression, ms) => {
      for (const end = Date.now() + ms; Date.now() < end; await sleep(20))
        if (await js(expression)) return true;
      return false;
    };
    const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: type === 'touchEnd' ? [] : [{x, y, id: 1, radiusX: 4, radiusY: 4, force: 1}],
    });
    const scene = () => js(`(window.Module && Module.seawardScene) || ''`);

    await page.goto(`${base}?record&lang=en`);
    if (!check(await waitFor(`window.Module && Module.seawardScene === 'HOME'`, 60000),
        'the home screen comes up')) return;
    await sleep(1500);
    const shot = await cdp.send('Page.captureScreenshot',
        {format: 'png', clip: {x: 0, y: 0, ...PHONE, scale: 1}});
    const play = greenDisc(Buffer.from(shot.data, 'base64'));
    await touch('touchStart', play ? play.x : PHONE.width / 2, play ? play.y : PHONE.height / 2);
    await sleep(60);
    await touch('touchEnd', 0, 0);
    if (!check(await waitFor(`Module.seawardScene === 'GAMEPLAY'`, 10000), 'a touch starts a run'))
      return;

    // Dive until the hearts are gone: hold, let go, and steer once in the air.
    const end = Date.now() + 120000;
    for (let dive = 0; (await scene()) === 'GAMEPLAY' && Date.now() < end; dive++) {
      await sleep(1500);
      await touch('touchStart', PHONE.width / 2, PHONE.height / 2);
      await sleep(300 + 40 * (dive % 5));
      await touch('touchEnd', 0, 0);
      await sleep(200 + 30 * (dive % 7));
      const x = dive % 2 ? PHONE.width * 0.8 : PHONE.width * 0.2;
      await touch('touchStart', x, PHONE.height * 0.55);
      await sleep(50);
      await touch('touchEnd', 0, 0);
      await sleep(1800);
    }
    check(await waitFor(`typeof Module.seawardReplay === 'string'`, 15000),
        'at game over the page offers the replay');
    const text = await js('Module.seawardReplay');
    if (!text) return;
    const lines = text.trim().split('\n').map((l) => JSON.parse(l));
    check(lines[0].seaward_replay === 1 && 'end' in lines[lines.length - 1],
        `a whole replay (${lines.length} lines, ${lines[lines.length - 1].end} frames)`);
    check(lines.some((l) => l.dt !== undefined), 'it steps by the frame times the browser measured');
    const file = path.join(site, 'browser.replay');
    fs.writeFileSync(file, text);

    const r = spawnSync(desktop, ['--headless', '--replay', file], {encoding: 'utf8',
      env: {...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy'}});
    check(r.status === 0, `the desktop build plays it to the same end and saves (exit ${r.status})` +
        (r.stderr ? `\n${r.stderr}` : ''));
    if (process.argv.includes('--fixture') && r.status === 0) {
      fs.mkdirSync(path.dirname(fixture), {recursive: true});
      fs.writeFileSync(fixture, text);
      console.log(`kept as ${path.relative(root, fixture)}`);
    }
  } finally {
    await context.close();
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
