// The audio worklet that is the board: each render quantum of 128 frames is made by
// letting the firmware run (see the module's live entry) until its 48-frame codec
// blocks cover the quantum, then suspending it again. The context runs at the board's
// 48 kHz; the browser converts to the sound card's rate if that differs.
//
// A worklet can neither fetch nor compile asynchronously: the page passes the module's
// bytes in processorOptions, and they compile here synchronously.
import { instantiateBoard, writeScratch, writeScratchText } from './board_module.js';

// The module reads a clock for its cost figures; the worklet scope has none of its own.
if (typeof globalThis.performance === 'undefined') {
  globalThis.performance = { now: () => Date.now() };
}

const kStateEveryFrames = 960; // 20 ms between pictures sent to the page
const kRecordChunkFrames = 4800; // recorded output goes to the page 0.1 s at a time
const kSectorBytes = 4096;

class BoardProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const { wasmBytes, flashSectors, controls } = options.processorOptions;
    this.wasmModule = new WebAssembly.Module(wasmBytes);
    this.flashSectors = new Map(flashSectors || []); // offset -> Uint8Array
    this.controls = controls || [0, 0, 0, 0, 0, 0];
    this.input = 'silence'; // a built-in signal as huxsim names it, or "external"
    this.recording = null;
    this.peak = 0;
    this.framesSinceState = kStateEveryFrames;
    this.lastDisplay = '';
    this.port.onmessage = (event) => this.onMessage(event.data);
    this.powerOn();
  }

  // A power-on: a fresh instance with the flash as the page keeps it; with a patch, the
  // patch saved into it first and the presses that load it on the system page.
  powerOn({ patch = null } = {}) {
    const board = instantiateBoard(this.wasmModule, {
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
    });
    for (const [offset, bytes] of this.flashSectors) {
      writeScratch(board, bytes);
      board._hux_flash_load(offset);
    }
    this.controls.forEach((fraction, k) => board._hux_control(k, fraction));
    this.board = board;
    this.chooseInput(this.input);
    if (patch) {
      writeScratch(board, patch);
      board._hux_flash_put_patch();
      board._hux_live_load_saved();
      this.keepSectors(0, board._hux_flash_slots_size());
    }
    this.erasesSeen = 0;
    this.lastDisplay = '';
    board._hux_want(128);
    board._hux_live_boot();
  }

  onMessage(message) {
    const board = this.board;
    switch (message.type) {
      case 'button-down':
        board._hux_button_down(message.button);
        break;
      case 'button-up':
        board._hux_button_up(message.button);
        break;
      case 'upload':
        board._hux_upload_button(message.pressed ? 1 : 0);
        break;
      case 'control':
        this.controls[message.index] = message.fraction;
        board._hux_control(message.index, message.fraction);
        break;
      case 'midi':
        board._hux_midi(message.bytes.length, message.bytes[0] | 0, message.bytes[1] | 0, message.bytes[2] | 0);
        break;
      case 'input':
        this.chooseInput(message.signal);
        break;
      case 'load-patch':
        // As huxsim does with --patch.
        this.powerOn({ patch: message.image });
        break;
      case 'erase-flash':
        this.flashSectors.clear();
        this.powerOn();
        break;
      case 'transcript':
        this.port.postMessage({ type: 'transcript', text: board.UTF8ToString(board._hux_display_transcript()) });
        break;
      case 'power-cycle':
        this.powerOn();
        break;
      case 'record':
        if (!message.on && this.recording && this.recording.frames > 0) {
          this.port.postMessage({ type: 'recorded', samples: this.recording.buffer.slice(0, 2 * this.recording.frames) });
        }
        this.recording = message.on ? { frames: 0, buffer: new Float32Array(2 * kRecordChunkFrames) } : null;
        break;
      default:
        break;
    }
  }

  chooseInput(signal) {
    writeScratchText(this.board, signal);
    const error = this.board.UTF8ToString(this.board._hux_input());
    if (error) {
      console.error(error);
      return;
    }
    this.input = signal;
  }

  // The worklet's own input (microphone or file; mono or stereo) into the interleaved
  // stereo quantum.
  static interleave(quantum, frames, external) {
    const left = external && external[0];
    const right = external && (external[1] || external[0]);
    for (let k = 0; k < frames; ++k) {
      quantum[2 * k] = left ? left[k] : 0;
      quantum[2 * k + 1] = right ? right[k] : 0;
    }
  }

  process(inputs, outputs) {
    const output = outputs[0];
    const frames = output[0].length;
    const board = this.board;
    const quantumAddress = board._hux_quantum();
    const quantum = board.HEAPF32.subarray(quantumAddress / 4, quantumAddress / 4 + 2 * frames);
    BoardProcessor.interleave(quantum, frames, inputs[0]);
    board._hux_quantum_in(frames);
    board._hux_want(frames);
    while (board._hux_output_frames() < frames && !board._hux_run_ended()) {
      const wakeUp = board.parkedWakeUp;
      board.parkedWakeUp = null;
      wakeUp();
    }
    if (board._hux_run_ended()) {
      this.port.postMessage({ type: 'reset', bootloader: board._hux_end_reason() === 2 });
      this.powerOn();
      return true;
    }
    board._hux_quantum_out(frames);
    const out = board.HEAPF32.subarray(quantumAddress / 4, quantumAddress / 4 + 2 * frames);
    for (let k = 0; k < frames; ++k) {
      output[0][k] = out[2 * k];
      if (output[1]) output[1][k] = out[2 * k + 1];
      this.peak = Math.max(this.peak, Math.abs(out[2 * k]), Math.abs(out[2 * k + 1]));
    }
    this.record(out, frames);
    this.storeFlashAfterSaves();
    this.framesSinceState += frames;
    if (this.framesSinceState >= kStateEveryFrames) {
      this.framesSinceState = 0;
      this.sendState();
    }
    return true;
  }

  record(out, frames) {
    const recording = this.recording;
    if (!recording) return;
    for (let k = 0; k < frames; ++k) {
      recording.buffer[2 * recording.frames] = out[2 * k];
      recording.buffer[2 * recording.frames + 1] = out[2 * k + 1];
      if (++recording.frames === kRecordChunkFrames) {
        this.port.postMessage({ type: 'recorded', samples: recording.buffer }, [recording.buffer.buffer]);
        recording.buffer = new Float32Array(2 * kRecordChunkFrames);
        recording.frames = 0;
      }
    }
  }

  // A save erases, then programs, in one step of the firmware: once it has yielded,
  // the sectors an erase covered hold what was saved.
  storeFlashAfterSaves() {
    const board = this.board;
    const erases = board._hux_flash_erases();
    for (let k = this.erasesSeen; k < erases; ++k) {
      this.keepSectors(board._hux_flash_erase_first(k), board._hux_flash_erase_end(k));
    }
    this.erasesSeen = erases;
  }

  // The flash's sectors over [first, end) into the page's keeping.
  keepSectors(first, end) {
    const board = this.board;
    const sectors = [];
    for (let offset = first - (first % kSectorBytes); offset < end; offset += kSectorBytes) {
      const address = board._hux_flash_read(offset, kSectorBytes);
      const bytes = board.HEAPU8.slice(address, address + kSectorBytes);
      this.flashSectors.set(offset, bytes);
      sectors.push([offset, bytes]);
    }
    this.port.postMessage({ type: 'flash', sectors });
  }

  sendState() {
    const board = this.board;
    const display = board.UTF8ToString(board._hux_display());
    this.port.postMessage({
      type: 'state',
      seconds: board._hux_seconds(),
      display: display === this.lastDisplay ? null : display,
      cv: [board._hux_cv_volts(0), board._hux_cv_volts(1)],
      gates: [board._hux_gate(0), board._hux_gate(1)],
      peak: this.peak,
    });
    this.lastDisplay = display;
    this.peak = 0;
  }
}

registerProcessor('hux-board', BoardProcessor);
