// Hearts lost one after another in one run, in the browser, as a finger loses them: to the sea
// made deadly (?set=RespawnPlayer.win=false: every dive is a hit) and to birds (close together,
// no bomb or diving bird). Each hit costs a heart, the diver comes back, the third ends the run.
import {PHONE, Phone, phoneContext, sleep} from './phone.mjs';

// Hold, let go: a dive straight down. Resolves with what ended it: 'hit', 'sea' or 'nothing'.
// A page opened with ?set= plays on a copy of the saves that it never writes back, so the end is
// read from the buzz the game asks for: 60 ms for a hit, another for the splash.
async function dive(phone) {
  const {width: W, height: H} = PHONE;
  await phone.js('Module.seawardVibrated = null');
  await phone.touch('touchStart', W / 2, H / 2);
  await sleep(300);
  await phone.touch('touchEnd', W / 2, H / 2);
  for (const end = Date.now() + 8000; Date.now() < end; await sleep(20)) {
    const ms = await phone.js('Module.seawardVibrated');
    if (ms !== null && ms !== undefined) return ms === 60 ? 'hit' : 'sea';
  }
  return 'nothing';
}

// Opens the page with `sets`, starts a run, dives until the run ends or `dives` dives are done.
async function run(phone, base, sets, dives) {
  await phone.page.goto(`${base}?${sets.map((s) => 'set=' + encodeURIComponent(s)).join('&')}`);
  if (!await phone.waitForScene(['HOME'], 30000)) return null;
  await sleep(1200);
  for (let i = 0; i < 3 && (await phone.scene()) !== 'GAMEPLAY'; i++) {
    await phone.tapOn('Canvas/Play');
    await phone.waitForScene(['GAMEPLAY'], 4000);
  }
  const ends = [];
  // Three hits end the run: the last one is followed by the game-over screen, not another dive.
  const hit = () => ends.filter((e) => e === 'hit').length;
  for (let i = 0; i < dives && hit() < 3 && (await phone.scene()) === 'GAMEPLAY'; i++) {
    // Standing ready again on the ladder top: the diver's way back up takes a moment.
    await sleep(1800);
    ends.push(await dive(phone));
  }
  const over = await phone.waitForScene(['GAMEOVER'], 8000);
  return {ends, over};
}

export async function hearts(base, profile, check) {
  const context = await phoneContext(profile);
  const phone = await Phone.open(context, 'hearts');
  try {
    const sea = await run(phone, base, ['RespawnPlayer.win=false'], 3);
    if (check(sea !== null, 'hearts: the page with a deadly sea starts')) {
      check(sea.ends.join(' ') === 'hit hit hit',
          `the deadly sea takes a heart on each of three dives (${sea.ends.join(', ')})`);
      check(sea.over, 'the third hit in the sea ends the run on the game-over screen');
    }
    const birds = await run(phone, base,
        ['Manager.divers=[]', 'Manager.ForceStartingJumpTo=6', 'Manager.birdsMaxDistance=4'], 8);
    if (check(birds !== null, 'hearts: the page with close birds starts')) {
      const hit = birds.ends.filter((e) => e === 'hit').length;
      check(hit === 3,
          `birds take three hearts in one run (${birds.ends.join(', ')})`);
      check(birds.over, 'the third bird ends the run on the game-over screen');
    }
    // Said on purpose by every page opened with ?set=.
    const problems = phone.problems.filter((p) => !p.includes('playing on a copy of the saves'));
    check(problems.length === 0,
        `no warnings or errors (hearts)${problems.length ? ': ' + problems.join(' | ') : ''}`);
  } finally {
    await context.close();
  }
}
