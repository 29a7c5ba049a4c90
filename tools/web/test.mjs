// Plays the browser build as a player on a phone would: opens build/web in headless Chromium on
// a 405x720 touch screen, waits for the first frame, taps through the home screen, holds and
// lets go to dive, and checks what the pictures show. Screenshots go to docs/web-*.png.
//
//   node tools/web/test.mjs            (make web-test builds first and installs what is missing)
//   SEAWARD_WEB_SHOTS=/tmp/x node ...  screenshots elsewhere
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const site = path.join(root, 'build/web');
const shots = process.env.SEAWARD_WEB_SHOTS || path.join(root, 'docs');
const W = 405, H = 720;

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
  return ok;
}

// --- a static server for build/web ------------------------------------------------------------
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',  // instantiateStreaming insists on it
  '.data': 'application/octet-stream',
  '.png': 'image/png',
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
// Decodes a screenshot inside the page (the browser reads PNG; node alone does not) and returns
// its pixels scaled to w x h, RGBA.
async function pixels(page, png, w, h) {
  const data = await page.evaluate(async ({b64, w, h}) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0, w, h);
    return Array.from(g.getImageData(0, 0, w, h).data);
  }, {b64: png.toString('base64'), w, h});
  return {w, h, data};
}
const at = (p, x, y) => p.data.slice((y * p.w + x) * 4, (y * p.w + x) * 4 + 3);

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
// The home screen's play button is the big green disc: its centre, in CSS pixels.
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
  return n > p.w * p.h * 0.01 ? {x: (sx / n + 0.5) * W / p.w, y: (sy / n + 0.5) * H / p.h} : null;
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

// Saves a half-size copy: enough to see what happened, small in the repository.
async function shot(page, name, keep = true) {
  const png = await page.screenshot({clip: {x: 0, y: 0, width: W, height: H}});
  const small = await page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = Math.round(img.width / 2);
    c.height = Math.round(img.height / 2);
    c.getContext('2d').drawImage(img, 0, 0, c.width, c.height);
    return c.toDataURL('image/png').split(',')[1];
  }, png.toString('base64'));
  if (keep) {
    fs.mkdirSync(shots, {recursive: true});
    fs.writeFileSync(path.join(shots, `web-${name}.png`), Buffer.from(small, 'base64'));
  }
  return pixels(page, png, 135, 240);
}

// --- touch --------------------------------------------------------------------------------------
// Playwright only taps; a hold needs the browser's own touch events.
async function touch(cdp, type, x, y) {
  await cdp.send('Input.dispatchTouchEvent', {
    type,
    touchPoints: type === 'touchEnd' ? [] : [{x, y, id: 1, radiusX: 4, radiusY: 4, force: 1}],
  });
}
// The saves as the browser holds them: the store's file, read back into key -> value.
async function saves(page) {
  const text = await page.evaluate(() => {
    try {
      return new TextDecoder().decode(Module.FS.readFile('/saves/settings.txt'));
    } catch (e) {
      return '';
    }
  });
  const out = new Map();
  for (const line of text.split('\n').slice(1)) {
    const m = line.match(/^([it]) (\d+) ([\s\S]*)$/);
    if (!m) continue;
    const key = m[3].slice(0, Number(m[2]));
    out.set(key, m[1] === 'i' ? Number(m[3].slice(key.length + 1)) : m[3].slice(key.length + 1));
  }
  return out;
}
const savedInt = async (page, key) => (await saves(page)).get(key) || 0;

const scene = (page) => page.evaluate(() => (window.Module && Module.seawardScene) || '');
const frames = (page) => page.evaluate(() => (window.Module && Module.seawardFrames) || 0);
async function waitForScene(page, names, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (names.includes(await scene(page))) return true;
    await page.waitForTimeout(100);
  }
  return false;
}
// Frames that really advance: a stuck loop or a paused game shows the same count.
async function framesPerSecond(page) {
  const a = await frames(page);
  await page.waitForTimeout(1000);
  return (await frames(page)) - a;
}

// --- the run ------------------------------------------------------------------------------------
async function main() {
  if (!fs.existsSync(path.join(site, 'seaward.wasm'))) {
    console.error(`no ${site}/seaward.wasm: run make web first`);
    process.exit(2);
  }
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}/`;
  const args = ['--headless', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  // SEAWARD_WEB_FLAGS="--disable-webgl" tries the page as a phone without WebGL would see it.
  if (process.env.SEAWARD_WEB_FLAGS) args.push(...process.env.SEAWARD_WEB_FLAGS.split(/\s+/));
  const browser = await chromium.launch({executablePath: '/usr/bin/chromium', args});
  const context = await browser.newContext({
    viewport: {width: W, height: H}, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
  });
  const page = await context.newPage();
  const errors = [];
  const log = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => {
    log.push(m.text());
    if (m.type() === 'error') errors.push(m.text());
  });
  page.on('requestfailed', (r) => errors.push(`request failed: ${r.url()}`));
  page.on('response', (r) => {
    if (r.status() >= 400) errors.push(`${r.status()} ${r.url()}`);
  });
  const cdp = await context.newCDPSession(page);

  try {
    const t0 = Date.now();
    await page.goto(base);
    const started = await page
        .waitForFunction(() => window.Module && Module.seawardFrames > 0, null, {timeout: 60000})
        .then(() => true, () => false);
    if (!check(started, `first frame on screen (${Date.now() - t0} ms after opening the page)`)) {
      const status = await page.evaluate(() => document.getElementById('status')?.textContent);
      console.log(`page says: ${status}`);
      return;
    }
    const layout = await page.evaluate(() => {
      const c = document.getElementById('canvas').getBoundingClientRect();
      return {
        w: c.width, h: c.height, scrollW: document.documentElement.scrollWidth,
        scrollH: document.documentElement.scrollHeight,
        loading: getComputedStyle(document.getElementById('loading')).display,
        touchAction: getComputedStyle(document.body).touchAction,
      };
    });
    check(layout.w === W && layout.h === H, `the canvas covers the screen (${layout.w}x${layout.h})`);
    check(layout.scrollW <= W && layout.scrollH <= H, 'the page has nothing to scroll');
    check(layout.loading === 'none', 'the loading text is gone');
    check(layout.touchAction === 'none', 'the browser leaves touches to the game');

    // Past the loading screen.
    await waitForScene(page, ['HOME', 'GAMEPLAY'], 15000);
    await page.waitForTimeout(1500);
    let current = await scene(page);
    const first = await shot(page, current === 'HOME' ? 'home' : 'start');
    check(colourCount(first) > 8, `a picture, not a blank canvas (${colourCount(first)} colours)`);
    check(skyShare(first) > 0.5, `sky colours at the top (${Math.round(100 * skyShare(first))}%)`);
    const fps = await framesPerSecond(page);
    check(fps >= 20, `the game runs (${fps} frames in a second)`);

    if (current === 'HOME') {
      const play = greenDisc(first);
      check(play !== null, 'the home screen shows its green play button');
      await page.touchscreen.tap(play ? play.x : W / 2, play ? play.y : H / 2);
      check(await waitForScene(page, ['GAMEPLAY'], 10000), 'a tap on the home screen starts a run');
      // Browsers hold sound back until the first touch; SDL resumes it then.
      const sound = await page.evaluate(
          () => (Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state) || 'none');
      check(sound === 'running', `sound is on after the first touch (${sound})`);
      current = await scene(page);
    }
    check(current === 'GAMEPLAY', `playing (${current})`);
    // The run fades in.
    await page.waitForTimeout(2500);
    const ready = await shot(page, 'ready', false);
    check(skyShare(ready) > 0.3, `sky above the ladder (${Math.round(100 * skyShare(ready))}%)`);

    // Hold to crouch, let go to jump, and in the air tap the right half to steer clear of the
    // ladder into the sea. A bird may still get in the way: a player tries again.
    const dives = () => savedInt(page, 'Achievement');
    const before = await dives();
    let dived = false;
    for (let attempt = 1; attempt <= 3 && !dived; attempt++) {
      await touch(cdp, 'touchStart', W / 2, H / 2);
      await page.waitForTimeout(700);
      const crouch = await shot(page, 'crouch');
      await touch(cdp, 'touchEnd', W / 2, H / 2);
      await page.waitForTimeout(250);
      await touch(cdp, 'touchStart', W * 0.85, H * 0.5);
      await touch(cdp, 'touchEnd', W * 0.85, H * 0.5);
      await page.waitForTimeout(350);
      const air = await shot(page, 'jump');
      if (attempt === 1) {
        check(difference(ready, air) > 0.02,
            `the jump changes the picture (${(100 * difference(ready, air)).toFixed(1)}% of it)`);
        check(difference(crouch, air) > 0.01, 'the character left the ladder');
      }
      await page.waitForTimeout(1500);
      await shot(page, 'splash', false);
      await page.waitForTimeout(2500);
      dived = (await dives()) > before;
      console.log(`     dive ${attempt}: ${dived ? 'into the sea' : 'missed'}`);
    }
    check(dived, 'a dive by touch counts as a successful dive');
    const after = await shot(page, 'dive');
    check(colourCount(after) > 8, 'still a picture after the dive');
    check(skyShare(after) > 0.3, `sky above the grown ladder (${Math.round(100 * skyShare(after))}%)`);
    // Leaving the page (another tab, another app) pauses the run behind its pause panel.
    const playing = await shot(page, 'playing', false);
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
    await page.waitForTimeout(800);
    const paused = await shot(page, 'paused');
    check(difference(playing, paused) > 0.1,
        `leaving the page pauses the game (${(100 * difference(playing, paused)).toFixed(1)}% changed)`);
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('focus')));
    const resume = greenDisc(paused);
    check(resume !== null, 'the pause panel offers its green button to go on');
    if (resume) {
      await page.touchscreen.tap(resume.x, resume.y);
      await page.waitForTimeout(800);
      const back = await shot(page, 'resumed', false);
      check(difference(paused, back) > 0.1, 'its button takes the panel away');
    }

    check(errors.length === 0, `no errors on the page${errors.length ? ': ' + errors.join(' | ') : ''}`);

    // The saves live in the browser: after a reload every value is back.
    const saved = await saves(page);
    check(saved.size > 0, `the run saved ${saved.size} values`);
    await page.waitForFunction(() => !(Module.seawardSaves && Module.seawardSaves.busy));
    await page.reload();
    await page.waitForFunction(() => window.Module && Module.seawardFrames > 0, null,
        {timeout: 60000});
    const again = await saves(page);
    const lost = [...saved].filter(([k, v]) => again.get(k) !== v).map(([k]) => k);
    check(lost.length === 0, `the saves survive a reload${lost.length ? ': lost ' + lost : ''}`);
  } finally {
    if (process.env.SEAWARD_WEB_LOG) console.log(log.join('\n'));
    await browser.close();
    server.close();
  }
}

await main();
if (failures.length) {
  console.log(`\n${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('\nall checks passed');
