// Reads the 32-bit float WAV files corvane-render writes and compares two
// renders sample by sample. Both round the instrument's doubles to float32;
// the two builds' maths libraries may differ in a double's last bits, which
// can move a float by one step. "Within float32 rounding" is judged at the
// output's full scale: no difference larger than one float step at 1.0
// (2^-24), the bound the Windows build is held to as well.
export const kFloatStepAtFullScale = 2 ** -24;

export function readFloatWav(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let pos = 12, channels = 0, bits = 0, format = 0;
  while (pos + 8 <= bytes.length) {
    const id = bytes.toString('ascii', pos, pos + 4);
    const size = view.getUint32(pos + 4, true);
    const body = pos + 8;
    if (id === 'fmt ') {
      format = view.getUint16(body, true);
      channels = view.getUint16(body + 2, true);
      bits = view.getUint16(body + 14, true);
      if (format === 0xfffe) format = view.getUint16(body + 24, true);
    } else if (id === 'data') {
      if (format !== 3 || bits !== 32) throw new Error(`not a float32 WAV (format ${format}, ${bits} bits)`);
      const frames = size / (4 * channels);
      const out = Array.from({ length: channels }, () => new Float32Array(frames));
      for (let f = 0; f < frames; ++f)
        for (let c = 0; c < channels; ++c) out[c][f] = view.getFloat32(body + 4 * (f * channels + c), true);
      return out;
    }
    pos = body + size + (size & 1);
  }
  throw new Error('no data chunk');
}

export function compareChannels(want, have) {
  const r = { sameLength: want.length === have.length, largest: 0, differing: 0, beyondOneStep: 0, rms: 0 };
  let sum = 0, n = 0;
  for (let c = 0; c < Math.min(want.length, have.length); ++c) {
    if (want[c].length !== have[c].length) r.sameLength = false;
    for (let i = 0; i < Math.min(want[c].length, have[c].length); ++i) {
      const a = want[c][i], b = have[c][i];
      sum += a * a;
      ++n;
      if (a === b) continue;
      r.largest = Math.max(r.largest, Math.abs(a - b));
      ++r.differing;
      if (Math.abs(a - b) > kFloatStepAtFullScale) ++r.beyondOneStep;
    }
  }
  r.rms = Math.sqrt(sum / Math.max(1, n));
  return r;
}
