// The daily board's menus on a phone, against the real board on the loopback: home's daily
// button opens today's board, "Dive" plays the daily dive by touch (CDP Input.dispatchTouchEvent)
// to its game over, where the game asks once whether to join. A tap on the name's field focuses
// the page's own field over it (what brings up a phone's keyboard); the keys typed there are the
// name's and never the game's (Space would press the focused answer); "Join" sends the dive under
// that name and the game-over screen shows its rank. Screenshots in build/web-shots.
//
//   node tools/web/board_menus.mjs      needs build/web (make web) and build/release (make build)
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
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

function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => {
      const {port} = s.address();
      s.close(() => resolve(port));
    });
  });
}

async function board(port, what) {
  try {
    const r = await fetch(`http://127.0.0.1:${port}${what}`);
    return r.ok ? await r.json() : null;
  } catch (e) {
    return null;
  }
}

async function main() {
  if (!fs.existsSync(path.join(site, 'seaward.wasm')) || !fs.existsSync(desktop)) {
    console.error('needs build/web (make web) and build/release/seaward (make build)');
    process.exit(2);
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'seaward-board-menus-'));
  const port = await freePort();
  const service = spawn(desktop, ['board', '--listen', `127.0.0.1:${port}`, '--store',
    `sqlite:${path.join(dir, 'board.sqlite')}`], {stdio: ['ignore', 'ignore', 'inherit']});
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}/`;
  const context = await phoneContext(path.join(dir, 'profile'));
  try {
    for (let i = 0; i < 100 && !(await board(port, '/v1/health')); i++) await sleep(100);
    const phone = await Phone.open(context, 'board');
    const boardUrl = encodeURIComponent(`http://127.0.0.1:${port}`);
    await phone.page.goto(`${base}?lang=en&board=${boardUrl}`);
    if (!check(await phone.waitFor(`window.Module && Module.seawardScene === 'HOME'`, 60000),
        'the home screen comes up'))
      return;
    await sleep(1500);

    const shown = (p) => `(Module.ccall('seaward_page_where', null, ['string'], [${
      JSON.stringify(p)}]), !!Module.seawardWhere)`;
    await phone.tapOn('Canvas/Daily');
    check(await phone.waitFor(shown('Canvas/DailyBoard/Panel/Window/Dive'), 5000),
        'the daily button opens today\'s board');
    await sleep(1500);
    check((await phone.scene()) === 'HOME', 'and stays on home');
    await phone.shot('top-empty');
    await phone.tapOn('Canvas/DailyBoard/Panel/Window/Dive');
    if (!check(await phone.waitFor(`Module.seawardScene === 'GAMEPLAY'`, 8000),
        '"Dive" plays the daily dive'))
      return;

    const end = Date.now() + 240000;
    for (let dive = 0; (await phone.scene()) === 'GAMEPLAY' && Date.now() < end; dive++) {
      await sleep(1200);
      await phone.touch('touchStart', PHONE.width / 2, PHONE.height / 2);
      await sleep(300 + 40 * (dive % 5));
      await phone.touch('touchEnd', 0, 0);
      await sleep(1500);
    }
    if (!check((await phone.scene()) === 'GAMEOVER', 'the dive ends at game over')) return;
    const join = 'Canvas/BoardQuestion/Panel/Window/Join';
    if (!check(await phone.waitFor(shown(join), 5000), 'the game asks whether to join')) return;
    await sleep(800);  // the panel has popped in
    await phone.shot('question');

    // The page's field lies over the game's, and a tap on it is what focuses it.
    const field = await phone.where('Canvas/BoardQuestion/Panel/Window/Field');
    const input = await phone.js(`(() => { const e = document.getElementById('seaward-text');
        if (!e) return null; const r = e.getBoundingClientRect();
        return {x: r.x + r.width / 2, y: r.y + r.height / 2, w: r.width, h: r.height,
                value: e.value}; })()`);
    check(input && field && Math.abs(input.x - field.x) < 2 && Math.abs(input.y - field.y) < 2 &&
        Math.abs(input.w - field.w) < 2 && Math.abs(input.h - field.h) < 2,
    `the page's field lies over the game's (${JSON.stringify(input)} / ${JSON.stringify(field)})`);
    check(/^Diver \d{4}$/.test(input && input.value), `a ready-made name is offered (${
      input && input.value})`);
    await phone.js(`document.getElementById('seaward-text').blur()`);
    await phone.tap(field.x, field.y);
    check(await phone.waitFor(`document.activeElement && document.activeElement.id === 'seaward-text'`,
        2000), 'a tap on the name focuses the page\'s field');

    // Typed as a person types: the old name taken back, then "Zo Lee" with a real Space.
    const key = (type, k, code, text) => phone.cdp.send('Input.dispatchKeyEvent',
        {type, key: k, code, text, windowsVirtualKeyCode: k === 'Backspace' ? 8 : k.charCodeAt(0)});
    for (let i = 0; i < 12; i++) {
      await key('rawKeyDown', 'Backspace', 'Backspace');
      await key('keyUp', 'Backspace', 'Backspace');
    }
    for (const c of 'Zo Lee') {
      const code = c === ' ' ? 'Space' : `Key${c.toUpperCase()}`;
      await key('keyDown', c, code, c);
      await key('keyUp', c, code);
      await sleep(30);
    }
    await sleep(300);
    check(await phone.js(shown(join)), 'Space typed into the name answers nothing');
    check((await phone.js(`document.getElementById('seaward-text').value`)) === 'Zo Lee',
        'the field holds what was typed');
    await phone.shot('typed');

    await phone.tapOn(join);
    const replay = await phone.waitFor(`typeof Module.seawardDiveReplay === 'string'`, 5000) &&
        await phone.js('Module.seawardDiveReplay');
    if (replay) fs.writeFileSync(path.join(root, 'build/web-shots/board-dive.replay'), replay);
    check(await phone.waitFor(`!${shown(join)}`, 3000), '"Join" closes the question');
    let top = null;
    for (let i = 0; i < 100; i++) {
      top = await board(port, `/v1/daily/${new Date().toISOString().slice(0, 10)}/top?limit=10`);
      if (top && top.runs && top.runs.length) break;
      await sleep(200);
    }
    check(top && top.runs && top.runs.length === 1 && top.runs[0].name === 'Zo Lee',
        `the dive is on the day's board under that name (${JSON.stringify(top)})`);
    // A text is kept as its length and itself.
    const text = (v) => {
      const m = /^(\d+) ([\s\S]*)$/.exec(typeof v === 'string' ? v : '');
      return m ? m[2].slice(0, Number(m[1])) : v;
    };
    let saves = new Map();
    for (let i = 0; i < 50 && text(saves.get('board.name')) !== 'Zo Lee'; i++) {
      saves = await phone.saves();
      await sleep(100);
    }
    check(text(saves.get('board.name')) === 'Zo Lee' && saves.get('board.on') === 1,
        `the board is on under the name typed (${saves.get('board.name')}, ${saves.get('board.on')})`);
    await sleep(1500);
    await phone.shot('rank');
    check(phone.problems.length === 0, `no warnings or errors on the page ${
      JSON.stringify(phone.problems)}`);
  } finally {
    await context.close();
    server.close();
    service.kill('SIGTERM');
    fs.rmSync(dir, {recursive: true, force: true});
  }
  if (failures.length) {
    console.error(`board menus: ${failures.length} failed`);
    process.exit(1);
  }
  console.log('board menus: all passed');
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
