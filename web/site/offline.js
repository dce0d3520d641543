// Offline renders and patch conversions on fresh instances of the board, in the page's
// thread or in Node: the same module the worklet plays, run as fast as it goes.
import { instantiateBoard, writeScratch, writeScratchText, withCString } from './board_module.js';

// Runs the board from power-on with `options` (see the render entry in the module:
// seconds, script, patch, demoMidi, midiStart, controls) and optional input audio
// (48 kHz interleaved stereo Float32Array). Returns { interleaved, frames, transcript,
// outputsCsv } (the output samples, the display transcript, the CV and gate outputs'
// changes as huxsim's --cv-out writes a .csv) or throws with the module's message.
export function renderOffline(wasmModule, options, input) {
  const board = instantiateBoard(wasmModule);
  if (input) {
    writeScratch(board, new Uint8Array(input.buffer, input.byteOffset, input.byteLength));
    board._hux_render_take_input();
  }
  writeScratchText(board, JSON.stringify(options));
  const error = board.UTF8ToString(board._hux_render());
  if (error) throw new Error(error);
  const frames = board._hux_render_output_frames();
  const address = board._hux_render_output();
  const interleaved = board.HEAPF32.slice(address / 4, address / 4 + 2 * frames);
  const transcript = board.UTF8ToString(board._hux_render_transcript());
  const outputsCsv = board.UTF8ToString(board._hux_render_outputs_csv());
  return { interleaved, frames, transcript, outputsCsv };
}

// A patch's text to its 692-byte settings image (Uint8Array); throws with the codec's
// message naming the field.
export function patchToImage(board, text, name = 'patch.json') {
  writeScratchText(board, text);
  const error = withCString(board, name, (address) => board.UTF8ToString(board._hux_patch_to_image(address)));
  if (error) throw new Error(error);
  const address = board._hux_patch_image();
  return board.HEAPU8.slice(address, address + board._hux_patch_image_size());
}

// The settings slots at the start of the flash (a Map of sector offset to bytes, the
// rest erased) to the patch text of their current save, as huxsim's `patch dump`
// writes it.
export function flashToPatch(board, sectors, name = 'the flash') {
  const slots = new Uint8Array(board._hux_flash_slots_size()).fill(0xff);
  for (const [offset, bytes] of sectors) {
    if (offset < slots.length) slots.set(bytes.subarray(0, slots.length - offset), offset);
  }
  writeScratch(board, slots);
  const text = withCString(board, name, (address) => board.UTF8ToString(board._hux_flash_to_patch(address)));
  if (text.startsWith('!')) throw new Error(text.slice(1));
  return text;
}
