// The same unit in the browser as on the desktop: the module's offline render, run in
// the page, gives the samples, the display transcript and the CV and gate outputs of
// `huxsim render` for the same inputs, bit for bit.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fixturesDir, hostRender, openBrowser, openPage, repoRoot, tempDir } from './support.js';

const kRate = 48000;

// A deterministic stereo input: a chord of sines and a little noise, 32-bit float.
function inputAudio(seconds) {
  const frames = Math.round(seconds * kRate);
  const samples = new Float32Array(2 * frames);
  let noise = 12345;
  for (let k = 0; k < frames; ++k) {
    noise = (noise * 1103515245 + 12345) >>> 0;
    const n = (noise / 4294967296 - 0.5) * 0.05;
    samples[2 * k] = 0.3 * Math.sin((2 * Math.PI * 220 * k) / kRate) + n;
    samples[2 * k + 1] = 0.3 * Math.sin((2 * Math.PI * 330 * k) / kRate) - n;
  }
  return samples;
}

function writeFloatWav(file, samples) {
  const header = Buffer.alloc(44);
  header.write('RIFF', 0);
  header.writeUInt32LE(36 + samples.byteLength, 4);
  header.write('WAVEfmt ', 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(3, 20);
  header.writeUInt16LE(2, 22);
  header.writeUInt32LE(kRate, 24);
  header.writeUInt32LE(kRate * 8, 28);
  header.writeUInt16LE(8, 32);
  header.writeUInt16LE(32, 34);
  header.write('data', 36);
  header.writeUInt32LE(samples.byteLength, 40);
  fs.writeFileSync(file, Buffer.concat([header, Buffer.from(samples.buffer)]));
}

// Runs the module's offline render in the page; the input audio, if any, is served
// to the page at /input.f32.
async function browserRender(page, options, input) {
  if (input) {
    await page.route('**/input.f32', (route) => route.fulfill({ body: Buffer.from(input.buffer) }));
  }
  const result = await page.evaluate(async ({ options, withInput }) => {
    const { renderOffline } = await import('./offline.js');
    const input = withInput ? new Float32Array(await (await fetch('input.f32')).arrayBuffer()) : null;
    const { interleaved, transcript, outputsCsv } = renderOffline(window.huxPage.wasmModule, options, input);
    let text = '';
    const bytes = new Uint8Array(interleaved.buffer);
    for (let k = 0; k < bytes.length; k += 0x8000) text += String.fromCharCode(...bytes.subarray(k, k + 0x8000));
    return { samples: btoa(text), transcript, outputsCsv };
  }, { options, withInput: Boolean(input) });
  const bytes = Buffer.from(result.samples, 'base64');
  return {
    samples: new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4),
    transcript: result.transcript,
    outputsCsv: result.outputsCsv,
  };
}

function differences(a, b) {
  let count = 0;
  let largest = 0;
  let first = -1;
  for (let k = 0; k < Math.min(a.length, b.length); ++k) {
    if (Object.is(a[k], b[k])) continue;
    if (first < 0) first = k;
    count += 1;
    largest = Math.max(largest, Math.abs(a[k] - b[k]));
  }
  return { count, largest, first };
}

let session;
before(async () => {
  session = await openBrowser();
});
after(async () => {
  await session.close();
});

describe('the offline render against huxsim render', () => {
  const demoScript = path.join(repoRoot, 'sim/demo/demo.press');
  const leadPatch = path.join(fixturesDir, 'saw-lead.json');
  const everyStage = path.join(fixturesDir, 'every-stage.json');
  const cases = [
    {
      name: 'the demo: its press script, then the built-in MIDI phrase',
      options: { seconds: 11, script: fs.readFileSync(demoScript, 'utf8'), demoMidi: true, midiStart: 8.5 },
      host: ['--script', demoScript, '--demo-midi', '--midi-start', '8.5', '--stop-at', '11'],
    },
    {
      // The slicer is on at power-on and cuts the input at random.
      name: 'audio through the power-on slicer',
      options: { seconds: 4 },
      host: ['--stop-at', '4'],
      input: inputAudio(4),
    },
    {
      name: 'the built-in sine through the power-on slicer',
      options: { seconds: 3, signal: 'sine:220:0.5' },
      host: ['--signal', 'sine:220:0.5', '--stop-at', '3'],
    },
    {
      name: 'the built-in noise through a patch',
      options: { seconds: 3, patch: fs.readFileSync(leadPatch, 'utf8'), sets: ['adsrOn=false'], signal: 'noise:0.3' },
      host: ['--patch', leadPatch, '--set', 'adsrOn=false', '--signal', 'noise:0.3', '--stop-at', '3'],
    },
    {
      name: 'the built-in impulses through a patch',
      options: { seconds: 3, patch: fs.readFileSync(leadPatch, 'utf8'), sets: ['adsrOn=false'], signal: 'impulse:0.8' },
      host: ['--patch', leadPatch, '--set', 'adsrOn=false', '--signal', 'impulse:0.8', '--stop-at', '3'],
    },
    {
      name: 'a patch, control inputs and audio through the unit',
      options: {
        seconds: 3, patch: fs.readFileSync(leadPatch, 'utf8'), demoMidi: true, midiStart: 1,
        controls: ['C0=0.3', 'P1=1.2V'],
      },
      host: ['--patch', leadPatch, '--demo-midi', '--midi-start', '1', '--control', 'C0=0.3', '--control', 'P1=1.2V',
        '--stop-at', '3'],
      input: inputAudio(3),
    },
    {
      // Every stage on, the low-frequency oscillators and random sequencers
      // modulating them: the set-up arithmetic of every module and the random choices.
      name: 'every stage on, with modulation',
      options: {
        seconds: 5, patch: fs.readFileSync(everyStage, 'utf8'), demoMidi: true, midiStart: 1, controls: ['C0=0.4'],
      },
      host: ['--patch', everyStage, '--demo-midi', '--midi-start', '1', '--control', 'C0=0.4', '--stop-at', '5'],
      input: inputAudio(5),
    },
  ];
  for (const { name, options, host, input } of cases) {
    it(`gives the same samples and pictures: ${name}`, async () => {
      const dir = tempDir();
      const hostArgs = [...host];
      if (input) {
        writeFloatWav(path.join(dir, 'in.wav'), input);
        hostArgs.push('-i', path.join(dir, 'in.wav'));
      }
      const expected = hostRender(hostArgs, dir);
      const { page, errors, context } = await openPage(session);
      const actual = await browserRender(page, options, input);

      assert.equal(actual.samples.length, expected.samples.length);
      assert.ok(expected.samples.some((s) => Math.abs(s) > 0.01), 'the reference should not be silent');
      assert.deepEqual(differences(actual.samples, expected.samples), { count: 0, largest: 0, first: -1 });
      assert.equal(actual.transcript, expected.transcript);
      assert.equal(actual.outputsCsv, expected.outputsCsv);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  it('reports a bad press script with its line, as huxsim does', async () => {
    const { page, context } = await openPage(session);
    const message = await page.evaluate(async () => {
      const { renderOffline } = await import('./offline.js');
      try {
        renderOffline(window.huxPage.wasmModule, { seconds: 1, script: 'Right\nJump\n' });
        return 'no error';
      } catch (error) {
        return error.message;
      }
    });
    assert.match(message, /line 2: unknown command "Jump"/);
    await context.close();
  });
});
