// A run recorded in the browser plays the same on the desktop: opens build/web?record in headless
// Chromium as a touch phone, plays a daily dive to its game over by touch alone (CDP
// Input.dispatchTouchEvent; the page is read through CDP Runtime.evaluate, which is no gesture),
// takes the replay the page offers, and plays it with the desktop build headless, which checks
// that it ends in the same scene, after the same frames, with the same saves.
//
//   node tools/web/replay_test.mjs            a short run (about half a minute) on the tower from
//                                             before the first-minute tuning; needs build/web
//                                             (make web) and build/release (make build)
//   node tools/web/replay_test.mjs --fixture  records the desktop tests' browser fixture again
//                                             (make browser-fixtures): a long daily dive of a
//                                             fixed day on today's tower, about six minutes
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {PHONE, Phone, phoneContext, root, serve, site, sleep} from './phone.mjs';

const desktop = path.join(root, 'build/release/seaward');
const fixture = path.join(root, 'tests/fixtures/replays/browser.replay');
// The fixture's day: its tower is today's game's, its date fixed so that recording it again
// plays the same tower whenever it is done.
const fixtureClock = '2027-01-04 12:00:00';
// The fixture is at least this long: a dive of minutes, not seconds, on the desktop build.
const fixtureFrames = 20000;
// ... and has this many dives.
const fewestDives = 6;

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
  return ok;
}

// The same touches from one recording to the next: a small generator of its own.
function numbers(seed) {
  let x = seed >>> 0;
  return () => {
    x = (Math.imul(x, 1664525) + 1013904223) >>> 0;
    return x / 2 ** 32;
  };
}

// Home's daily button, touched where the game shows it, until the dive starts.
async function startDaily(phone) {
  if (!check(await phone.waitForScene(['HOME'], 60000), 'the home screen comes up')) return false;
  await sleep(1500);
  for (let i = 0; i < 3 && (await phone.scene()) !== 'GAMEPLAY'; i++) {
    await phone.tapOn('Canvas/Daily');
    await phone.waitForScene(['GAMEPLAY'], 5000);
  }
  return check((await phone.scene()) === 'GAMEPLAY', 'a touch on the daily button starts the dive');
}

// The short run: dives until the hearts are gone, each a hold, a release and one steer.
async function shortRun(phone, base) {
  // On the tower from before the first-minute tuning, whose birds end a run within the two
  // minutes this test gives it (today's first dives are meant to be gentle, and a run by these
  // touches can last longer); the replay carries the overrides with it.
  const sets = fs.readFileSync(path.join(root, 'tests/balance_before_tuning.h'), 'utf8')
      .match(/"Manager\.\w+=[0-9.]+"/g).map((s) => `&set=${encodeURIComponent(s.slice(1, -1))}`);
  await phone.page.goto(`${base}?record&lang=en${sets.join('')}`);
  if (!await startDaily(phone)) return false;
  const end = Date.now() + 120000;
  for (let dive = 0; (await phone.scene()) === 'GAMEPLAY' && Date.now() < end; dive++) {
    await sleep(1500);
    await phone.touch('touchStart', PHONE.width / 2, PHONE.height / 2);
    await sleep(300 + 40 * (dive % 5));
    await phone.touch('touchEnd', 0, 0);
    await sleep(200 + 30 * (dive % 7));
    const x = dive % 2 ? PHONE.width * 0.8 : PHONE.width * 0.2;
    await phone.touch('touchStart', x, PHONE.height * 0.55);
    await sleep(50);
    await phone.touch('touchEnd', 0, 0);
    await sleep(1800);
  }
  return true;
}

// One dive as a thumb makes it: a hold of a varying length, the release, then none, one or two
// taps on a half of the screen in the air. Resolves when the dive has ended (the buzz of a hit
// or of the splash) with whether it cost a heart.
async function dive(phone, random, steer) {
  const {width: W, height: H} = PHONE;
  await phone.js('Module.seawardVibrated = null');
  const hits = await phone.saved('DiveDieNum');
  const x = W * (0.4 + 0.2 * random()), y = H * (0.4 + 0.25 * random());
  await phone.touch('touchStart', x, y);
  await sleep(220 + 380 * random());
  await phone.touch('touchEnd', x, y);
  const taps = steer ? Math.floor(random() * 3) : 0;
  for (let t = 0; t < taps; t++) {
    await sleep(150 + 250 * random());
    const side = random() < 0.5 ? W * (0.1 + 0.25 * random()) : W * (0.65 + 0.25 * random());
    await phone.touch('touchStart', side, H * (0.3 + 0.4 * random()));
    await sleep(40 + 50 * random());
    await phone.touch('touchEnd', side, H * 0.5);
  }
  for (const end = Date.now() + 12000; Date.now() < end; await sleep(50)) {
    if (await phone.js('Module.seawardVibrated') || (await phone.scene()) !== 'GAMEPLAY') break;
  }
  return (await phone.saved('DiveDieNum')) > hits;
}

// A game step count the page has played.
const steps = (phone) => phone.js('Module.seawardSteps || 0');

// The long run: a daily dive of the fixture's day lasting past `fixtureFrames` steps. It dives
// and steers as a person would, with pauses on the ladder between dives; once a single heart is
// left it stands ready on the ladder (where nothing reaches the diver) until the run is long
// enough, then dives on until the last heart goes, declining the offer to continue. Two hearts
// lost in the first few dives make a run of standing more than diving: 'again' (a fresh phone
// tries once more).
async function longRun(phone, base, seed) {
  await phone.page.goto(`${base}?record&lang=en&clock=${encodeURIComponent(fixtureClock)}`);
  if (!await startDaily(phone)) return false;
  const random = numbers(seed);
  const end = Date.now() + 9 * 60000;
  let dives = 0, hits = 0, stood = 0;
  await sleep(2500);  // the diver climbs to the ladder's top
  while ((await phone.scene()) === 'GAMEPLAY' && Date.now() < end) {
    const long = (await steps(phone)) >= fixtureFrames + 300;
    if (!long && hits >= 2) {
      if (dives < fewestDives) {
        console.log(`     two hearts lost in ${dives} dives: once more on a fresh phone`);
        return 'again';
      }
      // One heart left: stand ready until the run is long enough.
      const t0 = Date.now();
      while ((await steps(phone)) < fixtureFrames + 300 && Date.now() < end) await sleep(500);
      stood += Date.now() - t0;
      continue;
    }
    if (await phone.tapOn('Canvas/ContinuePanel/Decline')) {
      await sleep(1500);
      continue;
    }
    // Now and then a longer look at the sea before the next dive.
    if (!long && dives % 6 === 5) {
      const t0 = Date.now();
      await sleep(15000 + 15000 * random());
      stood += Date.now() - t0;
    }
    if (await dive(phone, random, !long)) hits++;
    dives++;
    await sleep(2200 + 1800 * random());  // back up the ladder, ready
  }
  console.log(`     ${dives} dives, ${hits} hearts lost, ${Math.round(stood / 1000)} s stood ` +
      `ready, ${await steps(phone)} steps`);
  check(dives >= fewestDives && hits >= 2,
      `a real dive: ${dives} dives (${fewestDives} or more), ${hits} hearts lost`);
  return true;
}

// One phone, from a fresh profile: the run played, its replay checked and played by the desktop
// build, and kept as the fixture when asked for and every check passed. 'again' when the long
// run asks for another try.
async function attempt(base, keep, seed) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'seaward-replay-'));
  const context = await phoneContext(profile);
  const t0 = Date.now();
  try {
    const phone = await Phone.open(context, keep ? 'fixture' : 'replay');
    const played = await (keep ? longRun(phone, base, seed) : shortRun(phone, base));
    if (played !== true) return played;
    check(await phone.waitFor(`typeof Module.seawardReplay === 'string'`, 15000),
        'at game over the page offers the replay');
    const text = await phone.js('Module.seawardReplay');
    if (!text) return;
    const lines = text.trim().split('\n').map((l) => JSON.parse(l));
    const frames = lines[lines.length - 1].end;
    check(lines[0].seaward_replay === 2 && 'end' in lines[lines.length - 1],
        `a whole replay (${lines.length} lines, ${frames} frames, ` +
        `${Math.round((Date.now() - t0) / 1000)} s)`);
    check(lines.every((l) => l.dt === undefined), 'one line a game step, no time step of its own');
    const day = (lines[0].device.utc || '').slice(0, 10);
    const saves = lines[lines.length - 1].saves || {};
    check(day.length === 10 && saves.dailyLast === day,
        `a daily dive of the day by UTC (${day}; saved ${saves.dailyLast})`);
    if (keep) {
      check(day === fixtureClock.slice(0, 10), `on the page's given clock (${fixtureClock})`);
      check(frames >= fixtureFrames, `${fixtureFrames} frames or more (${frames})`);
      check(lines[0].sets.length === 0, 'the tower as the game has it (no overrides)');
    }
    // A page with ?set= overrides says once that it plays on a copy of the saves: on purpose.
    phone.problems = phone.problems.filter((p) => !p.includes('playing on a copy of the saves'));
    check(phone.problems.length === 0,
        `no warnings or errors${phone.problems.length ? ': ' + phone.problems.join(' | ') : ''}`);
    const file = path.join(site, 'browser.replay');
    fs.writeFileSync(file, text);

    const r = spawnSync(desktop, ['--headless', '--replay', file], {encoding: 'utf8',
      env: {...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy'}});
    check(r.status === 0, `the desktop build plays it to the same end and saves (exit ${r.status})` +
        (r.stderr ? `\n${r.stderr}` : ''));
    if (keep && !failures.length) {
      fs.mkdirSync(path.dirname(fixture), {recursive: true});
      fs.writeFileSync(fixture, text);
      console.log(`kept as ${path.relative(root, fixture)}`);
    }
  } finally {
    await context.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

async function main() {
  if (!fs.existsSync(path.join(site, 'seaward.wasm')) || !fs.existsSync(desktop)) {
    console.error('needs build/web (make web) and build/release/seaward (make build)');
    process.exit(2);
  }
  const keep = process.argv.includes('--fixture');
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}/`;
  try {
    let tries = 0;
    while ((await attempt(base, keep, 26 + tries)) === 'again' && ++tries < 3) {}
    if (keep) check(tries < 3, 'a long run within three tries');
  } finally {
    server.close();
  }
}

await main();
if (failures.length) {
  console.log(`\n${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('\nall checks passed');
