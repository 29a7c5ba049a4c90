// A daily dive played in the browser lands on the daily board with the height the board replayed
// it to. Starts the real board (the desktop build's `seaward board`, SQLite in a temporary
// folder) on one port of the loopback and serves the page from another, so the page talks to
// the board across origins as a deployed one would. Opens build/web?board=URL in headless
// Chromium as a touch phone, plays today's daily dive to game over by touch alone (CDP
// Input.dispatchTouchEvent; the page is read through CDP Runtime.evaluate, which is no
// gesture), joins the board when the game asks, and reads the board's answer on the game-over
// screen and from the board itself. Warnings and errors on the page fail the test.
//
//   node tools/web/board_test.mjs          needs build/web (make web) and build/release/seaward
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {PHONE, Phone, greenDisc, phoneContext, root, serve, site, sleep} from './phone.mjs';

const desktop = path.join(root, 'build/release/seaward');

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
  return ok;
}

// Whether the game shows the UI object at `path` (read without a gesture).
const onScreen = (path) => `(() => { Module.ccall('seaward_page_where', null, ['string'],
    [${JSON.stringify(path)}]); return !!Module.seawardWhere; })()`;

// A text save as the page keeps it ("LENGTH TEXT").
function text(saves, key) {
  const v = saves.get(key);
  return typeof v === 'string' ? v.replace(/^\d+ /, '') : '';
}

function get(url) {
  return new Promise((resolve) => {
    http.get(url, (res) => {
      let body = '';
      res.on('data', (d) => body += d);
      res.on('end', () => resolve({status: res.statusCode, body}));
    }).on('error', (e) => resolve({status: 0, body: String(e)}));
  });
}

// A port of the loopback that nothing listens on now.
function freePort() {
  return new Promise((resolve) => {
    const s = http.createServer();
    s.listen(0, '127.0.0.1', () => {
      const port = s.address().port;
      s.close(() => resolve(port));
    });
  });
}

// The real board, its log kept.
async function startBoard(dir) {
  const port = await freePort();
  const child = spawn(desktop, ['board', '--listen', `127.0.0.1:${port}`, '--store',
    `sqlite:${path.join(dir, 'board.sqlite')}`, '--workers', '2'],
  {stdio: ['ignore', 'pipe', 'pipe']});
  const board = {url: `http://127.0.0.1:${port}`, child, log: ''};
  child.stdout.on('data', (d) => board.log += d);
  child.stderr.on('data', (d) => board.log += d);
  for (let i = 0; i < 200; i++) {
    if ((await get(`${board.url}/v1/health`)).status === 200) return board;
    await sleep(50);
  }
  throw new Error(`the board did not come up:\n${board.log}`);
}

async function main() {
  if (!fs.existsSync(path.join(site, 'seaward.wasm')) || !fs.existsSync(desktop)) {
    console.error('needs build/web (make web) and build/release/seaward (make build)');
    process.exit(2);
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'seaward-board-'));
  const board = await startBoard(dir);
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}/`;
  const context = await phoneContext(path.join(dir, 'profile'));
  try {
    const phone = await Phone.open(context, 'board');
    const {page} = phone;
    const js = (expression) => phone.js(expression);
    const waitFor = (expression, ms) => phone.waitFor(expression, ms);
    const touch = (type, x, y) => phone.touch(type, x, y);
    const scene = () => phone.scene();

    await page.goto(`${base}?lang=en&board=${encodeURIComponent(board.url)}`);
    if (!check(await waitFor(`window.Module && Module.seawardScene === 'HOME'`, 60000),
        'the home screen comes up')) return;
    await sleep(1500);
    // The daily dive's button, above the play button (290 layout units of a 1080 wide screen),
    // opens today's board; its "dive" starts the day's tower.
    const play = greenDisc(await phone.shot());
    const px = play ? play.x : PHONE.width / 2, py = play ? play.y : PHONE.height / 2;
    await touch('touchStart', px, py - 290 * PHONE.width / 1080);
    await sleep(60);
    await touch('touchEnd', 0, 0);
    const dive = 'Canvas/DailyBoard/Panel/Window/Dive';
    if (!check(await waitFor(onScreen(dive), 10000), 'the daily button opens today\'s board')) return;
    await sleep(1200);  // the board's answer (no dives yet) and the panel's opening
    await phone.shot('today-empty');
    check(await phone.tapOn(dive), 'a touch on "dive"');
    if (!check(await waitFor(`Module.seawardScene === 'GAMEPLAY'`, 10000),
        'the daily dive starts'))
      return;

    // Straight down from the ladder every four seconds until the hearts are gone.
    const end = Date.now() + 180000;
    while ((await scene()) === 'GAMEPLAY' && Date.now() < end) {
      await sleep(1000);
      await touch('touchStart', PHONE.width / 2, PHONE.height / 2);
      await sleep(330);
      await touch('touchEnd', 0, 0);
      await sleep(2700);
    }
    if (!check((await scene()) === 'GAMEOVER', 'the dive ends at game over')) return;
    const saves = await phone.saves();
    const day = text(saves, 'dailyLast');
    const best = Number(saves.get('dailyBest') || 0);
    check(day.length === 10 && best > 0, `a daily dive of ${day} to ${best} m`);
    await phone.shot('gameover');

    // The game asks once whether to join the board, with the name to show.
    if (!await answerTheQuestion(phone)) return;

    // The board played the run again and keeps it at the height the game reached.
    let top = null;
    for (let i = 0; i < 300 && !(top && top.runs && top.runs.length); i++) {
      await sleep(100);
      const r = await get(`${board.url}/v1/daily/${day}/top?limit=10`);
      top = r.status === 200 ? JSON.parse(r.body) : null;
    }
    check(top && top.players === 1 && top.runs.length === 1,
        `the board has the run (${JSON.stringify(top)})`);
    const run = (top && top.runs && top.runs[0]) || {};
    check(run.rank === 1 && run.height === best,
        `replayed by the board to the height the page reached (${run.height} m; the page: ${best} m)`);
    const name = text(await phone.saves(), 'board.name');
    check(name !== '' && run.name === name, `under the player's name (${run.name}; saved: ${name})`);
    check(/OPTIONS \/v1\/daily\/[0-9-]+\/runs 204/.test(board.log) &&
        /POST \/v1\/daily\/[0-9-]+\/runs 200/.test(board.log),
    'the page asked across origins (preflight, then the run)');
    // The page's own saves: the dive left the queue, and the board's word is kept.
    const after = await (async () => {
      for (let i = 0; i < 100; i++) {
        const s = await phone.saves();
        if (text(s, 'board.queue') === '[]') return s;
        await sleep(50);
      }
      return phone.saves();
    })();
    const standing = JSON.parse(text(after, 'board.standings') || '{}')[day] || {};
    check(text(after, 'board.queue') === '[]' && standing.state === 'accepted' &&
        standing.rank === 1 && standing.of === 1,
    `the game heard "#1 of 1 today" (${JSON.stringify(standing)})`);
    const token = text(after, 'board.token');
    check(/^[0-9a-f]{64}$/.test(token) && !board.log.includes(token) &&
        !phone.log.some((l) => l.includes(token)),
    'a token of the browser\'s randomness, in no log line');
    const served = await get(`${board.url}/v1/daily/${day}/runs/1/replay`);
    check(served.status === 200 && !served.body.includes(token) && !served.body.includes('board.'),
        'the replay the board serves to everyone carries no board save');
    await sleep(500);
    await phone.shot('rank');

    // Home's daily button: today's board with the player's own line, and racing the best plays
    // the board's replay of the top run as the dive's ghost.
    check(await phone.tapOn('Canvas/Home'), 'a touch on "home"');
    if (!check(await waitFor(`Module.seawardScene === 'HOME'`, 10000), 'home again')) return;
    await sleep(1500);
    const again = greenDisc(await phone.shot());
    const ax = again ? again.x : PHONE.width / 2, ay = again ? again.y : PHONE.height / 2;
    await touch('touchStart', ax, ay - 290 * PHONE.width / 1080);
    await sleep(60);
    await touch('touchEnd', 0, 0);
    const race = 'Canvas/DailyBoard/Panel/Window/Race';
    check(await waitFor(onScreen(race), 10000), 'today\'s board opens again');
    await sleep(1500);
    await phone.shot('today-mine');
    const replays = () => (board.log.match(/GET \/v1\/daily\/[0-9-]+\/runs\/1\/replay 200/g) || []).length;
    const before = replays();
    check(await phone.tapOn(race), 'a touch on "race the best"');
    for (let i = 0; i < 100 && replays() === before; i++) await sleep(100);
    check(replays() === before + 1, 'the best run\'s replay comes from the board');
    check(await waitFor(`Module.seawardScene === 'GAMEPLAY'`, 15000),
        'the dive starts beside the best run\'s ghost');
    await sleep(2000);
    await phone.shot('race');
    check(phone.problems.length === 0,
        `no warnings or errors${phone.problems.length ? ': ' + phone.problems.join(' | ') : ''}`);
    if (process.env.SEAWARD_WEB_LOG) console.log(phone.log.join('\n'));
  } finally {
    await context.close();
    server.close();
    board.child.kill('SIGTERM');
    await new Promise((r) => board.child.once('exit', r));
    if (process.env.SEAWARD_WEB_LOG) console.log(board.log);
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

// The one-time question after the first daily dive, with a name ready-made: "join".
async function answerTheQuestion(phone) {
  const join = 'Canvas/BoardQuestion/Panel/Window/Join';
  if (!check(await phone.waitFor(onScreen(join), 10000),
  'the game asks whether to join the day\'s board')) return false;
  await phone.shot('question');
  await sleep(400);  // the panel's opening
  return check(await phone.tapOn(join), 'a touch on "join"');
}

await main();
if (failures.length) {
  console.log(`\n${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('\nall checks passed');
