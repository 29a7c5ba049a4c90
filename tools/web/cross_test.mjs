// The same run on both builds: runs recorded by the desktop build (headless, from input scripts:
// an ordinary run and a daily dive, each with dives, steering and hearts lost) are played again
// by the desktop build and by the browser build's engine under node (build/web/node, made by
// `tools/web/build.sh headless-node`), each writing its trace with every frame's line; the two
// traces must be the same bytes. A difference is a fault of one build (a maths function, a fused
// multiply-add, a library's rounding): the first line that differs says where the runs part.
// The browser fixtures in tests/fixtures/replays are played the same way when they are current.
//
//   node tools/web/cross_test.mjs          needs build/release/seaward and build/web/node
//   node tools/web/cross_test.mjs --keep   keeps the replays and traces in build/cross
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const desktop = path.join(root, 'build/release/seaward');
const runner = path.join(root, 'build/web/node/seaward_headless.js');
const env = {...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy'};

const failures = [];
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
  return ok;
}

// Dives as a player's thumb makes them: a hold of varying length, a release, a tap on one half
// of the screen in the air, and the next dive a few seconds later; some holds are long (a jump
// from high up), some steer twice, some not at all.
function script(first, dives, w, h, vary) {
  const lines = [];
  let f = first;
  for (let i = 0; i < dives; i++) {
    const hold = 12 + ((i * 7 + vary) % 6) * 5;
    lines.push(`${f} down ${w / 2} ${h * 0.47}`, `${f + hold} up`);
    const taps = (i + vary) % 3;
    for (let t = 0; t < taps; t++) {
      const at = f + hold + 14 + t * 20 + ((i * 5) % 9);
      const x = (i + t) % 2 ? w * 0.8 : w * 0.2;
      lines.push(`${at} down ${x} ${h * 0.55}`, `${at + 5} up`);
    }
    f += 200 + ((i * 13 + vary) % 5) * 30;
  }
  return lines.join('\n') + '\n';
}

const runs = [
  {name: 'ordinary', args: ['--scene', 'GAMEPLAY', '--seed', '11', '--screen', '1080x1920'],
    w: 1080, h: 1920, vary: 1},
  {name: 'daily', args: ['--daily', '2027-01-03', '--clock', '2027-01-03 23:57:00', '--seed', '4',
    '--screen', '780x1688'], w: 780, h: 1688, vary: 2},
  // Never hurt: the dives go on up the tower, past every row of birds, bombs and diving birds.
  {name: 'tower', args: ['--scene', 'GAMEPLAY', '--seed', '5', '--set', 'Manager.invincibleMode=true'],
    w: 1080, h: 1920, vary: 0, unhurt: true},
];

function play(cmd, args) {
  return spawnSync(cmd, args, {encoding: 'utf8', env, maxBuffer: 1 << 26});
}

// Where two traces part: the first line that differs, with its number.
function firstDifference(a, b) {
  const la = a.split('\n'), lb = b.split('\n');
  for (let i = 0; i < Math.max(la.length, lb.length); i++) {
    if (la[i] !== lb[i])
      return `line ${i + 1}:\n  desktop: ${(la[i] ?? '(ended)').slice(0, 300)}\n` +
          `  node:    ${(lb[i] ?? '(ended)').slice(0, 300)}`;
  }
  return '';
}

function compare(name, replay, dir) {
  const deskTrace = path.join(dir, `${name}.desktop.trace`);
  const nodeTrace = path.join(dir, `${name}.node.trace`);
  const d = play(desktop, ['--headless', '--replay', replay, '--trace', deskTrace, '--trace-frames']);
  const n = play(process.execPath, ['--no-experimental-fetch', runner, '--replay', replay,
    '--trace', nodeTrace, '--trace-frames']);
  check(d.status === 0, `${name}: the desktop build plays it to its recorded end (exit ${d.status})` +
      (d.stderr ? `\n${d.stderr}` : ''));
  check(n.status === 0, `${name}: the browser build under node plays it to its recorded end ` +
      `(exit ${n.status})` + (n.stderr ? `\n${n.stderr}` : ''));
  if (d.status !== 0 || n.status !== 0) return;
  const a = fs.readFileSync(deskTrace, 'utf8'), b = fs.readFileSync(nodeTrace, 'utf8');
  const count = (re) => (a.match(re) || []).length;
  const frames = count(/"ev":"frame"/g);
  check(a === b, `${name}: the same trace on both builds (${frames} frames, ` +
      `${count(/"event":"OnJump"/g)} dives, ${count(/"event":"OnDie"/g)} hearts lost, ` +
      `${a.length} bytes)` + (a === b ? '' : `; they part at ${firstDifference(a, b)}`));
  return {frames, jumps: count(/"event":"OnJump"/g), hits: count(/"event":"OnDie"/g)};
}

function main() {
  if (!fs.existsSync(desktop) || !fs.existsSync(runner)) {
    console.error('needs build/release/seaward (make build) and build/web/node ' +
        '(tools/web/build.sh headless-node)');
    process.exit(2);
  }
  const keep = process.argv.includes('--keep');
  const dir = keep ? path.join(root, 'build/cross') : fs.mkdtempSync(path.join(os.tmpdir(), 'seaward-cross-'));
  fs.mkdirSync(dir, {recursive: true});
  try {
    for (const run of runs) {
      const input = path.join(dir, `${run.name}.input`);
      const replay = path.join(dir, `${run.name}.replay`);
      fs.writeFileSync(input, script(90, 60, run.w, run.h, run.vary));
      const data = path.join(dir, `${run.name}.data`);
      fs.rmSync(data, {recursive: true, force: true});
      const r = play(desktop, ['--headless', ...run.args, '--data-dir', data, '--input', input,
        '--frames', '30000', '--record', replay]);
      if (!check(r.status === 0, `${run.name}: the desktop build records it (exit ${r.status})` +
          (r.stderr ? `\n${r.stderr}` : '')))
        continue;
      const seen = compare(run.name, replay, dir);
      // A run that never left the ladder would show nothing of the game's motion.
      if (seen && run.unhurt) check(seen.jumps >= 20, `${run.name}: dives all the way`);
      else if (seen) check(seen.jumps >= 5 && seen.hits >= 1, `${run.name}: a real run (dives and hits)`);
    }
    // The browser's own recordings, when they are of this build's logic (a stale one is the
    // desktop tests' to report).
    const fixtures = path.join(root, 'tests/fixtures/replays');
    for (const f of fs.existsSync(fixtures) ? fs.readdirSync(fixtures).sort() : []) {
      if (!f.endsWith('.replay')) continue;
      const file = path.join(fixtures, f);
      const probe = play(desktop, ['--headless', '--replay', file]);
      if (probe.status === 2 && /other game logic or scene data/.test(probe.stderr)) {
        console.log(`skip ${f}: recorded with other logic (the desktop tests say so)`);
        continue;
      }
      compare(f, file, dir);
    }
  } finally {
    if (!keep) fs.rmSync(dir, {recursive: true, force: true});
  }
}

main();
if (failures.length) {
  console.log(`\n${failures.length} check(s) failed`);
  process.exit(1);
}
console.log('\nall checks passed');
