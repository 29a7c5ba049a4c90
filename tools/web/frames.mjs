// What the device pixel ratio costs: plays build/web on a 390x844 phone at ratio 3 with the
// canvas capped at each ratio in turn (?dpr=N), starts a run and reports the canvas size, the
// frames shown per second and the main thread's time per frame (Module.seawardFrameMs: game,
// drawing and the hand-over to WebGL). Headless Chromium draws WebGL in software, so the
// figures compare ratios on this machine; they are not a phone's.
//   node tools/web/frames.mjs [RATIO...]      (default 1 2 3)
//   SEAWARD_WEB_THROTTLE=4 node ...           with the processor slowed four times (CDP)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {Phone, greenDisc, phoneContext, serve, sleep} from './phone.mjs';

const ratios = process.argv.slice(2).map(Number).filter((n) => n > 0);
const server = await serve();
const base = `http://127.0.0.1:${server.address().port}/`;
for (const ratio of ratios.length ? ratios : [1, 2, 3]) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'seaward-frames-'));
  const context = await phoneContext(profile);
  try {
    const phone = await Phone.open(context, 'frames');
    await phone.page.goto(`${base}?dpr=${ratio}`);
    await phone.waitForScene(['HOME'], 30000);
    await sleep(2000);
    const play = greenDisc(await phone.shot());
    if (play) await phone.tap(play.x, play.y);
    await phone.waitForScene(['GAMEPLAY'], 10000);
    const slower = Number(process.env.SEAWARD_WEB_THROTTLE || 1);
    if (slower > 1) await phone.cdp.send('Emulation.setCPUThrottlingRate', {rate: slower});
    await sleep(3000);
    const f0 = await phone.frames();
    await sleep(3000);
    const fps = ((await phone.frames()) - f0) / 3;
    const r = await phone.js(`({w: document.getElementById('canvas').width,
        h: document.getElementById('canvas').height, ms: Module.seawardFrameMs})`);
    if (slower > 1) await phone.cdp.send('Emulation.setCPUThrottlingRate', {rate: 1});
    console.log(`ratio ${ratio}${slower > 1 ? ` (processor ${slower}x slower)` : ''}: canvas ${r.w}x${r.h}, ${fps.toFixed(1)} frames a second, ` +
        `${r.ms.toFixed(2)} ms a frame on the main thread`);
  } finally {
    await context.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}
server.close();
console.log(`(load average ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores)`);
