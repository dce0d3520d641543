// The unit's flash in the browser's storage: the sectors a save wrote, by offset, so a
// save survives a reload of the page as it survives a power cycle of the unit.
const kKey = 'huxfx.flash';

function toBase64(bytes) {
  let text = '';
  for (const byte of bytes) text += String.fromCharCode(byte);
  return btoa(text);
}

function fromBase64(text) {
  return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}

export function loadFlash() {
  try {
    const stored = JSON.parse(localStorage.getItem(kKey) || '{}');
    return new Map(Object.entries(stored).map(([offset, text]) => [Number(offset), fromBase64(text)]));
  } catch {
    // A damaged entry reads as an erased flash rather than stopping the page.
    return new Map();
  }
}

export function storeFlash(sectors) {
  const stored = {};
  for (const [offset, bytes] of sectors) stored[offset] = toBase64(bytes);
  localStorage.setItem(kKey, JSON.stringify(stored));
}

export function eraseFlash() {
  localStorage.removeItem(kKey);
}
