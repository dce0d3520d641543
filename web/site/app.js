// The page: the unit's panel, its sound through an audio worklet, the note keyboard,
// MIDI, presets, patches, the flash kept in the browser and recording.
import { instantiateBoard } from './board_module.js';
import { patchToImage, flashToPatch } from './offline.js';
import { loadFlash, storeFlash, eraseFlash } from './flash_store.js';
import { kPanelKeys, kNoteKeys, kLowestOctave, kHighestOctave, kFirstOctave, kVelocity, kReleaseVelocity, noteOf, noteName } from './keys.js';
import { wavFile } from './wav.js';

const kSampleRate = 48000;
const kControlNames = ['C0', 'C1', 'G0', 'G1', 'P0', 'P1'];
const kFullScaleVolts = 3.3;

const page = {
  wasmBytes: null,
  wasmModule: null,
  codec: null, // an instance that is never booted: the patch codec
  context: null,
  node: null,
  flash: loadFlash(),
  controls: [0, 0, 0, 0, 0, 0],
  octave: kFirstOctave,
  sounding: new Map(), // key -> note
  recording: null,
  externalSource: null, // the node that feeds the board's input, if any
  microphone: null, // its media stream
  audioFile: null, // the last file dropped on the page, decoded
  peaks: [],
  presets: new Map(), // file -> { file, text, name, description }
  transcriptWaiters: [],
};

// Every picture the display has shown since power-on, as huxsim's transcript has them.
page.transcript = () => new Promise((resolve) => {
  page.transcriptWaiters.push(resolve);
  send({ type: 'transcript' });
});
window.huxPage = page; // for the browser tests and the curious

const $ = (id) => document.getElementById(id);

function say(text, { error = false } = {}) {
  $('message').textContent = text;
  $('message').classList.toggle('error', error);
  if (error) console.warn(text);
}

// ---- the display

function buildDisplay() {
  const lcd = $('display');
  for (let k = 0; k < 32; ++k) {
    const cell = document.createElement('div');
    cell.className = 'cell';
    lcd.append(cell);
  }
}

function drawDisplay(text) {
  const [row0, row1, cursor] = text.split('\n');
  const [row, col, on, blink] = cursor.split(' ').map(Number);
  const cells = $('display').children;
  [row0, row1].forEach((line, r) => {
    for (let c = 0; c < 16; ++c) {
      const cell = cells[16 * r + c];
      cell.textContent = line[c] ?? ' ';
      cell.classList.toggle('cursor', on === 1 && r === row && c === col);
      cell.classList.toggle('blink', blink === 1);
    }
  });
  $('display').setAttribute('aria-label', `Display: ${row0} / ${row1}`);
  $('display').dataset.rows = `${row0}\n${row1}`;
  $('display').dataset.cursor = on ? `${row},${col}` : 'hidden';
}

function drawOutputs(state) {
  state.cv.forEach((volts, k) => {
    $(`cv${k}`).style.width = `${Math.min(100, (100 * volts) / kFullScaleVolts)}%`;
    $(`cv${k}-volts`).textContent = `${volts.toFixed(2)} V`;
  });
  state.gates.forEach((level, k) => $(`gate${k}`).classList.toggle('on', level === 1));
  $('level').style.width = `${Math.min(100, 100 * state.peak)}%`;
  $('level-db').textContent = state.peak > 0 ? `${(20 * Math.log10(state.peak)).toFixed(1)} dBFS` : 'silent';
  $('time').textContent = `${state.seconds.toFixed(1)} s`;
  $('level').dataset.peak = String(state.peak);
  page.peaks.push(state.peak);
  if (page.peaks.length > 500) page.peaks.shift();
}

// ---- messages to and from the board

function send(message, transfer) {
  if (page.node) page.node.port.postMessage(message, transfer || []);
}

function onBoardMessage({ data }) {
  switch (data.type) {
    case 'state':
      if (data.display !== null) drawDisplay(data.display);
      drawOutputs(data);
      break;
    case 'flash':
      for (const [offset, bytes] of data.sectors) page.flash.set(offset, bytes);
      storeFlash(page.flash);
      break;
    case 'reset':
      say(data.bootloader
        ? 'The unit rebooted into its bootloader; a browser has no firmware to upload, so it starts again.'
        : 'The unit reset and starts again.');
      break;
    case 'transcript':
      page.transcriptWaiters.splice(0).forEach((resolve) => resolve(data.text));
      break;
    case 'recorded':
      if (page.recording) page.recording.push(data.samples);
      break;
    default:
      break;
  }
}

// ---- start-up

async function loadModule() {
  const response = await fetch('hux.wasm');
  if (!response.ok) throw new Error(`hux.wasm: ${response.status} ${response.statusText}`);
  page.wasmBytes = await response.arrayBuffer();
  page.wasmModule = await WebAssembly.compile(page.wasmBytes);
  page.codec = instantiateBoard(page.wasmModule);
}

async function switchOn() {
  const context = new AudioContext({ sampleRate: kSampleRate, latencyHint: 'interactive' });
  if (context.sampleRate !== kSampleRate) {
    say(`This browser runs audio at ${context.sampleRate} Hz; the unit's 48 kHz is converted.`);
  }
  await context.audioWorklet.addModule('board_processor.js');
  const node = new AudioWorkletNode(context, 'hux-board', {
    numberOfInputs: 1,
    numberOfOutputs: 1,
    outputChannelCount: [2],
    processorOptions: {
      wasmBytes: page.wasmBytes,
      flashSectors: [...page.flash],
      controls: page.controls,
    },
  });
  node.port.onmessage = onBoardMessage;
  node.onprocessorerror = (event) => {
    console.error('the board stopped with an error', event);
    say('The unit stopped with an error (see the console).', { error: true });
  };
  node.connect(context.destination);
  page.context = context;
  page.node = node;
  await context.resume();
  $('start').hidden = true;
}

// ---- panel buttons: mouse, touch and keys

function pressPanel(button, down) {
  send({ type: down ? 'button-down' : 'button-up', button });
  document.querySelector(`.panel[data-button="${button}"]`)?.classList.toggle('down', down);
}

function wirePanel() {
  for (const element of document.querySelectorAll('.panel')) {
    const button = Number(element.dataset.button);
    let held = false;
    element.addEventListener('pointerdown', (event) => {
      element.setPointerCapture(event.pointerId);
      held = true;
      pressPanel(button, true);
    });
    const release = () => {
      if (!held) return;
      held = false;
      pressPanel(button, false);
    };
    element.addEventListener('pointerup', release);
    element.addEventListener('pointercancel', release);
    element.addEventListener('lostpointercapture', release);
    element.addEventListener('keydown', (event) => event.preventDefault()); // keys are the page's
  }
}

// ---- notes

function noteOn(key, note) {
  if (page.sounding.has(key)) return;
  page.sounding.set(key, note);
  send({ type: 'midi', bytes: [0x90, note, kVelocity] });
  document.querySelector(`#piano [data-note="${note}"]`)?.classList.add('on');
}

function noteOff(key) {
  const note = page.sounding.get(key);
  if (note === undefined) return;
  page.sounding.delete(key);
  send({ type: 'midi', bytes: [0x80, note, kReleaseVelocity] });
  document.querySelector(`#piano [data-note="${note}"]`)?.classList.remove('on');
}

function buildPiano() {
  const piano = $('piano');
  piano.replaceChildren();
  const whites = [0, 2, 4, 5, 7, 9, 11, 12];
  const blacks = { 1: 0, 3: 1, 6: 3, 8: 4, 10: 5 };
  whites.forEach((semitone) => {
    const key = document.createElement('div');
    key.className = 'white';
    key.dataset.note = noteOf(page.octave, semitone);
    key.innerHTML = `<span class="key-label">${kNoteKeys[semitone]}</span>`;
    key.style.position = 'relative';
    piano.append(key);
  });
  for (const [semitone, after] of Object.entries(blacks)) {
    const key = document.createElement('div');
    key.className = 'black';
    key.dataset.note = noteOf(page.octave, Number(semitone));
    key.innerHTML = `<span class="key-label">${kNoteKeys[semitone]}</span>`;
    key.style.left = `${((after + 1) / whites.length) * 100 - 2.25}%`;
    piano.append(key);
  }
  for (const key of piano.children) {
    const id = `pointer-${key.dataset.note}`;
    key.addEventListener('pointerdown', (event) => {
      key.setPointerCapture(event.pointerId);
      noteOn(id, Number(key.dataset.note));
    });
    key.addEventListener('pointerup', () => noteOff(id));
    key.addEventListener('pointercancel', () => noteOff(id));
  }
  $('octave').textContent = noteName(page.octave);
}

function wireKeys() {
  window.addEventListener('keydown', (event) => {
    // A focused list or slider keeps its own keys.
    if (event.ctrlKey || event.metaKey || event.altKey || ['SELECT', 'INPUT'].includes(event.target.tagName)) return;
    if (event.key in kPanelKeys) {
      // Space and Enter would also click whichever page button has the focus.
      event.preventDefault();
      if (document.activeElement?.tagName === 'BUTTON') document.activeElement.blur();
      if (!event.repeat) pressPanel(kPanelKeys[event.key], true);
      return;
    }
    if (event.repeat) return;
    const semitone = kNoteKeys.indexOf(event.key);
    if (semitone >= 0) {
      noteOn(`key-${event.key}`, noteOf(page.octave, semitone));
    } else if (event.key === 'z' || event.key === 'x') {
      const step = event.key === 'z' ? -1 : 1;
      page.octave = Math.min(kHighestOctave, Math.max(kLowestOctave, page.octave + step));
      buildPiano();
    }
  });
  window.addEventListener('keyup', (event) => {
    if (event.key in kPanelKeys) {
      event.preventDefault();
      pressPanel(kPanelKeys[event.key], false);
    } else {
      noteOff(`key-${event.key}`);
    }
  });
  window.addEventListener('blur', () => {
    for (const key of [...page.sounding.keys()]) noteOff(key);
    for (let button = 1; button <= 5; ++button) pressPanel(button, false);
  });
}

// ---- MIDI from the browser, when it offers it

async function wireMidi() {
  if (!navigator.requestMIDIAccess) {
    $('midi-status').textContent = 'This browser offers no MIDI.';
    return;
  }
  try {
    const access = await navigator.requestMIDIAccess();
    const listen = () => {
      const names = [];
      for (const input of access.inputs.values()) {
        input.onmidimessage = ({ data }) => {
          // The firmware skips system exclusive; the line takes messages of up to 3 bytes.
          if (data.length > 0 && data.length <= 3 && data[0] !== 0xf0) send({ type: 'midi', bytes: [...data] });
        };
        names.push(input.name);
      }
      $('midi-status').textContent = names.length ? `MIDI in: ${names.join(', ')}.` : 'No MIDI input connected.';
    };
    access.onstatechange = listen;
    listen();
  } catch (error) {
    $('midi-status').textContent = `No MIDI (${error.message}).`;
  }
}

// ---- control inputs

function buildControls() {
  const box = $('controls');
  kControlNames.forEach((name, k) => {
    const control = document.createElement('label');
    control.className = 'control';
    control.innerHTML = `<span>${name}</span><input type="range" min="0" max="${kFullScaleVolts}" step="0.01" value="0"
      aria-label="${name} control input, volts" data-control="${k}"><output>0.00 V</output>`;
    const slider = control.querySelector('input');
    slider.addEventListener('input', () => {
      const volts = Number(slider.value);
      control.querySelector('output').textContent = `${volts.toFixed(2)} V`;
      page.controls[k] = volts / kFullScaleVolts;
      send({ type: 'control', index: k, fraction: page.controls[k] });
    });
    box.append(control);
  });
}

// ---- audio input

// The input: "microphone", "file" (the last file dropped, looped), or a built-in
// signal as huxsim names it ("sine:220:0.5"), which the board's module makes itself.
async function chooseInput(choice) {
  if (page.externalSource) {
    page.externalSource.disconnect();
    page.externalSource = null;
  }
  if (page.microphone) {
    for (const track of page.microphone.getTracks()) track.stop();
    page.microphone = null;
  }
  if (choice === 'microphone') {
    try {
      page.microphone = await navigator.mediaDevices.getUserMedia({ audio: { echoCancellation: false } });
      page.externalSource = page.context.createMediaStreamSource(page.microphone);
    } catch (error) {
      say(`No microphone: ${error.message}`, { error: true });
    }
  } else if (choice === 'file' && page.audioFile) {
    const source = page.context.createBufferSource();
    source.buffer = page.audioFile;
    source.loop = true;
    source.start();
    page.externalSource = source;
  }
  const builtIn = choice !== 'microphone' && choice !== 'file';
  if (!builtIn && !page.externalSource) {
    $('input').value = 'silence';
    choice = 'silence';
  }
  if (page.externalSource) page.externalSource.connect(page.node);
  send({ type: 'input', signal: page.externalSource ? 'external' : choice });
}

async function useAudioFile(file) {
  if (!page.context) await switchOn();
  page.audioFile = await page.context.decodeAudioData(await file.arrayBuffer());
  const option = $('input').querySelector('option[value="file"]');
  option.disabled = false;
  option.textContent = `file: ${file.name} (looped)`;
  $('input').value = 'file';
  await chooseInput('file');
  say(`Playing ${file.name} into the unit.`);
}

// ---- patches and presets

function loadPatchText(text, name) {
  let image;
  try {
    image = patchToImage(page.codec, text, name);
  } catch (error) {
    say(error.message, { error: true });
    return false;
  }
  send({ type: 'load-patch', image });
  say(`Loaded ${name}: the unit restarts with it and loads it from the system page.`);
  return true;
}

// The presets folder's index names the files; each file may carry its own name and
// a one-line description, shown in the list.
async function listPresets() {
  const list = $('presets');
  try {
    const response = await fetch('presets/index.json');
    const files = response.ok ? await response.json() : [];
    const presets = await Promise.all(files.map(async (file) => {
      const text = await (await fetch(`presets/${encodeURIComponent(file)}`)).text();
      let about = {};
      try {
        about = JSON.parse(text);
      } catch {
        // The codec reports what is wrong with it when it is chosen.
      }
      return { file, text, name: typeof about.name === 'string' ? about.name : file.replace(/\.json$/, ''),
        description: typeof about.description === 'string' ? about.description : '' };
    }));
    for (const preset of presets) {
      const option = document.createElement('option');
      option.value = preset.file;
      option.textContent = preset.name;
      option.title = preset.description;
      list.append(option);
    }
    page.presets = new Map(presets.map((preset) => [preset.file, preset]));
    list.disabled = presets.length === 0;
  } catch (error) {
    list.disabled = true;
    say(`The presets could not be read: ${error.message}`, { error: true });
  }
}

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

function exportPatch() {
  try {
    const text = flashToPatch(page.codec, page.flash, 'the flash');
    download(new Blob([text], { type: 'application/json' }), 'patch.json');
  } catch (error) {
    say(error.message, { error: true });
  }
}

function toggleRecording() {
  const button = $('record');
  if (!page.recording) {
    page.recording = [];
    send({ type: 'record', on: true });
    button.classList.add('on');
    button.textContent = '■ Stop and save WAV';
    return;
  }
  send({ type: 'record', on: false });
  // The worklet sends the last part with its answer to "stop"; wait for it.
  const chunks = page.recording;
  setTimeout(() => {
    page.recording = null;
    download(wavFile(chunks, kSampleRate), 'huxfx.wav');
  }, 150);
  button.classList.remove('on');
  button.textContent = '● Record';
}

function wireTools() {
  $('input').addEventListener('change', () => chooseInput($('input').value));
  $('presets').addEventListener('change', () => {
    const preset = page.presets.get($('presets').value);
    if (preset && loadPatchText(preset.text, preset.file) && preset.description) {
      say(`${preset.name}: ${preset.description}`);
    }
  });
  $('import').addEventListener('change', async () => {
    const file = $('import').files[0];
    if (file) loadPatchText(await file.text(), file.name);
    $('import').value = '';
  });
  $('export').addEventListener('click', exportPatch);
  $('record').addEventListener('click', toggleRecording);
  $('power').addEventListener('click', () => send({ type: 'power-cycle' }));
  // The board's upload button: held through a pass of the control loop, the firmware
  // reboots into its bootloader.
  const upload = $('upload');
  upload.addEventListener('pointerdown', () => send({ type: 'upload', pressed: true }));
  for (const release of ['pointerup', 'pointercancel', 'pointerleave']) {
    upload.addEventListener(release, () => send({ type: 'upload', pressed: false }));
  }
  $('erase').addEventListener('click', () => {
    page.flash.clear();
    eraseFlash();
    send({ type: 'erase-flash' });
    say('The flash is erased.');
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', async (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    const file = event.dataTransfer.files[0];
    if (!file) return;
    if (file.name.endsWith('.json')) loadPatchText(await file.text(), file.name);
    else useAudioFile(file).catch((error) => say(`${file.name}: ${error.message}`, { error: true }));
  });
}

// ---- the page

async function main() {
  buildDisplay();
  buildPiano();
  buildControls();
  wirePanel();
  wireKeys();
  wireTools();
  wireMidi();
  await Promise.all([listPresets(), loadModule()]);
  $('start-button').addEventListener('click', () =>
    switchOn().catch((error) => say(`Cannot start the audio: ${error.message}`, { error: true })));
  document.body.dataset.ready = 'true';
}

main().catch((error) => say(error.message, { error: true }));
