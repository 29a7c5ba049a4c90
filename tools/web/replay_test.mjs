// A run recorded in the browser plays the same on the desktop: opens build/web?record in headless
// Chromium as a touch phone, plays a daily dive to its game over by touch alone (CDP
// Input.dispatchTouchEvent; the page is read through CDP Runtime.evaluate, which is no gesture),
// takes the replay the page offers, and plays it with the desktop build headless, which checks
// that it ends in the same scene, after the same frames, with the same saves.
//
//   node tools/web/replay_test.mjs            needs build/web (make web) and build/release
//   node tools/web/replay_test.mjs --fixture  also keeps the replay as the desktop test's fixture
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {PHONE, Phone, greenDisc, phoneContext, root, serve, site, sleep} from './phone.mjs';

const desktop = path.join(root, 'build/release/seaward');
const fixture = path.join(root, 'tests/fixtures/replays/browser.replay');

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
  return ok;
}

async function main() {
  if (!fs.existsSync(path.join(site, 'seaward.wasm')) || !fs.existsSync(desktop)) {
    console.error('needs build/web (make web) and build/release/seaward (make build)');
    process.exit(2);
  }
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'seaward-replay-'));
  const context = await phoneContext(profile);
  try {
    const phone = await Phone.open(context, 'replay');
    const {page} = phone;
    const js = (expression) => phone.js(expression);
    const waitFor = (expression, ms) => phone.waitFor(expression, ms);
    const touch = (type, x, y) => phone.touch(type, x, y);
    const scene = () => phone.scene();

    // On the tower from before the first-minute tuning, whose birds end a run within the two
    // minutes this test gives it (today's first dives are meant to be gentle, and a run by these
    // touches can last longer); the replay carries the overrides with it.
    const sets = fs.readFileSync(path.join(root, 'tests/balance_before_tuning.h'), 'utf8')
        .match(/"Manager\.\w+=[0-9.]+"/g).map((s) => `&set=${encodeURIComponent(s.slice(1, -1))}`);
    await page.goto(`${base}?record&lang=en${sets.join('')}`);
    if (!check(await waitFor(`window.Module && Module.seawardScene === 'HOME'`, 60000),
        'the home screen comes up')) return;
    await sleep(1500);
    // The daily dive's button, above the play button (290 layout units of a 1080 wide screen):
    // the run played is the day's tower, which the desktop must build the same.
    const play = greenDisc(await phone.shot());
    const px = play ? play.x : PHONE.width / 2, py = play ? play.y : PHONE.height / 2;
    await touch('touchStart', px, py - 290 * PHONE.width / 1080);
    await sleep(60);
    await touch('touchEnd', 0, 0);
    if (!check(await waitFor(`Module.seawardScene === 'GAMEPLAY'`, 10000),
        'a touch starts the daily dive'))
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
    check(lines[0].seaward_replay === 2 && 'end' in lines[lines.length - 1],
        `a whole replay (${lines.length} lines, ${lines[lines.length - 1].end} frames)`);
    check(lines.every((l) => l.dt === undefined), 'one line a game step, no time step of its own');
    const day = (lines[0].device.utc || '').slice(0, 10);
    const saves = lines[lines.length - 1].saves || {};
    check(day.length === 10 && saves.dailyLast === day,
        `a daily dive of the day by UTC (${day}; saved ${saves.dailyLast})`);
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
