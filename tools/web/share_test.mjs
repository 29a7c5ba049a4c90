// Share in the browser, touched as a finger does: a run lost to a deadly sea, then the game-over
// screen's Share. Where the browser has no share sheet for files (headless Chromium here) the
// picture comes as a download, a PNG of the share card's size; where it has one (given to the
// page before it loads, as a phone's browser has it) the sheet gets the picture and the words.
//
//   node tools/web/share_test.mjs        (after make web; tools/web/test.sh installs what it needs)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {PHONE, Phone, decodePng, phoneContext, serve, sleep} from './phone.mjs';

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
  return ok;
}

// Three dives into a sea that takes a heart each time: the game-over screen.
async function lose(phone, base) {
  await phone.page.goto(`${base}?set=${encodeURIComponent('RespawnPlayer.win=false')}`);
  if (!await phone.waitForScene(['HOME'], 60000)) return false;
  await sleep(1200);
  for (let i = 0; i < 3 && (await phone.scene()) !== 'GAMEPLAY'; i++) {
    await phone.tapOn('Canvas/Play');
    await phone.waitForScene(['GAMEPLAY'], 4000);
  }
  for (let i = 0; i < 3 && (await phone.scene()) === 'GAMEPLAY'; i++) {
    await sleep(1800);
    const hits = await phone.saved('DiveDieNum');
    await phone.touch('touchStart', PHONE.width / 2, PHONE.height / 2);
    await sleep(300);
    await phone.touch('touchEnd', PHONE.width / 2, PHONE.height / 2);
    for (const end = Date.now() + 8000; Date.now() < end; await sleep(20))
      if ((await phone.saved('DiveDieNum')) > hits) break;
  }
  if (!await phone.waitForScene(['GAMEOVER'], 10000)) return false;
  await sleep(1500);  // the screen's buttons come in
  return true;
}

async function share(phone) {
  for (let i = 0; i < 3; i++) {
    await phone.tapOn('Canvas/Share');
    if (await phone.waitFor('(Module.seawardShares || []).length > 0', 3000)) break;
  }
  return phone.js('Module.seawardShares || []');
}

async function withoutSheet(base) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'seaward-share-'));
  const context = await phoneContext(profile);
  const phone = await Phone.open(context, 'share-download');
  try {
    const download = new Promise((resolve) => phone.page.once('download', resolve));
    if (!check(await lose(phone, base), 'a run lost: the game-over screen')) return;
    const shares = await share(phone);
    check(shares.length === 1 && shares[0].how === 'download',
        `no share sheet: the picture is offered as a download (${JSON.stringify(shares)})`);
    const got = await Promise.race([download, sleep(5000).then(() => null)]);
    if (!check(got !== null, 'the browser downloads it')) return;
    check(/^share-\d{8}-\d{6}\.png$/.test(got.suggestedFilename()),
        `named share-YYYYMMDD-HHMMSS.png (${got.suggestedFilename()})`);
    const png = decodePng(fs.readFileSync(await got.path()));
    check(png.w === 1080 && png.h === 1080, `a picture of the share card's size (${png.w}x${png.h})`);
    check(/\d+m ladder|\d+米/.test(shares[0].text), `with the run's words (${shares[0].text})`);
  } finally {
    await context.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

async function withSheet(base) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'seaward-share-'));
  const context = await phoneContext(profile);
  // The phone's share sheet: it takes files, and tells the page what it was given.
  await context.addInitScript(() => {
    navigator.canShare = (data) => !!(data && data.files && data.files.length);
    navigator.share = async (data) => {
      const f = data.files[0];
      window.seawardSheet = {name: f.name, type: f.type, size: f.size, text: data.text,
        title: data.title, active: navigator.userActivation ? navigator.userActivation.isActive : null};
    };
  });
  const phone = await Phone.open(context, 'share-sheet');
  try {
    if (!check(await lose(phone, base), 'a run lost: the game-over screen (share sheet)')) return;
    const shares = await share(phone);
    check(shares.length === 1 && shares[0].how === 'sheet', `the share sheet opens (${JSON.stringify(shares)})`);
    const sheet = await phone.js('window.seawardSheet || null');
    check(sheet && sheet.type === 'image/png' && sheet.size > 10000 && /^share-.*\.png$/.test(sheet.name),
        `it gets the PNG (${JSON.stringify(sheet && {name: sheet.name, type: sheet.type, size: sheet.size})})`);
    check(sheet && sheet.text === shares[0].text && sheet.title.length > 0, 'and the words and the title');
    check(sheet && sheet.active !== false, `within the touch's activation (${sheet && sheet.active})`);
  } finally {
    await context.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

const server = await serve();
const base = `http://127.0.0.1:${server.address().port}/`;
try {
  await withoutSheet(base);
  await withSheet(base);
} finally {
  server.close();
}
if (failures.length) {
  console.log(`share: ${failures.length} failed`);
  process.exit(1);
}
console.log('share: all passed');
