// The daily dive's own replay in the browser: a phone opens the page, looks at the settings, then
// takes home's daily button and dives by touch (CDP Input.dispatchTouchEvent) to the game over.
// The page keeps that dive's replay, as the board is sent it, in Module.seawardDiveReplay: it
// starts with the dive, not with the page; it holds none of the board's saves; and the desktop
// build plays it headless to the same end, frames and saves, a pause on a phone with a notch
// included.
//
//   node tools/web/dive_replay.mjs      needs build/web (make web) and build/release (make build)
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {PHONE, Phone, phoneContext, root, serve, site, sleep} from './phone.mjs';

const desktop = path.join(root, 'build/release/seaward');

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
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'seaward-dive-replay-'));
  const context = await phoneContext(profile);
  try {
    const phone = await Phone.open(context, 'dive-replay');
    // The tower from before the first-minute tuning ends a dive by these touches within two
    // minutes; the replay carries the overrides, so the desktop plays the same tower.
    const sets = fs.readFileSync(path.join(root, 'tests/balance_before_tuning.h'), 'utf8')
        .match(/"Manager\.\w+=[0-9.]+"/g).map((s) => `&set=${encodeURIComponent(s.slice(1, -1))}`);
    await phone.page.goto(`${base}?lang=en${sets.join('')}`);
    if (!check(await phone.waitFor(`window.Module && Module.seawardScene === 'HOME'`, 60000),
        'the home screen comes up'))
      return;
    // A phone with a notch and a gesture bar: the interface keeps clear of both.
    await phone.js('Module.seawardInsets = [0, 44, 0, 30]');
    await sleep(1500);
    // Something before the dive: the settings panel opened and closed.
    await phone.tapOn('Canvas/Bottom/Settings');
    // Home's buttons grow back once the panel has gone.
    const daily = `(Module.ccall('seaward_page_where', null, ['string'], ['Canvas/Daily']),
        Module.seawardWhere && Module.seawardWhere.w > 100)`;
    await phone.waitFor(`!${daily}`, 5000);
    for (let i = 0; i < 5 && !(await phone.js(daily)); i++) {
      await sleep(1500);
      await phone.tapOn('Canvas/SettingsPanel/Close');
    }
    await phone.waitFor(daily, 5000);
    await sleep(500);
    for (let i = 0; i < 3 && (await phone.scene()) !== 'GAMEPLAY'; i++) {
      await phone.tapOn('Canvas/Daily');
      await phone.waitFor(`Module.seawardScene === 'GAMEPLAY'`, 5000);
    }
    if (!check((await phone.scene()) === 'GAMEPLAY', 'the daily button starts the dive')) return;

    const end = Date.now() + 150000;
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
      if (dive === 1 && (await phone.scene()) === 'GAMEPLAY') {
        // A pause on the ladder: the button sits below the notch.
        await phone.tapOn('Canvas/PauseButton');
        await sleep(1000);
        await phone.tapOn('Canvas/PausePanel/Window/Resume');
        await sleep(1000);
      }
    }
    if (!check(await phone.waitFor(`typeof Module.seawardDiveReplay === 'string'`, 15000),
        'at game over the page has the dive\'s replay'))
      return;
    const text = await phone.js('Module.seawardDiveReplay');
    const lines = text.trim().split('\n').map((l) => JSON.parse(l));
    const head = lines[0], last = lines[lines.length - 1];
    check(head.scene === 'GAMEPLAY' && /^\d{4}-\d\d-\d\d$/.test(head.daily || ''),
        `it starts with the daily dive of ${head.daily} (scene ${head.scene})`);
    check(last.scene === 'GAMEOVER', `it ends at the game over (${last.end} frames, ` +
        `${text.length} bytes, ${lines.length} lines)`);
    check(!text.includes('"board.'), 'it holds none of the board\'s saves');
    check(lines.some((l) => l.insets && l.insets[1] > 0), 'it keeps the phone\'s edges');
    const file = path.join(site, 'dive.replay');
    fs.writeFileSync(file, text);
    const r = spawnSync(desktop, ['--headless', '--replay', file], {encoding: 'utf8',
      env: {...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy'}});
    check(r.status === 0, `the desktop build plays it to the same end and saves (exit ${r.status})` +
        (r.stderr ? `\n${r.stderr}` : ''));
    // The link's overrides are said to play on a copy of the saves: the one warning expected.
    const problems = phone.problems.filter((p) => !p.includes('a copy of the saves'));
    check(problems.length === 0, `no console warnings or errors (${problems.join('; ')})`);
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
