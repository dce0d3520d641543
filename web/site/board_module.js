// Instantiating the board's WebAssembly module from an already compiled
// WebAssembly.Module, synchronously, in any of the places it runs: the audio worklet
// (which can neither fetch nor compile asynchronously), the page's own thread (the
// patch codec and offline renders) and Node (the tests). Each instance is one power-on
// of the board: its memory holds the firmware's globals from start-up on.
import createHuxModule from './hux.mjs';

export function instantiateBoard(wasmModule, { print = () => {}, printErr = () => {} } = {}) {
  const board = {
    locateFile: (name) => name,
    print,
    printErr,
    instantiateWasm(imports, receive) {
      const instance = new WebAssembly.Instance(wasmModule, imports);
      receive(instance);
      return instance.exports;
    },
  };
  // With a synchronous instantiation the runtime is ready when the factory returns;
  // its promise resolves later and is not needed.
  createHuxModule(board).catch(() => {});
  return board;
}

// Helpers over an instance: bytes and text across the boundary.
export function writeScratch(board, bytes) {
  const address = board._hux_scratch(bytes.length);
  board.HEAPU8.set(bytes, address);
}

// UTF-8 bytes of `text` with the language's own functions: the worklet scope has no
// TextEncoder.
function utf8(text) {
  return Uint8Array.from(unescape(encodeURIComponent(text)), (c) => c.charCodeAt(0));
}

export function writeScratchText(board, text) {
  const bytes = utf8(text);
  const address = board._hux_scratch(bytes.length + 1);
  board.HEAPU8.set(bytes, address);
  board.HEAPU8[address + bytes.length] = 0;
}

export function withCString(board, text, use) {
  const bytes = utf8(text);
  const address = board._malloc(bytes.length + 1);
  board.HEAPU8.set(bytes, address);
  board.HEAPU8[address + bytes.length] = 0;
  try {
    return use(address);
  } finally {
    board._free(address);
  }
}
