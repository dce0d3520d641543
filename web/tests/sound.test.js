// Sound, patches and presets in the page: a note from the on-page keyboard (the
// computer's keys, the piano drawn on the page, a MIDI port) sounds once a patch with
// the oscillators on is in; importing a patch or choosing a preset changes the display
// as huxsim's --patch does; the exported patch is the imported one, byte for byte.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {
  fixturesDir, hostRender, lastPicture, letTimePass, openBrowser, openPage, peakOver, picture, siteDir, switchOn,
} from './support.js';

const kLeadPatch = path.join(fixturesDir, 'saw-lead.json');
const kSilent = 1e-4;
const kAudible = 0.01;
// The presses that load a patch take about 0.85 s from 0.2 s on.
const kLoadSeconds = 1.3;

function hostPatchPicture() {
  return lastPicture(hostRender(['--patch', kLeadPatch, '--stop-at', String(kLoadSeconds)]).transcript);
}

async function importLead(page) {
  await page.setInputFiles('#import', kLeadPatch);
  await letTimePass(page, kLoadSeconds);
}

// The peak while a note is held by `hold` and released by `release`.
async function notePeak(page, hold, release) {
  await hold();
  const peak = await peakOver(page, 0.3);
  await release();
  return peak;
}

// A second of a 440 Hz sine at 44.1 kHz as a 16-bit WAV, dropped on the page.
async function dropAudioFile(page) {
  await page.evaluate(() => {
    const rate = 44100;
    const view = new DataView(new ArrayBuffer(44 + 2 * rate));
    [...'RIFF'].forEach((c, k) => view.setUint8(k, c.charCodeAt(0)));
    view.setUint32(4, 36 + 2 * rate, true);
    [...'WAVEfmt '].forEach((c, k) => view.setUint8(8 + k, c.charCodeAt(0)));
    view.setUint32(16, 16, true);
    view.setUint16(20, 1, true);
    view.setUint16(22, 1, true);
    view.setUint32(24, rate, true);
    view.setUint32(28, 2 * rate, true);
    view.setUint16(32, 2, true);
    view.setUint16(34, 16, true);
    [...'data'].forEach((c, k) => view.setUint8(36 + k, c.charCodeAt(0)));
    view.setUint32(40, 2 * rate, true);
    for (let k = 0; k < rate; ++k) view.setInt16(44 + 2 * k, 12000 * Math.sin((2 * Math.PI * 440 * k) / rate), true);
    const transfer = new DataTransfer();
    transfer.items.add(new File([view.buffer], 'tone.wav', { type: 'audio/wav' }));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  });
}

const keyA = (page) => [() => page.keyboard.down('a'), () => page.keyboard.up('a')];

let session;
before(async () => {
  session = await openBrowser();
});
after(async () => {
  await session.close();
});

describe('sound, patches and presets', () => {
  it('sounds a note from the keyboard only once an imported patch has the oscillators on', async () => {
    const { page, errors, context } = await openPage(session);
    await switchOn(page);
    await letTimePass(page, 0.5);
    const before = await picture(page);
    assert.ok((await notePeak(page, ...keyA(page))) < kSilent, 'at power-on the oscillators are off');

    await importLead(page);
    const after = await picture(page);
    assert.notDeepEqual(after, before);
    assert.deepEqual(after, hostPatchPicture());
    assert.ok((await peakOver(page, 0.3)) < kSilent, 'no note, no sound');
    assert.ok((await notePeak(page, ...keyA(page))) > kAudible, 'a note from the computer keyboard');

    const piano = page.locator('#piano .white').nth(2);
    await piano.scrollIntoViewIfNeeded();
    const box = await piano.boundingBox();
    const peak = await notePeak(
      page,
      async () => {
        await page.mouse.move(box.x + box.width / 2, box.y + box.height - 5);
        await page.mouse.down();
      },
      () => page.mouse.up(),
    );
    assert.ok(peak > kAudible, 'a note from the piano on the page');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('plays notes from a MIDI input port', async () => {
    const { page, errors, context } = await openPage(session, { midi: true });
    assert.match(await page.textContent('#midi-status'), /Scripted keyboard/);
    await switchOn(page);
    await importLead(page);
    const peak = await notePeak(
      page,
      () => page.evaluate(() => window.scriptedMidi.send([0x90, 57, 100])),
      () => page.evaluate(() => window.scriptedMidi.send([0x80, 57, 64])),
    );
    assert.ok(peak > kAudible);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('loads a preset from the presets folder', async () => {
    const { page, errors, context } = await openPage(session);
    // The site's presets come from the repository's folder; this one stands in for them.
    await page.route('**/presets/index.json', (route) => route.fulfill({ json: ['saw-lead.json'] }));
    await page.route('**/presets/saw-lead.json', (route) => route.fulfill({ path: kLeadPatch }));
    await page.reload();
    await page.waitForSelector('body[data-ready=true]');
    await page.waitForSelector('#presets option[value="saw-lead.json"]', { state: 'attached' });
    await switchOn(page);
    await page.selectOption('#presets', 'saw-lead.json');
    await letTimePass(page, kLoadSeconds);
    assert.deepEqual(await picture(page), hostPatchPicture());
    assert.ok((await notePeak(page, ...keyA(page))) > kAudible);
    assert.deepEqual(errors, []);
    await context.close();
  });

  // A patch of power-on settings with the slicer off passes the input straight
  // through (the slicer cuts it at random, and would drop an impulse now and then).
  const kThroughPatch = { name: 'thru.json', mimeType: 'application/json',
    buffer: Buffer.from('{"settingsVersion": 3, "slicerOn": false}') };
  const inputs = [
    { name: 'the built-in sine', choose: (page) => page.selectOption('#input', { label: 'sine 220 Hz' }) },
    { name: 'the built-in noise', choose: (page) => page.selectOption('#input', { label: 'noise' }) },
    { name: 'the built-in impulse', choose: (page) => page.selectOption('#input', { label: 'impulse, one a second' }) },
    { name: 'the microphone', choose: (page) => page.selectOption('#input', 'microphone') },
    { name: 'an audio file dropped on the page', choose: dropAudioFile },
  ];
  for (const { name, choose } of inputs) {
    it(`takes its input from ${name}`, async () => {
      const { page, errors, context } = await openPage(session);
      await switchOn(page);
      await page.setInputFiles('#import', kThroughPatch);
      await letTimePass(page, kLoadSeconds);
      assert.ok((await peakOver(page, 0.3)) < kSilent, 'silence in, silence out');
      await choose(page);
      // Long enough for a second's impulse and the fake microphone's beep each second.
      assert.ok((await peakOver(page, 1.2)) > kAudible);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  it('records the output into a WAV file', async () => {
    const { page, errors, context } = await openPage(session);
    await switchOn(page);
    await importLead(page);
    await page.click('#record');
    await notePeak(page, ...keyA(page));
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#record')]);
    const wav = fs.readFileSync(await download.path());
    assert.equal(wav.toString('latin1', 0, 4), 'RIFF');
    assert.deepEqual([wav.readUInt16LE(20), wav.readUInt16LE(22), wav.readUInt32LE(24)], [3, 2, 48000]);
    const samples = new Float32Array(wav.buffer.slice(wav.byteOffset + 44, wav.byteOffset + wav.length));
    assert.ok(samples.length / 2 >= 0.3 * 48000, 'at least the note');
    assert.ok(samples.some((s) => Math.abs(s) > kAudible));
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('reads every preset of the repository\'s folder', async () => {
    const { page, errors, context } = await openPage(session);
    const refused = await page.evaluate(async () => {
      const { patchToImage } = await import('./offline.js');
      const refusals = [];
      for (const { file, text } of window.huxPage.presets.values()) {
        try {
          patchToImage(window.huxPage.codec, text, file);
        } catch (error) {
          refusals.push(error.message);
        }
      }
      return refusals;
    });
    assert.deepEqual(refused, []);
    const files = JSON.parse(fs.readFileSync(path.join(siteDir, 'presets/index.json'), 'utf8'));
    assert.equal(await page.locator('#presets option[value$=".json"]').count(), files.length);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('exports the imported patch as the same text', async () => {
    const { page, errors, context } = await openPage(session);
    await switchOn(page);
    await importLead(page);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#export')]);
    const exported = fs.readFileSync(await download.path(), 'utf8');
    assert.equal(exported, fs.readFileSync(kLeadPatch, 'utf8'));
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('names the field of a patch it cannot read, and keeps the unit as it was', async () => {
    const { page, errors, context } = await openPage(session);
    await switchOn(page);
    await letTimePass(page, 0.5);
    const before = await picture(page);
    await page.setInputFiles('#import', {
      name: 'bad.json', mimeType: 'application/json', buffer: Buffer.from('{"settingsVersion": 3, "oscFreq": "high"}'),
    });
    await page.waitForSelector('#message.error');
    assert.match(await page.textContent('#message'), /bad\.json.*oscFreq/);
    await letTimePass(page, 0.5);
    assert.deepEqual(await picture(page), before);
    // The page reports the bad file on the page itself; nothing failed in it.
    assert.deepEqual(errors.filter((e) => !e.includes('bad.json')), []);
    await context.close();
  });
});
