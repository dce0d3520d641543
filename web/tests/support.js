// What the browser tests share: the built site served on 127.0.0.1, headless Chromium
// from the system (playwright-core, no browser download), a page with the unit switched
// on, every console error collected (the worklet's only through the DevTools log), and
// huxsim on the host for the reference of every check.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serve } from '../serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '../..');
export const siteDir = process.env.HUX_WEB_SITE || path.join(repoRoot, 'build/web/site');
export const huxsimPath = process.env.HUXSIM || path.join(repoRoot, 'build/default/sim/huxsim');
export const fixturesDir = path.join(here, 'fixtures');
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

// ---- the host reference

export function tempDir() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'hux-web-test-'));
}

// Runs `huxsim render` with `args` plus a fresh flash unless a flash file is named;
// returns the transcript text, the output samples (32-bit float WAV) and the CV and
// gate outputs' changes (CSV).
export function hostRender(args, dir = tempDir()) {
  const out = path.join(dir, 'out.wav');
  const transcript = path.join(dir, 'display.txt');
  const outputs = path.join(dir, 'outputs.csv');
  const flash = args.includes('--flash') ? [] : ['--fresh-flash'];
  execFileSync(huxsimPath,
    ['render', ...flash, ...args, '-q', '-o', out, '--transcript', transcript, '--cv-out', outputs],
    { stdio: ['ignore', 'ignore', 'pipe'] });
  return {
    transcript: fs.readFileSync(transcript, 'utf8'),
    samples: readFloatWav(out),
    outputsCsv: fs.readFileSync(outputs, 'utf8'),
  };
}

export function readFloatWav(file) {
  const bytes = fs.readFileSync(file);
  for (let at = 12; at + 8 <= bytes.length;) {
    const id = bytes.toString('latin1', at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    if (id === 'data') {
      const data = bytes.subarray(at + 8, at + 8 + size);
      return new Float32Array(data.buffer.slice(data.byteOffset, data.byteOffset + data.length));
    }
    at += 8 + size + (size & 1);
  }
  throw new Error(`${file}: no data chunk`);
}

// The last picture of a transcript: both rows and the cursor as the page reports them.
export function lastPicture(transcript) {
  const lines = transcript.trimEnd().split('\n');
  const first = lines[lines.length - 2];
  const second = lines[lines.length - 1];
  const row0 = first.slice(first.indexOf('|') + 1, first.lastIndexOf('|'));
  const row1 = second.slice(second.indexOf('|') + 1, second.lastIndexOf('|'));
  const cursor = first.match(/cursor (\d+,\d+|hidden)/)[1];
  return { rows: `${row0}\n${row1}`, cursor };
}

// The pictures of a transcript in their order, without their times: what a person
// saw, whatever the moment each press came.
export function pictureSequence(transcript) {
  const lines = transcript.trimEnd().split('\n');
  const pictures = [];
  for (let k = 0; k + 1 < lines.length; k += 2) pictures.push(`${lines[k].slice(12)}\n${lines[k + 1].slice(12)}`);
  return pictures;
}

// ---- the browser

export async function openBrowser() {
  const { server, url } = await serve(siteDir);
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    // Sound without a click first, and a fake microphone (a beep) granted without asking.
    args: ['--autoplay-policy=no-user-gesture-required', '--use-fake-device-for-media-stream',
      '--use-fake-ui-for-media-stream'],
  });
  return {
    url,
    browser,
    async close() {
      await browser.close();
      server.close();
    },
  };
}

// A page of the site with every console error, page error and DevTools log error
// collected in `errors`. `midi` stands in for the browser's MIDI access (headless
// Chromium has none) with one scripted input port.
export async function openPage(session, { context = null, midi = false } = {}) {
  const browserContext = context || (await session.browser.newContext({ acceptDownloads: true }));
  const page = await browserContext.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => errors.push(`page: ${error.message}`));
  const devtools = await browserContext.newCDPSession(page);
  devtools.on('Log.entryAdded', ({ entry }) => {
    if (entry.level === 'error') errors.push(`log: ${entry.text}`);
  });
  await devtools.send('Log.enable');
  if (midi) await page.addInitScript(scriptedMidiAccess);
  await page.goto(session.url);
  await page.waitForSelector('body[data-ready=true]');
  return { page, errors, context: browserContext };
}

// Runs in the page before its scripts: a MIDI access with one input whose messages the
// test sends through window.scriptedMidi.send([...]).
function scriptedMidiAccess() {
  const input = { id: 'scripted', name: 'Scripted keyboard', type: 'input', state: 'connected', onmidimessage: null };
  window.scriptedMidi = {
    send(bytes) {
      if (input.onmidimessage) input.onmidimessage({ data: new Uint8Array(bytes) });
    },
  };
  navigator.requestMIDIAccess = async () => ({
    inputs: new Map([[input.id, input]]),
    outputs: new Map(),
    onstatechange: null,
  });
}

export async function switchOn(page) {
  await page.click('#start-button');
  await page.waitForFunction(() => document.getElementById('display').dataset.rows !== undefined);
}

export async function simSeconds(page) {
  return page.evaluate(() => Number(document.getElementById('time').textContent.replace(' s', '')));
}

// Lets `seconds` of the board's simulated time pass.
export async function letTimePass(page, seconds) {
  const until = (await simSeconds(page)) + seconds;
  await page.waitForFunction(
    (t) => Number(document.getElementById('time').textContent.replace(' s', '')) >= t,
    until,
    { polling: 50, timeout: 30000 },
  );
}

export async function picture(page) {
  return page.evaluate(() => {
    const display = document.getElementById('display');
    return { rows: display.dataset.rows, cursor: display.dataset.cursor };
  });
}

// The board's display transcript since power-on.
export async function pageTranscript(page) {
  return page.evaluate(() => window.huxPage.transcript());
}

// The loudest output sample reported over `seconds` of simulated time.
export async function peakOver(page, seconds) {
  await page.evaluate(() => { window.huxPage.peaks.length = 0; });
  await letTimePass(page, seconds);
  return page.evaluate(() => Math.max(0, ...window.huxPage.peaks));
}

const kButtonNumbers = { Up: 1, Down: 2, Left: 3, Right: 4, Select: 5 };

// Clicks a panel button on the page with the mouse.
export async function clickPanel(page, name) {
  await page.click(`.panel[data-button="${kButtonNumbers[name]}"]`);
}
