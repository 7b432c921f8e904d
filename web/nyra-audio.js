// The show's sound device on the audio thread: plays the show's ring, read straight from
// the shared wasm memory, and counts the frames handed on; that count is the play
// position wave-out reports (platform/web/webaudio.h has the shared words).
const Ring = 0, RingBytes = 1, Generation = 2, SeenGeneration = 3, PlayedFrames = 4;
const SampleScale = 1 / 32768;

class NyraRing extends AudioWorkletProcessor {
  constructor() {
    super();
    this.words = null;
    this.port.onmessage = (e) => {
      const m = e.data;
      this.words = new Int32Array(m.memory);
      this.samples = new Int16Array(m.memory);
      this.share = m.share >> 2;
      this.channels = m.channels;
      this.generation = -1;
      this.played = 0;
      // For the page's check: a copy of the first samples handed on.
      this.kept = m.keepFrames > 0 ? new Int16Array(m.keepFrames * 2) : null;
      this.keptFrames = 0;
    };
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1] || left;
    const n = left.length;
    if (!this.words) return true;
    const w = this.words, s = this.share;
    const generation = Atomics.load(w, s + Generation);
    if (generation !== this.generation) {
      this.generation = generation;
      this.played = 0;
      Atomics.store(w, s + PlayedFrames, 0);
      Atomics.store(w, s + SeenGeneration, generation);
    }
    const ring = Atomics.load(w, s + Ring), bytes = Atomics.load(w, s + RingBytes);
    if (ring === 0 || bytes === 0) {
      left.fill(0);
      right.fill(0);
      return true;
    }
    const c = this.channels, ringFrames = bytes / (2 * c), base = ring >> 1, x = this.samples;
    let at = this.played % ringFrames;
    const kept = this.kept;
    for (let i = 0; i < n; ++i) {
      const k = base + at * c;
      const l = x[k], r = c === 2 ? x[k + 1] : l;
      left[i] = l * SampleScale;
      right[i] = r * SampleScale;
      if (kept && this.keptFrames < kept.length / 2) {
        kept[2 * this.keptFrames] = l;
        kept[2 * this.keptFrames + 1] = r;
        if (++this.keptFrames === kept.length / 2) this.port.postMessage({ handed: kept });
      }
      if (++at === ringFrames) at = 0;
    }
    this.played += n;
    Atomics.store(w, s + PlayedFrames, this.played);
    return true;
  }
}

registerProcessor('nyra-ring', NyraRing);
