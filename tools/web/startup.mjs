// How soon a phone player can play: opens build/web afresh (a new profile each time, as a first
// visit) in headless Chromium at 390x844, ratio 3, and reports in ms since navigation:
//   first frame  the game's first picture replaces the loading text
//   home         the home scene is on screen
//   playable     the earliest tap on the play button that starts a run. Each try is a fresh
//                visit with one tap, made a little later after the home scene each time (0, 40,
//                80 ms, ...) at the place the button comes to rest; the first tap the game
//                answers with "StartGame" counts (the button's press animation runs before it
//                answers, so its own time is not the measure)
// A measurement, not a test: it prints figures (the median of the runs) and fails only when the
// page does not start or no tap is taken.
//   node tools/web/startup.mjs [RUNS]       (after make web and make web-test's installs)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {Phone, greenDisc, phoneContext, serve, site, sleep} from './phone.mjs';

const runs = Number(process.argv[2] || 3);
if (!fs.existsSync(path.join(site, 'seaward.wasm'))) {
  console.error(`no ${site}/seaward.wasm: run make web first`);
  process.exit(2);
}
const server = await serve();
const base = `http://127.0.0.1:${server.address().port}/`;

// One fresh visit: `act` gets the phone once the home scene is on screen.
async function visit(act) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'seaward-start-'));
  const context = await phoneContext(profile);
  try {
    const phone = await Phone.open(context, 'start');
    await phone.page.goto(base);
    if (!await phone.waitFor('window.Module && Module.seawardSceneAt && Module.seawardSceneAt.HOME', 30000))
      return null;
    return await act(phone);
  } finally {
    await context.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

const button = await visit(async (phone) => {
  await sleep(3000);
  return greenDisc(await phone.shot());
});
if (!button) {
  console.log('no play button on the home screen');
  process.exit(1);
}

const rows = [];
for (let run = 1; run <= runs; run++) {
  let row = null;
  for (let delay = 0; delay <= 1000 && !row; delay += 40) {
    row = await visit(async (phone) => {
      await phone.waitFor(`performance.now() - Module.seawardSceneAt.HOME >= ${delay}`, 5000);
      const tapAt = await phone.js('performance.now()');
      await phone.tap(button.x, button.y);
      const started = await phone.waitFor(
          `(Module.seawardHost || []).some((m) => m.text === 'StartGame')`, 1500);
      if (!started) return null;
      const t = await phone.js('({first: Module.seawardFirstFrameAt, home: Module.seawardSceneAt.HOME})');
      return {first: t.first, home: t.home, ready: tapAt};
    });
  }
  if (!row) {
    console.log(`run ${run}: no tap started a run`);
    process.exit(1);
  }
  rows.push(row);
  console.log(`run ${run}: first frame ${row.first.toFixed(0)} ms, home ${row.home.toFixed(0)} ms, ` +
      `playable ${row.ready.toFixed(0)} ms`);
}
server.close();
const median = (key) => {
  const v = rows.map((r) => r[key]).sort((a, b) => a - b);
  return v[Math.floor(v.length / 2)];
};
console.log(`median of ${rows.length}: first frame ${median('first').toFixed(0)} ms, home ` +
    `${median('home').toFixed(0)} ms, playable ${median('ready').toFixed(0)} ms ` +
    `(load average ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores)`);
