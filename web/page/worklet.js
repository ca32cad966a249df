// The instrument in the page's AudioWorklet: one instance of the Corvane
// module, driven 128 frames at a time by the browser. The page compiles the
// module and hands it over in processorOptions, so nothing is fetched here.
// The page's messages (edits, commands, MIDI, state) arrive between quanta
// and are applied at once; records for the editor go back after each quantum.
//
// Threads: all of it on the browser's audio rendering thread, which an
// AudioWorklet has alone. The render path (process) allocates nothing in the
// module and makes no new views unless the memory grew; the editing work a
// native host does on its user-interface thread (a state read or written, a
// Drive change's new wave table, undo) runs here between two quanta.
import createCorvane from './corvane.js';

class CorvaneProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const opts = options.processorOptions;
    this.m = null;
    this.recordsWanted = false;
    const moduleArg = {
      instantiateWasm: (imports, receive) => {
        // Synchronous, so the instrument plays from the very first quantum.
        const instance = new WebAssembly.Instance(opts.wasmModule, imports);
        receive(instance, opts.wasmModule);
        return instance.exports;
      },
      // The worklet scope has no URL class: the module must not resolve its file name.
      locateFile: (file) => file,
      print: (t) => console.log(t),
      printErr: (t) => console.error(t),
    };
    try {
      createCorvane(moduleArg);
    } catch (err) {
      this.port.postMessage({ type: 'failed', reason: String(err) });
      throw err;
    }
    const m = moduleArg;
    this.m = m;
    this.p = m._cv_instrument_new(sampleRate);
    this.left = m._cv_instrument_left(this.p) >> 2;
    this.right = m._cv_instrument_right(this.p) >> 2;
    this.paramCount = m._cv_param_count(this.p);
    const scene = opts.scene || {};
    if (scene.state) this.loadState(scene.state, '', null);
    for (const e of scene.events || []) {
      if (e.midi) m._cv_instrument_schedule_midi(this.p, e.frame, e.midi[0], e.midi[1], e.midi[2]);
      else m._cv_instrument_schedule_edit(this.p, e.frame, e.index, e.value);
    }
    this.port.onmessage = (e) => this.take(e.data);
    this.port.postMessage({ type: 'ready', sampleRate });
  }

  withString(text, use) {
    const m = this.m;
    const n = m.lengthBytesUTF8(text) + 1;
    const ptr = m._malloc(n);
    m.stringToUTF8(text, ptr, n);
    try {
      return use(ptr);
    } finally {
      m._free(ptr);
    }
  }

  loadState(text, name, id) {
    const m = this.m;
    const ok = this.withString(text, (t) => this.withString(name, (n) => m._cv_instrument_load_state(this.p, t, n)));
    const reason = ok ? '' : m.UTF8ToString(m._cv_instrument_text(this.p));
    if (id !== null) this.port.postMessage({ type: 'loaded', id, ok: ok === 1, reason });
    // The song's grid and keys are in the values: shown at once, also while
    // the page holds the audio (the records follow with the next quanta).
    if (this.recordsWanted) this.postValues();
    this.postHistory();
  }

  postHistory() {
    const m = this.m;
    this.port.postMessage({
      type: 'history',
      undo: m.UTF8ToString(m._cv_instrument_history_label(this.p, 0)),
      redo: m.UTF8ToString(m._cv_instrument_history_label(this.p, 1)),
      canUndo: m._cv_instrument_history_can(this.p, 0) === 1,
      canRedo: m._cv_instrument_history_can(this.p, 1) === 1,
    });
  }

  take(msg) {
    const m = this.m;
    switch (msg.type) {
      case 'edit':
        m._cv_instrument_edit(this.p, msg.index, msg.value);
        break;
      case 'command': {
        const ptr = m._malloc(Math.max(1, msg.bytes.length));
        m.HEAPU8.set(msg.bytes, ptr);
        m._cv_instrument_command(this.p, msg.tag, ptr, msg.bytes.length);
        m._free(ptr);
        this.postHistory();
        break;
      }
      case 'gesture':
        m._cv_instrument_gesture(this.p, msg.begins ? 1 : 0);
        if (!msg.begins) this.postHistory();
        break;
      case 'midi':
        m._cv_instrument_midi(this.p, msg.bytes[0], msg.bytes[1] | 0, msg.bytes[2] | 0);
        break;
      case 'undo':
      case 'redo':
        m._cv_instrument_undo(this.p, msg.type === 'redo' ? 1 : 0);
        this.postHistory();
        break;
      case 'editorOpen':
        // Every parameter's value, then the records as the instrument sends them.
        this.recordsWanted = true;
        this.postValues();
        this.postHistory();
        break;
      case 'save':
        this.port.postMessage({ type: 'state', id: msg.id, text: m.UTF8ToString(m._cv_instrument_save_state(this.p)) });
        break;
      case 'load':
        this.loadState(msg.text, msg.name ?? 'Open', msg.id);
        break;
      case 'exportMidi': {
        const at = m._cv_instrument_export_midi(this.p, msg.chain ? 1 : 0);
        const bytes = m.HEAPU8.slice(at, at + m._cv_instrument_bytes_size(this.p));
        const name = m.UTF8ToString(m._cv_instrument_text(this.p));
        this.port.postMessage({ type: 'midiFile', id: msg.id, name, bytes }, [bytes.buffer]);
        break;
      }
      default:
        break;
    }
  }

  postValues() {
    const m = this.m;
    const at = m._cv_instrument_values(this.p) >> 3;
    const values = m.HEAPF64.slice(at, at + this.paramCount);
    this.port.postMessage({ type: 'values', values }, [values.buffer]);
  }

  postRecords() {
    const m = this.m;
    for (;;) {
      const r = m._cv_instrument_take_record(this.p);
      if (r === 0) break;
      if (!this.recordsWanted) continue;
      const tag = m.HEAP32[r >> 2], kind = m.HEAP32[(r >> 2) + 1], size = m.HEAP32[(r >> 2) + 2];
      const bytes = m.HEAPU8.slice(r + 12, r + 12 + size);
      this.port.postMessage({ type: 'record', tag, kind, bytes }, [bytes.buffer]);
    }
  }

  // Views of the instrument's two output buffers, made again only when the
  // module's memory has grown (nothing is allocated per quantum otherwise).
  outputViews(frames) {
    const heap = this.m.HEAPF32;
    if (this.views === undefined || this.views.heap !== heap || this.views.frames !== frames) {
      this.views = {
        heap, frames,
        left: heap.subarray(this.left, this.left + frames),
        right: heap.subarray(this.right, this.right + frames),
      };
    }
    return this.views;
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const frames = out[0].length;
    this.m._cv_instrument_render(this.p, frames);
    const views = this.outputViews(frames);
    out[0].set(views.left);
    if (out.length > 1) out[1].set(views.right);
    this.postRecords();
    return true;
  }
}

registerProcessor('corvane', CorvaneProcessor);
