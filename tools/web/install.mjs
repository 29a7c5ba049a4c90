// Installing from the game, as a phone's browser offers it: the browser's beforeinstallprompt
// makes the settings panel show an Install button; a finger on it asks the browser's question
// once; appinstalled takes the button away. A browser that offers nothing (Firefox, Safari)
// shows no button. Chromium here does offer this site, but its own question cannot be answered
// headless: the test keeps the browser's offers from the page and hands it one of its own, before
// any touch, whose prompt() notes whether it was called within a touch's activation.
import {PHONE, Phone, phoneContext, sleep} from './phone.mjs';

// Before the page's own scripts: the browser's offers are counted and kept from the page.
function ownOffersOnly() {
  window.seawardBrowserOffers = 0;
  window.addEventListener('beforeinstallprompt', (e) => {
    if (e.seawardTest) return;
    window.seawardBrowserOffers++;
    e.stopImmediatePropagation();
  }, true);
}

const offer = `(() => {
  window.seawardPrompts = window.seawardPrompts || [];
  const e = new Event('beforeinstallprompt', {cancelable: true});
  e.seawardTest = true;
  e.prompt = () => {
    window.seawardPrompts.push({active: navigator.userActivation.isActive});
    return Promise.resolve({outcome: 'accepted'});
  };
  e.userChoice = Promise.resolve({outcome: 'accepted', platform: 'web'});
  window.dispatchEvent(e);
  return e.defaultPrevented;
})()`;

// The settings panel opened by a finger and come to rest.
async function settings(phone) {
  await phone.waitForScene(['HOME'], 30000);
  await sleep(1200);
  for (let i = 0; i < 3; i++) {
    await phone.tapOn('Canvas/Bottom/Settings');
    let at = null;
    for (let k = 0, still = 0; k < 60 && still < 4; k++) {
      await sleep(100);
      const now = await phone.where('Canvas/SettingsPanel/Music');
      const same = at && now && Math.abs(now.y - at.y) < 0.5 && now.y > 0 && now.y < PHONE.height;
      still = same ? still + 1 : 0;
      at = now;
      if (still >= 4) return true;
    }
  }
  return false;
}

export async function install(base, profile, check) {
  const shown = (phone) => phone.where('Canvas/SettingsPanel/Install');
  const about = (phone) => phone.where('Canvas/SettingsPanel/About');
  {
    const context = await phoneContext(`${profile}-none`);
    await context.addInitScript(ownOffersOnly);
    const phone = await Phone.open(context, 'install-none');
    try {
      await phone.page.goto(base);
      if (!check(await settings(phone), 'install: the settings panel opens')) return;
      const none = {install: await shown(phone), about: await about(phone)};
      check(!none.install && !!none.about,
          `install: a browser that offers nothing gets no Install button (${JSON.stringify(none)})`);
      await phone.shot('settings');
      check(phone.problems.length === 0, `install: no warnings or errors (${phone.problems.join(' | ')})`);
    } finally {
      await context.close();
    }
  }
  const context = await phoneContext(profile);
  await context.addInitScript(ownOffersOnly);
  const phone = await Phone.open(context, 'install');
  try {
    await phone.page.goto(base);
    await phone.waitFor('window.Module && Module.seawardFrames > 0', 60000);
    check(await phone.js(offer) === true, 'install: the page keeps the offer, not the browser\'s own bar');
    if (!check(await settings(phone), 'install: the settings panel opens')) return;
    const button = await shown(phone);
    check(!!button && !(await about(phone)), 'install: the offer shows an Install button in the settings panel');
    await phone.shot('settings-offered');
    if (!button) return;
    // The touch that opened the panel no longer counts: only the one on the button may.
    await phone.waitFor('!navigator.userActivation.isActive', 8000);
    await phone.tap(button.x, button.y);
    check(await phone.waitFor('window.seawardPrompts.length === 1', 3000) &&
        (await phone.js('window.seawardPrompts[0].active')) === true,
        'install: a touch on it asks the browser, within the touch');
    await sleep(300);
    check(!(await shown(phone)) && (await phone.js('window.seawardPrompts.length')) === 1,
        'install: asked once, the offer spent, the button gone');
    // Offered again, then installed (from the browser's own menu, say): gone for good.
    await phone.js(offer);
    check(await phone.waitFor(`(() => { Module.ccall('seaward_page_where', null, ['string'],
        ['Canvas/SettingsPanel/Install']); return !!Module.seawardWhere; })()`, 2000),
    'install: offered again, it comes back');
    await phone.js(`window.dispatchEvent(new Event('appinstalled'))`);
    await sleep(300);
    check(!(await shown(phone)) && !!(await about(phone)), 'install: installed, the button goes');
    await phone.js(offer);
    await sleep(300);
    check(!(await shown(phone)), 'install: and an offer after that shows nothing');
    check(phone.problems.length === 0, `install: no warnings or errors (${phone.problems.join(' | ')})`);
  } finally {
    await context.close();
  }
}
