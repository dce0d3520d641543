// The page against huxsim: the unit switched on in the page shows what huxsim's
// transcript shows for the same presses, made with the mouse on the panel's buttons or
// with the keys huxsim play uses, and a save on the unit survives a reload of the page.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  clickPanel, hostRender, lastPicture, letTimePass, openBrowser, openPage, pageTranscript, picture,
  pictureSequence, switchOn, tempDir,
} from './support.js';

const kKeys = { Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight', Select: 'Enter' };
// Time for the presses to be taken: a tap and its release take 85 ms of simulated time.
const settleSeconds = (presses) => 0.085 * presses.length + 0.4;

function hostTranscript(presses, dir = tempDir(), flashArgs = []) {
  const script = path.join(dir, 'presses.press');
  fs.writeFileSync(script, presses.join('\n') + '\n');
  const stop = 0.2 + settleSeconds(presses) + 0.3;
  return hostRender(['--script', script, '--stop-at', String(stop), ...flashArgs], dir).transcript;
}

const hostPicture = (...args) => lastPicture(hostTranscript(...args));

async function press(page, presses, how) {
  for (const name of presses) {
    if (how === 'mouse') await clickPanel(page, name);
    else await page.keyboard.press(name === 'Select' && how === 'space' ? ' ' : kKeys[name]);
  }
  await letTimePass(page, settleSeconds(presses));
}

let session;
before(async () => {
  session = await openBrowser();
});
after(async () => {
  await session.close();
});

describe('the page against huxsim', () => {
  it('loads without a console error and shows the power-on picture', async () => {
    const { page, errors, context } = await openPage(session);
    await switchOn(page);
    await letTimePass(page, 0.5);
    assert.deepEqual(await picture(page), hostPicture([]));
    assert.deepEqual(errors, []);
    await context.close();
  });

  const cases = [
    { name: 'one tap to the system cell', how: 'mouse', presses: ['Right'] },
    { name: 'the oscillators switched on', how: 'keys', presses: ['Right', 'Down', 'Up'] },
    { name: 'the system page and its items', how: 'mouse', presses: ['Right', 'Select', 'Right', 'Right'] },
    { name: 'the filter on, its page, the cutoff down', how: 'keys',
      presses: ['Right', 'Down', 'Right', 'Right', 'Right', 'Right', 'Up', 'Select', 'Right', 'Down', 'Down', 'Down'] },
    { name: 'Select on the space bar, there and back', how: 'space', presses: ['Right', 'Down', 'Select', 'Left', 'Left'] },
  ];
  for (const { name, how, presses } of cases) {
    it(`shows what huxsim shows: ${name} (${how})`, async () => {
      const { page, errors, context } = await openPage(session);
      await switchOn(page);
      await letTimePass(page, 0.3);
      await press(page, presses, how);
      const expected = hostTranscript(presses);
      assert.notDeepEqual(lastPicture(expected), hostPicture([]), 'the presses should change the picture');
      assert.deepEqual(await picture(page), lastPicture(expected), presses.join(' '));
      // Not only the end: every picture on the way, in order.
      assert.deepEqual(pictureSequence(await pageTranscript(page)), pictureSequence(expected));
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  it('shows the control inputs set on the sliders on its input monitor', async () => {
    const { page, errors, context } = await openPage(session);
    await switchOn(page);
    // Volts that are exact fractions of 3.3 V, as the host's --control takes them.
    await page.locator('input[data-control="0"]').fill('1.65');
    await page.locator('input[data-control="5"]').fill('3.3');
    await letTimePass(page, 0.3);
    const presses = ['Right', 'Select', 'Select'];
    await press(page, presses, 'mouse');
    const dir = tempDir();
    const script = path.join(dir, 'monitor.press');
    fs.writeFileSync(script, presses.join('\n') + '\n');
    const expected = hostRender(['--control', 'C0=0.5', '--control', 'P1=1', '--script', script, '--stop-at', '1.5'],
      dir).transcript;
    assert.notDeepEqual(lastPicture(expected), lastPicture(hostTranscript(presses)), 'the inputs should show');
    assert.deepEqual(await picture(page), lastPicture(expected));
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('reboots into the bootloader while the upload button is held, and starts again', async () => {
    const { page, errors, context } = await openPage(session);
    await switchOn(page);
    await letTimePass(page, 0.3);
    await press(page, ['Right', 'Down'], 'keys');
    assert.notDeepEqual(await picture(page), hostPicture([]));
    await page.locator('#upload').scrollIntoViewIfNeeded();
    const upload = await page.locator('#upload').boundingBox();
    await page.mouse.move(upload.x + upload.width / 2, upload.y + upload.height / 2);
    await page.mouse.down();
    await page.waitForSelector('#message:has-text("bootloader")');
    await page.mouse.up();
    await letTimePass(page, 0.5);
    assert.deepEqual(await picture(page), hostPicture([]), 'the power-on picture again');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('keeps a save on the unit across a reload of the page', async () => {
    const save = ['Right', 'Down', 'Up', ...Array(10).fill('Right'), 'Right', 'Select', 'Right', 'Up'];
    const load = ['Right', 'Select', 'Right', 'Right', 'Up', 'Left', 'Left', 'Left', 'Left'];
    const dir = tempDir();
    const flash = ['--flash', path.join(dir, 'flash.bin')];
    hostPicture(save, dir, flash);
    const expected = hostPicture(load, dir, flash);
    assert.notDeepEqual(expected, hostPicture(load), 'the load should show the saved settings');

    const { page, errors, context } = await openPage(session);
    await switchOn(page);
    await letTimePass(page, 0.3);
    await press(page, save, 'keys');
    await page.reload();
    await page.waitForSelector('body[data-ready=true]');
    await switchOn(page);
    await letTimePass(page, 0.3);
    await press(page, load, 'keys');
    assert.deepEqual(await picture(page), expected);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
