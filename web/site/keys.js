// The computer keyboard as huxsim play reads it: arrows and Enter or space for the
// panel, a chromatic octave from C on "a w s e d f t g y h u j k", "z" and "x" for an
// octave down and up. The browser tells when a key comes up, so a note lasts as long
// as its key is held (a terminal cannot, so play ends notes after a while).
export const kPanelKeys = {
  ArrowUp: 1,
  ArrowDown: 2,
  ArrowLeft: 3,
  ArrowRight: 4,
  Enter: 5,
  ' ': 5,
};

export const kNoteKeys = 'awsedftgyhujk';
export const kLowestOctave = 0;
export const kHighestOctave = 8;
export const kFirstOctave = 4;
export const kVelocity = 100;
export const kReleaseVelocity = 64;

// MIDI note of a semitone above the C of `octave` ("a" is C4, note 60, at first).
export function noteOf(octave, semitone) {
  return 12 * (octave + 1) + semitone;
}

export function noteName(octave) {
  return `C${octave}`;
}
