// Out of sight and back, as a phone's browser puts a page there: each reason is its own stop of
// the game (the window's focus, the page hidden, the cover over a phone held sideways), held
// until that reason ends, whatever the others do; the pause button takes a finger during the
// resume's countdown. And Tab, the game's key to the next button, stays the game's: the page's
// focus never moves off it, from the first moment the page loads.
import {PHONE, Phone, greenDisc, phoneContext, sleep} from './phone.mjs';

const upright = {width: PHONE.width, height: PHONE.height};
const sideways = {width: PHONE.height, height: PHONE.width};
const HOME_BUTTONS = ['Canvas/Play', 'Canvas/Daily', 'Canvas/Records', 'Canvas/Top/Sound',
  'Canvas/Bottom/Characters', 'Canvas/Bottom/Leaderboard', 'Canvas/Bottom/Settings',
  'Canvas/Bottom/NoAds'];

export async function away(base, profile, check) {
  const context = await phoneContext(profile);
  // Every Tab the page gets, and whether the browser was kept from using it.
  await context.addInitScript(() => {
    window.seawardTabs = [];
    window.addEventListener('keydown', (e) => {
      if (e.key === 'Tab') setTimeout(() => window.seawardTabs.push(e.defaultPrevented), 0);
    });
  });
  const phone = await Phone.open(context, 'away');
  const held = () => phone.js('JSON.stringify(Module.seawardAway)');
  const key = (type) => phone.cdp.send('Input.dispatchKeyEvent',
      {type, key: 'Tab', code: 'Tab', windowsVirtualKeyCode: 9, nativeVirtualKeyCode: 9});
  const tab = async () => { await key('keyDown'); await key('keyUp'); await sleep(250); };
  const ring = async () => {
    for (const b of HOME_BUTTONS) if (await phone.where(`${b}/Focus`)) return b;
    return null;
  };
  const focus = () => phone.js(`document.hasFocus() &&
      [document.body, document.getElementById('canvas')].includes(document.activeElement)`);
  try {
    await phone.page.goto(base);
    await tab();  // while the page loads, before the game listens
    await phone.waitForScene(['HOME'], 30000);
    await sleep(1500);
    await tab();
    const first = await ring();
    await tab();
    const second = await ring();
    check(first && second && first !== second, `Tab moves the game's ring (${first} -> ${second})`);
    const tabs = await phone.js('window.seawardTabs');
    check(tabs.length === 3 && tabs.every((t) => t) && await focus() && (await held()) === '[]',
        `Tab never moves the page's focus off the game (${tabs.length} kept from the browser: ${tabs})`);

    await phone.tapOn('Canvas/Play');
    check(await phone.waitForScene(['GAMEPLAY'], 10000), 'away: a run starts');
    await sleep(2500);
    await phone.hide();
    check((await held()) === '["page"]' && await phone.js('Module.seawardTimeScale === 0'),
        `hidden: the game holds the page's own stop (${await held()})`);
    await phone.show();
    await sleep(300);
    check((await held()) === '[]', `shown: it ends (${await held()})`);
    // Sideways under the cover, hidden and shown again while still sideways: the cover holds.
    await phone.page.setViewportSize(sideways);
    await sleep(300);
    check((await held()) === '["cover"]', `sideways: the cover's own stop (${await held()})`);
    await phone.hide();
    check((await held()) === '["page","cover"]', `sideways and hidden: both (${await held()})`);
    await phone.show();
    await sleep(500);
    const still = await phone.js('({time: Module.seawardTime, scale: Module.seawardTimeScale, paused: Module.seawardPaused})');
    await sleep(500);
    check((await held()) === '["cover"]' && still.scale === 0 && still.paused &&
        (await phone.js('Module.seawardTime')) === still.time,
    `shown but still sideways: the game waits under the cover (${await held()})`);
    await phone.page.setViewportSize(upright);
    await sleep(600);
    check((await held()) === '[]' && !(await phone.js('Module.seawardPaused')),
        `upright: nothing holds it away (${await held()})`);
    const resume = greenDisc(await phone.shot('upright'));
    check(resume !== null, 'upright: the pause panel asks to go on');
    if (resume) {
      // A finger on the pause button in the middle of the resume's 3-2-1 calls it off.
      await phone.tap(resume.x, resume.y);
      await sleep(900);
      await phone.tapOn('Canvas/PauseButton');
      await sleep(2500);  // past the countdown's end
      const again = greenDisc(await phone.shot('countdown-paused'));
      check(again !== null && await phone.js('Module.seawardTimeScale === 0'),
          'a touch on the pause button during the countdown brings the pause panel back');
      if (again) await phone.tap(again.x, again.y);
      check(await phone.waitFor('Module.seawardTimeScale > 0', 6000), 'upright: the run plays on');
    }
    check(phone.problems.length === 0, `away: no warnings or errors (${phone.problems.join(' | ')})`);
  } finally {
    await context.close();
  }
}
