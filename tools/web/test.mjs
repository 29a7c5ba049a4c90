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
import os from 'node:os';
import path from 'node:path';
import {PHONE, Phone, blackRows, colourCount, crop, difference, greenDisc, phoneContext, serve,
  site, skyShare, sleep} from './phone.mjs';
import {hearts} from './hearts.mjs';
import {install} from './install.mjs';
import {away} from './away.mjs';

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
  return ok;
}

// How many of the game's sounds are playing now (a paused one keeps its place but plays not).
const playingVoices = `Object.values((window.Module && Module.seawardAudioVoices) || {})
    .filter((v) => v.node).length`;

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
    await phone.js('Module.seawardVibrated = null');
    await jump(phone, onCrouch && (() => onCrouch(attempt)));
    if (onAir) await onAir(attempt);
    const end = Date.now() + 6000;
    while (Date.now() < end) {
      if ((await phone.saved('Achievement')) > before) {
        phone.splashBuzz = await phone.js('Module.seawardVibrated');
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
    check(layout.pixelW === W * 2 && layout.pixelH === H * 2,
        `the canvas draws at pixel ratio 2, not the phone's 3 (${layout.pixelW}x${layout.pixelH})`);
    check(await phone.waitForScene(['HOME'], 15000), 'the home screen comes up');
    await sleep(1500);

    // The first touch: nothing before it may count as one (a screenshot from the test's side
    // does not). It starts a run, and the sound with it.
    check((await phone.audio()) !== 'running', `no sound before the first touch (${await phone.audio()})`);
    const home = await phone.shot('home');
    check(colourCount(home) > 8, `a picture, not a blank canvas (${colourCount(home)} colours)`);
    check(skyShare(home) > 0.5, `sky colours at the top (${Math.round(100 * skyShare(home))}%)`);
    // A 9:19.5 phone is all game: no bars above or below the picture.
    check(blackRows(home) === 0, `the picture fills the phone, top to bottom (${blackRows(home)} black rows)`);
    const play = greenDisc(home);
    check(play !== null, 'the home screen shows its green play button');
    await phone.tap(play ? play.x : W / 2, play ? play.y : H / 2);
    check(await phone.waitForScene(['GAMEPLAY'], 10000), 'a tap on the home screen starts a run');
    await phone.waitFor(`Module.seawardAudio && Module.seawardAudio.state === 'running'`, 1000);
    const sound = await phone.audio();
    check(sound === 'running', `sound is on after the first touch (${sound})`);

    const f0 = await phone.frames();
    await sleep(1000);
    const fps = (await phone.frames()) - f0;
    check(fps >= 10, `the game runs (${fps} frames in a second)`);
    const playing = await phone.js(playingVoices);
    check(playing >= 1, `the music plays on the browser's audio thread (${playing} sounds playing)`);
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
    check(phone.splashBuzz === 12, `the splash asks for a 12 ms tick (${phone.splashBuzz})`);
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
    // A frame the browser had already promised before the page went hidden may still land.
    await sleep(100);
    const heldAt = await phone.frames();
    await sleep(500);
    check((await phone.frames()) === heldAt, 'hidden: nothing is drawn');
    await phone.show();
    await phone.waitFor(`Module.seawardFrames > ${stopped.frames + 10}`, 3000);
    const time = await phone.js('Module.seawardTime');
    check(Math.abs(time - stopped.time) < 1e-3,
        `back: the dive is where it was (game time ${stopped.time.toFixed(3)} -> ${time.toFixed(3)})`);
    check((await phone.audio()) === 'running', `back: the sound is back (${await phone.audio()})`);
    const paused = await phone.shot('paused');
    const resume = greenDisc(paused);
    check(resume !== null, 'back: the pause panel is up with its green button to go on');
    await sleep(500);
    const under = await phone.js(playingVoices);
    check(under === 0, `back: the music stays paused under the pause panel (${under} sounds playing)`);
    if (resume) {
      await phone.tap(resume.x, resume.y);
      check(await phone.waitFor('Module.seawardTimeScale > 0', 6000), 'its button takes the game on');
      check(await phone.waitFor(`${playingVoices} >= 1`, 2000), 'and the music with it');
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

    // The back button on the home screen asks before leaving; the page stays.
    await phone.waitForScene(['HOME'], 15000);
    await sleep(2000);
    const resting = await phone.shot();
    const address = phone.page.url();
    await phone.page.goBack({waitUntil: 'commit'}).catch(() => {});
    await sleep(800);
    const asked = await phone.shot('back');
    check(phone.page.url() === address && (await phone.scene()) === 'HOME',
        'the back button keeps the page');
    check(difference(resting, asked) > 0.1,
        `the back button brings up the exit dialog (${(100 * difference(resting, asked)).toFixed(1)}% changed)`);

    // Installed from the first visit, the game plays with no network.
    check(await phone.waitFor('navigator.serviceWorker && navigator.serviceWorker.controller !== null', 10000),
        'the service worker keeps the game');
    await context.setOffline(true);
    await phone.page.reload();
    check(await phone.waitFor('window.Module && Module.seawardFrames > 0', 30000), 'offline: the game starts');
    check(await phone.waitForScene(['HOME'], 15000), 'offline: the home screen comes up');
    await context.setOffline(false);
    noProblems(phone);
  } finally {
    if (context) await context.close();
  }
}

// --- the buzz and its switch -------------------------------------------------------------------
// The sea is made deadly here (?set=, the command line's --set), so that every dive is a hit.
async function buzz(base, profile) {
  const context = await phoneContext(profile);
  const phone = await Phone.open(context, 'buzz');
  // A page opened with ?set= plays on a copy of the saves, so a hit is read from the buzz it asks
  // for: the dive into the deadly sea is over well within 6 s, with a buzz or without one.
  const hit = async () => {
    await phone.js('Module.seawardVibrated = null');
    await jump(phone);
    for (const end = Date.now() + 6000; Date.now() < end; await sleep(15)) {
      const ms = await phone.js('Module.seawardVibrated');
      if (ms !== null && ms !== undefined) return ms;
    }
    return null;
  };
  // A finger tries again, as a player does, when the home screen was not yet taking touches.
  const press = async (path, done) => {
    await phone.waitForScene(['HOME'], 20000);
    await sleep(1200);
    for (let i = 0; i < 3; i++) {
      await phone.tapOn(path);
      if (await phone.waitFor(done, 4000)) return true;
    }
    return false;
  };
  const play = async () => {
    const on = await press('Canvas/Play', `Module.seawardScene === 'GAMEPLAY'`);
    await sleep(2500);
    return on;
  };
  // The settings panel, come to rest; the picture of its vibration button.
  const settings = async (name) => {
    const shown = `Module.seawardHost.some((m) => m.text === 'OpenSettingPanel' && m.at > ${
      await phone.js('performance.now()')})`;
    if (!await press('Canvas/Bottom/Settings', shown)) return {at: null};
    // At rest: on screen and still for 0.4 s (the panel overshoots and settles back).
    let at = null;
    for (let i = 0, still = 0; i < 80 && still < 4; i++) {
      await sleep(100);
      const now = await phone.where('Canvas/SettingsPanel/Vibrate');
      const same = at && now && Math.abs(now.y - at.y) < 0.5 && now.y > 0 && now.y < PHONE.height;
      still = same ? still + 1 : 0;
      at = now;
    }
    const pic = await phone.shot(name);
    return {at, button: at ? crop(pic, at.x, at.y, 220, 50) : pic};
  };
  try {
    await phone.page.goto(`${base}?set=RespawnPlayer.win=false`);
    if (!check(await play(), 'buzz: a run starts')) return;
    const ms = await hit();
    check(ms === 60, `a hit asks for a 60 ms buzz (${ms})`);
    await sleep(1500);
    const own = await phone.saves();
    check(!own.has('DiveDieNum') && !own.has('tuto'),
        `a page opened with ?set= leaves the player's own saves as they were (${[...own.keys()].join(' ')})`);

    // The switch is set on the player's own saves: a page without ?set=.
    await phone.page.goto(base);
    const on = await settings('settings-vibrate-on');
    if (!check(on.at !== null, 'buzz: the settings panel shows the vibration switch')) return;
    await phone.tapOn('Canvas/SettingsPanel/Vibrate');
    await sleep(300);
    check((await phone.saved('vibrate')) === 0 && (await phone.saves()).has('vibrate'),
        'a touch on the switch turns vibration off, saved');
    const off = crop(await phone.shot('settings-vibrate-off'), on.at.x, on.at.y, 220, 50);
    check(difference(on.button, off) > 0.02,
        `the switch shows it (${(100 * difference(on.button, off)).toFixed(1)}% of it changed)`);
    await phone.tapOn('Canvas/SettingsPanel/Close');
    await sleep(1000);
    // The deadly sea again: its copy of the saves has the switch off.
    await phone.page.goto(`${base}?set=RespawnPlayer.win=false`);
    if (check(await play(), 'buzz: a run with vibration off')) {
      const none = await hit();
      check(none === null, `vibration off: a hit asks for no buzz (${none})`);
    }

    await phone.page.goto(base);
    const again = await settings('settings-vibrate-again');
    const same = again.at ? difference(again.button, off) : 1;
    check((await phone.saved('vibrate')) === 0 && same < 0.01 && difference(again.button, on.button) > 0.02,
        `vibration is still off after a reload, and shown so (${(100 * same).toFixed(1)}% unlike before)`);
    // The one line a page with ?set= says: it plays on a copy of the saves.
    phone.problems = phone.problems.filter((p) => !p.includes('playing on a copy of the saves'));
    noProblems(phone);
  } finally {
    await context.close();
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
    const covered = () => phone.js(`getComputedStyle(document.getElementById('turn')).display === 'flex'`);
    check(await covered(), 'landscape: the page asks to turn the phone upright');
    check(await phone.js('Module.seawardPaused === true'), 'landscape: the game waits under the cover');
    await phone.tapOn('Canvas/Play');
    await sleep(1000);
    check((await phone.scene()) === 'HOME', 'landscape: a touch on the cover does not reach the game');

    // Turned upright the game plays; turned sideways in the middle of a run, it stops at once.
    const upright = {width: PHONE.width, height: PHONE.height};
    await phone.page.setViewportSize(upright);
    await sleep(300);
    check(!(await covered()) && await phone.js('Module.seawardPaused === false'),
        'upright: the cover is gone and the game goes on');
    await phone.tapOn('Canvas/Play');
    check(await phone.waitForScene(['GAMEPLAY'], 10000), 'upright: a touch starts a run');
    await sleep(2500);
    await phone.page.setViewportSize({width: PHONE.height, height: PHONE.width});
    await sleep(100);
    const stopped = await phone.js('Module.seawardTime');
    await phone.touch('touchStart', PHONE.height / 2, PHONE.width / 2);
    await sleep(600);
    await phone.touch('touchEnd', PHONE.height / 2, PHONE.width / 2);
    await sleep(300);
    check(await phone.js(`Module.seawardPaused === true && Module.seawardTimeScale === 0 &&
        Module.seawardTime === ${stopped}`), 'sideways in a run: paused at once, the clock stopped');
    await phone.page.setViewportSize(upright);
    await sleep(500);
    const resume = greenDisc(await phone.shot('upright-again'));
    check(resume !== null, 'upright again: the pause panel asks to go on');
    if (resume) {
      await phone.tap(resume.x, resume.y);
      check(await phone.waitFor('Module.seawardTimeScale > 0', 6000), 'upright again: the run plays on');
    }
    noProblems(phone);
  } finally {
    await context.close();
  }
}

// --- browsers that keep nothing ----------------------------------------------------------------
// Every way IndexedDB can be missing or refuse, each made by a script that runs before the page's
// own: the game starts, plays a dive and says once, on the page, that progress will not be kept.
const refusals = [
  {name: 'no IndexedDB (a private window)',
    init: () => Object.defineProperty(window, 'indexedDB', {get: () => undefined})},
  {name: 'reading indexedDB throws (a sandboxed frame)',
    init: () => Object.defineProperty(window, 'indexedDB', {get: () => {
      throw new DOMException('Access to the IndexedDB API is denied in this context.', 'SecurityError');
    }})},
  {name: 'open() throws',
    init: () => { IDBFactory.prototype.open = function() {
      throw new DOMException('The user denied permission to access the database.', 'UnknownError');
    }; }},
  // A real failed open: the browser aborts the database's creation, the request's error event.
  {name: 'open() fails',
    init: () => {
      const open = IDBFactory.prototype.open;
      IDBFactory.prototype.open = function(...args) {
        const request = open.apply(this, args);
        request.addEventListener('upgradeneeded', () => request.transaction.abort());
        return request;
      };
    }},
  {name: 'the disk is full (every write over quota)',
    init: () => { IDBObjectStore.prototype.put = function() {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    }; }},
];
const expectedWarnings = ['no browser storage for the saves', 'could not read the saves',
  'keeps no saves here', 'did not keep the saves'];

async function storage(base, profile) {
  for (const [i, refusal] of refusals.entries()) {
    const context = await phoneContext(`${profile}-${i}`);
    await context.addInitScript(refusal.init);
    const phone = await Phone.open(context, `storage-${i}`);
    const what = refusal.name;
    try {
      await phone.page.goto(base);
      if (!check(await phone.waitForScene(['HOME'], 30000), `${what}: the game starts`)) {
        console.log(`page says: ${await phone.js(`document.getElementById('status')?.textContent`)}`);
        continue;
      }
      const notice = `[...document.querySelectorAll('div')].some((d) =>
          d.textContent.includes('Progress will not be kept'))`;
      let shown = await phone.js(notice);
      await sleep(1200);
      await phone.tapOn('Canvas/Play');
      check(await phone.waitForScene(['GAMEPLAY'], 10000), `${what}: a run starts`);
      await sleep(2500);
      // A dive saves its outcome (into the sea or hit), whichever way it goes.
      const before = await phone.frames();
      await jump(phone);
      shown = shown || await phone.waitFor(notice, 3000);
      await sleep(1000);
      check((await phone.frames()) > before + 30, `${what}: the game plays on through a dive`);
      // The notice goes after a few seconds: the page counts how often it came up.
      const said = await phone.js('Module.seawardSavesNotices');
      check(said === 1 && shown, `${what}: the page says once that progress will not be kept (${said})`);
      const others = phone.problems.filter((p) => !expectedWarnings.some((w) => p.includes(w)));
      const warned = phone.problems.length - others.length;
      check(others.length === 0 && warned >= 1 && warned <= 2,
          `${what}: the console says why (${warned} lines), nothing else goes wrong${
            others.length ? ': ' + others.join(' | ') : ''}`);
    } finally {
      await context.close();
    }
  }
}

// --- a new build reaches a phone that has the old one --------------------------------------------
// Build A is visited and kept by the service worker; build B is published (the same game marked
// B: a new worker version, a line in the page and the script); the phone comes back to the page.
// B installs in the background and is offered on the home screen; a tap there reloads into B,
// and from then on everything comes from B's cache alone.
function publishable(dir, mark) {
  fs.mkdirSync(dir, {recursive: true});
  for (const f of ['index.html', 'seaward.js', 'seaward.wasm', 'seaward.data', 'sw.js',
    'manifest.webmanifest', 'icons', 'licences'])
    fs.cpSync(path.join(site, f), path.join(dir, f), {recursive: true});
  if (!mark) return dir;
  const edit = (f, change) => fs.writeFileSync(path.join(dir, f), change(fs.readFileSync(path.join(dir, f), 'utf8')));
  edit('sw.js', (t) => t.replace(/const VERSION = '([^']*)'/, `const VERSION = '$1-${mark}'`));
  edit('index.html', (t) => t.replace('<head>', `<head>\n<meta name="seaward-build" content="${mark}">`));
  edit('seaward.js', (t) => `${t}\n// build ${mark}\n`);
  return dir;
}

async function update(_base, profile) {
  const a = publishable(`${profile}-site-a`), b = publishable(`${profile}-site-b`, 'B');
  let published = a;
  const server = await serve(() => published);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const context = await phoneContext(profile);
  // Counts the page's own checks for a new build.
  await context.addInitScript(() => {
    const update = ServiceWorkerRegistration.prototype.update;
    window.seawardChecks = [];
    ServiceWorkerRegistration.prototype.update = function() {
      window.seawardChecks.push(document.visibilityState);
      return update.call(this);
    };
  });
  const phone = await Phone.open(context, 'update');
  const build = () => phone.js(`document.querySelector('meta[name=seaward-build]')?.content || 'A'`);
  const offered = `getComputedStyle(document.getElementById('update')).display !== 'none'`;
  try {
    await phone.page.goto(base);
    check(await phone.waitFor('navigator.serviceWorker && navigator.serviceWorker.controller !== null', 20000) &&
        await phone.waitForScene(['HOME'], 20000), 'update: build A is kept by its service worker');
    check(!(await phone.js(offered)), 'update: nothing offered while the build is the newest');
    check(await phone.waitFor('window.seawardChecks.length === 1', 5000),
        'update: the page looks for a new build when it starts');
    published = b;
    const asked = server.requests.length;
    // The phone comes back to the page (another app was in front).
    await phone.hide();
    await sleep(300);
    await phone.show();
    check(await phone.waitFor(`window.seawardChecks.join() === 'visible,visible'`, 3000),
        'update: and again when it is shown again');
    // Headless Chromium starts a service worker job asked for by a page's own task only once a
    // devtools evaluation asks for one too (a phone's browser starts it at once): the test asks
    // as the page did.
    await phone.js(`navigator.serviceWorker.getRegistration().then((r) => r.update()).then(() => true)`);
    check(server.requests.slice(asked).includes('/sw.js'), 'update: a new sw.js was fetched');
    check(await phone.waitFor(offered, 20000), 'update: B installs and is offered on the home screen');
    const frames = await phone.frames();
    await sleep(500);
    check((await build()) === 'A' && (await phone.frames()) > frames,
        'update: the game plays on in A until the player accepts');
    const shot = await phone.shot('offered');
    const at = await phone.js(`(() => { const r = document.getElementById('update').getBoundingClientRect();
        return {x: r.x + r.width / 2, y: r.y + r.height / 2, text: document.getElementById('update').textContent}; })()`);
    check(at.text.includes('A new version is ready — tap to update') && colourCount(shot) > 8,
        `update: the offer says "A new version is ready — tap to update"`);
    await phone.tap(at.x, at.y);
    check(await phone.waitFor(`document.querySelector('meta[name=seaward-build]')?.content === 'B'`, 20000) &&
        await phone.waitForScene(['HOME'], 20000), 'update: a tap on it reloads into B');
    const kept = await phone.js(`(async () => {
      const names = (await caches.keys()).filter((n) => n.startsWith('seaward-'));
      const cache = names.length === 1 ? await caches.open(names[0]) : null;
      const script = cache ? await (await cache.match('seaward.js')).text() : '';
      const page = cache ? await (await cache.match('index.html')).text() : '';
      return {names, script: script.includes('// build B'), page: page.includes('content="B"'),
        worker: navigator.serviceWorker.controller && navigator.serviceWorker.controller.scriptURL};
    })()`);
    check(kept.names.length === 1 && kept.names[0].endsWith('-B') && kept.script && kept.page,
        `update: only B's cache is left, and it holds B (${kept.names.join(', ')})`);
    check(!(await phone.js(offered)), 'update: nothing more is offered');
    noProblems(phone);
  } finally {
    await context.close();
    server.close();
  }
}

// --- the whole screen ---------------------------------------------------------------------------
// A phone with a notch (47 px) and a gesture bar (34 px), as the browser reports them to CSS: the
// world is drawn behind both, the interface keeps out of them. Full screen is asked for again on
// the first touch on a menu after the player left it, never in a dive; the screen is kept awake
// while a run plays and let go when it pauses or the page is hidden.
const NOTCH = {top: 47, bottom: 34, left: 0, right: 0};
async function wholeScreen(base, profile) {
  const context = await phoneContext(profile);
  const phone = await Phone.open(context, 'notch');
  const full = () => phone.js('document.fullscreenElement !== null');
  try {
    await phone.cdp.send('Emulation.setSafeAreaInsetsOverride', {insets: NOTCH});
    await phone.page.goto(base);
    check(await phone.waitForScene(['HOME'], 30000), 'notch: the home screen comes up');
    await sleep(1500);
    const insets = await phone.js('Module.seawardInsets');
    check(JSON.stringify(insets) === JSON.stringify([0, 47, 0, 34]), `notch: the page reads the insets (${insets})`);
    const home = await phone.shot('home');
    check(blackRows(home) === 0, `notch: the world fills behind the notch and the bar (${blackRows(home)} black rows)`);
    check(skyShare(crop(home, PHONE.width / 2, NOTCH.top / 2, PHONE.width, NOTCH.top)) > 0.5,
        'notch: sky behind the notch');
    // Every button of the home screen wholly clear of both (the game's own test checks each
    // screen's buttons at many insets).
    const clear = [];
    for (const path of ['Canvas/Top/Sound', 'Canvas/Play', 'Canvas/Bottom/Settings', 'Canvas/Bottom/Characters']) {
      const at = await phone.where(path);
      if (at && at.y - at.h / 2 >= NOTCH.top && at.y + at.h / 2 <= PHONE.height - NOTCH.bottom) clear.push(path);
      else console.log(`     ${path}: ${JSON.stringify(at)}`);
    }
    check(clear.length === 4, 'notch: the interface keeps clear of the notch and the gesture bar');
    const sound = await phone.where('Canvas/Top/Sound');
    check(sound && sound.y - sound.h / 2 < NOTCH.top + 30, `notch: the top row sits just below the notch (${
      sound ? (sound.y - sound.h / 2).toFixed(0) : '?'} px down)`);

    await phone.tapOn('Canvas/Play');
    check(await phone.waitForScene(['GAMEPLAY'], 10000), 'notch: a run starts');
    check(await phone.waitFor(`Module.seawardWakeLock === 'held'`, 3000), 'the screen is kept on while a run plays');
    check(await full(), 'the first touch asks for full screen');
    await sleep(2000);
    await phone.shot('dive');
    await phone.js('document.exitFullscreen()');
    await phone.waitFor('document.fullscreenElement === null', 2000);
    await jump(phone);
    await sleep(300);
    check(!(await full()), 'a touch in a dive does not ask for full screen');
    await sleep(1500);
    await phone.tapOn('Canvas/PauseButton');
    check(await phone.waitFor(`Module.seawardWakeLock === 'released'`, 3000), 'paused: the screen may sleep');
    await sleep(800);
    const resume = await phone.where('Canvas/PausePanel/Window/Resume');
    if (resume) await phone.tap(resume.x, resume.y);
    check(await phone.waitFor('document.fullscreenElement !== null', 2000),
        'the next touch on a menu (the pause panel) asks for full screen again');
    check(await phone.waitFor(`Module.seawardWakeLock === 'held'`, 8000), 'playing again: kept on again');
    await phone.hide();
    check(await phone.waitFor(`Module.seawardWakeLock === 'released'`, 2000), 'hidden: let go');
    await phone.show();
    await sleep(500);
    // Back, the run waits on its pause panel (or, hidden as the run had no panel up, goes on).
    const back = await phone.js('({scale: Module.seawardTimeScale, lock: Module.seawardWakeLock})');
    check((back.scale === 0) === (back.lock === 'released'),
        `back: kept on only if the run plays (time scale ${back.scale}, ${back.lock})`);
    noProblems(phone);
  } finally {
    await context.close();
  }
}

// --- sound through slow frames -------------------------------------------------------------------
// The phone at ratio 3 with its processor slowed six times, a run playing: a meter on the game's
// sound (an AudioWorklet on the audio thread, added by the test) counts every stretch of 10 ms or
// more where the music fell silent. None while it plays, none through a 150 ms frame, none
// when the game starts a sound.
const meter = `registerProcessor('seaward-gap-meter', class extends AudioWorkletProcessor {
  constructor() { super(); this.silent = 0; this.gaps = []; this.heard = 0; this.port.onmessage = () =>
    this.port.postMessage({gaps: this.gaps, heard: this.heard}); }
  process(inputs) {
    const ch = inputs[0] && inputs[0][0];
    const n = ch ? ch.length : 128;
    let loud = false;
    for (let i = 0; ch && i < n && !loud; i++) loud = Math.abs(ch[i]) > 1e-4;
    if (loud) {
      if (this.heard && this.silent >= sampleRate / 100) this.gaps.push(1000 * this.silent / sampleRate);
      this.silent = 0; this.heard += n;
    } else {
      this.silent += n;
    }
    return true;
  }
});`;

// Everything the page sends to the speakers also goes to one gain, where the meter listens.
function tapSpeakers() {
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function(to, ...rest) {
    const made = connect.call(this, to, ...rest);
    if (to instanceof AudioDestinationNode) {
      const ctx = to.context;
      if (!ctx.seawardTap) ctx.seawardTap = ctx.createGain();
      window.seawardTapped = ctx;
      connect.call(this, ctx.seawardTap);
    }
    return made;
  };
}

async function sound(base, profile) {
  const context = await phoneContext(profile);
  await context.addInitScript(tapSpeakers);
  const phone = await Phone.open(context, 'sound');
  try {
    await phone.page.goto(base);
    await phone.waitForScene(['HOME'], 30000);
    await sleep(1500);
    await phone.tapOn('Canvas/Play');
    if (!check(await phone.waitForScene(['GAMEPLAY'], 10000) &&
        await phone.waitFor('window.seawardTapped', 3000), 'sound: a run plays its music')) return;
    const ok = await phone.js(`(async () => {
      const ctx = window.seawardTapped;
      await ctx.audioWorklet.addModule(URL.createObjectURL(new Blob([${JSON.stringify(meter)}],
          {type: 'text/javascript'})));
      const node = new AudioWorkletNode(ctx, 'seaward-gap-meter');
      ctx.seawardTap.connect(node);
      window.seawardMeter = () => new Promise((resolve) => {
        node.port.onmessage = (e) => resolve(e.data);
        node.port.postMessage('read');
      });
      return true;
    })()`);
    if (!check(ok === true, 'sound: the meter listens')) return;
    await phone.cdp.send('Emulation.setCPUThrottlingRate', {rate: 6});
    const f0 = await phone.frames();
    const t0 = Date.now();
    await sleep(1500);
    await jump(phone);  // crouch, jump and steer: sounds started in the middle of it all
    await sleep(500);
    // One frame of 150 ms on the main thread.
    await phone.js('(() => { const end = performance.now() + 150; while (performance.now() < end); })()');
    await sleep(1000);
    const fps = ((await phone.frames()) - f0) / ((Date.now() - t0) / 1000);
    await phone.cdp.send('Emulation.setCPUThrottlingRate', {rate: 1});
    const heard = await phone.js('window.seawardMeter()');
    check(heard.heard > 0 && heard.gaps.length === 0,
        `sound: no gap at ratio 3 under a 6x slower processor (${fps.toFixed(1)} frames a second, ` +
        `${(heard.heard / (await phone.js('window.seawardTapped.sampleRate'))).toFixed(1)} s heard, gaps: ${heard.gaps.map((g) => g.toFixed(0) + ' ms').join(' ') || 'none'})`);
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
    // SEAWARD_WEB_ONLY=storage,sound runs only those parts (to try one while working on it).
    const only = (process.env.SEAWARD_WEB_ONLY || '').split(',').filter(Boolean);
    const parts = {portrait, buzz, hearts: (b, p) => hearts(b, p, check), landscape, storage, update,
      sound, wholeScreen, install: (b, p) => install(b, p, check), away: (b, p) => away(b, p, check)};
    for (const [name, part] of Object.entries(parts))
      if (!only.length || only.includes(name)) await part(base, path.join(profile, name));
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
