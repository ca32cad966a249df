// The Corvane page: the editor on the main thread (one instance of the
// module, the canvas view), the instrument in an AudioWorklet (another
// instance), and between them the worklet's MessagePort: edits, commands,
// gestures and MIDI go to the instrument; its values, records and answers
// come back and only change what the editor shows. Every URL is relative,
// so the folder works wherever it is served from.
import createCorvane from './corvane.js';
import { WebCanvasView, drawErrorScreen } from './WebCanvasView.js';
import { SongStore } from './songs.js';
import { connectMidiInputs } from './midi.js';

const $ = (id) => document.getElementById(id);
const say = (text) => { $('message').textContent = text; };

async function compileModule() {
  const response = await fetch('corvane.wasm');
  if (!response.ok) throw new Error(`corvane.wasm: ${response.status} ${response.statusText}`);
  // A server without the WebAssembly content type still gets its bytes compiled.
  return WebAssembly.compile(await response.arrayBuffer());
}

// Puts the editor's bitmaps and font into the module's file system.
async function loadResources(m) {
  const names = await (await fetch('resources/files.json')).json();
  m.FS.mkdir('/resources');
  await Promise.all(names.map(async (name) => {
    const r = await fetch(`resources/${encodeURIComponent(name)}`);
    if (!r.ok) throw new Error(`resources/${name}: ${r.status} ${r.statusText}`);
    m.FS.writeFile(`/resources/${name}`, new Uint8Array(await r.arrayBuffer()));
  }));
}

// The page's end of the worklet's port: messages wait until the instrument
// is there; requests with an answer get a promise.
class InstrumentPort {
  constructor() {
    this.port = null;
    this.waiting = [];
    this.answers = new Map();
    this.nextId = 1;
    this.handlers = {};
  }
  attach(port) {
    this.port = port;
    port.onmessage = (e) => this.receive(e.data);
    for (const [msg, transfer] of this.waiting) port.postMessage(msg, transfer);
    this.waiting = [];
  }
  post(msg, transfer = []) {
    // Anything but a question may change the song: the session is kept anew.
    if (msg.id === undefined) this.changed = true;
    if (this.port) this.port.postMessage(msg, transfer);
    else this.waiting.push([msg, transfer]);
  }
  ask(msg) {
    const id = this.nextId++;
    return new Promise((resolve) => {
      this.answers.set(id, resolve);
      this.post({ ...msg, id });
    });
  }
  receive(msg) {
    if (msg.id !== undefined && this.answers.has(msg.id)) {
      const resolve = this.answers.get(msg.id);
      this.answers.delete(msg.id);
      resolve(msg);
      return;
    }
    const h = this.handlers[msg.type];
    if (h) h(msg);
  }
}

class CorvanePage {
  constructor(wasmModule, m, editor) {
    this.wasmModule = wasmModule;
    this.m = m;
    this.editor = editor;
    this.instrument = new InstrumentPort();
    this.context = null;
    this.started = false;
    this.view = new WebCanvasView($('editor'), m, editor, document.body);
    this.songs = new SongStore(this);
    this.history = { undo: 'Undo', redo: 'Redo', canUndo: false, canRedo: false };
    this.instrument.handlers = {
      values: (msg) => {
        msg.values.forEach((v, i) => m._cv_editor_value(editor, i, v));
        this.view.present(false);
        document.documentElement.dataset.instrument = 'shown';
      },
      record: (msg) => {
        const ptr = m._malloc(Math.max(1, msg.bytes.length));
        m.HEAPU8.set(msg.bytes, ptr);
        m._cv_editor_record(editor, msg.tag, msg.kind, ptr, msg.bytes.length);
        m._free(ptr);
      },
      history: (msg) => this.showHistory(msg),
      failed: (msg) => say(`The instrument cannot start: ${msg.reason}`),
      ready: () => {},
    };
  }

  // The editor's messages (through the module's editorSink).
  sink() {
    return {
      edit: (index, value) => this.instrument.post({ type: 'edit', index, value }),
      command: (tag, bytes) => this.instrument.post({ type: 'command', tag, bytes }, [bytes.buffer]),
      gesture: (begins) => this.instrument.post({ type: 'gesture', begins }),
      midi: (s, d1, d2) => this.midi([s, d1, d2]),
    };
  }

  midi(bytes) {
    this.instrument.post({ type: 'midi', bytes: Array.from(bytes) });
  }

  // The instrument comes up at once, with the audio context suspended, so
  // the editor shows the instrument's own state (a restored session, a
  // link's song) from its first picture. Browsers let a page make sound only
  // after a click or key: the first one resumes the context ("Click to start").
  async open() {
    this.context = new AudioContext({ latencyHint: 'interactive' });
    // Held until the first click or key in every browser, also where a
    // browser's policy would let it play at once.
    await this.context.suspend();
    await this.context.audioWorklet.addModule('worklet.js');
    const node = new AudioWorkletNode(this.context, 'corvane', {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
      processorOptions: { wasmModule: this.wasmModule },
    });
    node.connect(this.context.destination);
    this.node = node;
    this.instrument.attach(node.port);
    await this.songs.restore();
    this.instrument.post({ type: 'editorOpen' });
  }

  async start() {
    if (this.started) return;
    this.started = true;
    await this.opened;
    await this.context.resume();
    $('start').hidden = true;
    connectMidiInputs((bytes) => this.midi(bytes), (text) => { $('midi-status').textContent = text; });
  }

  showHistory(h) {
    this.history = h;
    $('undo').textContent = h.undo;
    $('redo').textContent = h.redo;
    $('undo').disabled = !h.canUndo;
    $('redo').disabled = !h.canRedo;
  }

  undo(redo) {
    this.m._cv_editor_end_gesture(this.editor);
    this.instrument.post({ type: redo ? 'redo' : 'undo' });
  }

  // The instrument's whole state as text.
  async stateText() {
    return (await this.instrument.ask({ type: 'save' })).text;
  }
  async loadStateText(text, name) {
    const answer = await this.instrument.ask({ type: 'load', text, name });
    this.instrument.changed = true;
    return answer;
  }
  async midiFile(chain) {
    return this.instrument.ask({ type: 'exportMidi', chain });
  }

  // Renders a scene offline through the same worklet: {rate, frames, state,
  // events}; returns the two channels. For checking the page's sound.
  async renderOffline(scene) {
    const ctx = new OfflineAudioContext({ numberOfChannels: 2, length: scene.frames, sampleRate: scene.rate });
    await ctx.audioWorklet.addModule('worklet.js');
    const node = new AudioWorkletNode(ctx, 'corvane', {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
      processorOptions: { wasmModule: this.wasmModule, scene: { state: scene.state, events: scene.events } },
    });
    node.connect(ctx.destination);
    const buffer = await ctx.startRendering();
    return [buffer.getChannelData(0), buffer.getChannelData(1)];
  }
}

async function main() {
  say('Loading…');
  let page = null;
  const wasmModule = await compileModule();
  const m = { editorSink: { edit() {}, command() {}, gesture() {}, midi() {} } };
  m.instantiateWasm = (imports, receive) => {
    WebAssembly.instantiate(wasmModule, imports).then((instance) => receive(instance, wasmModule));
    return {};
  };
  await createCorvane(m);
  await loadResources(m);
  const editor = m._cv_editor_new();
  if (m._cv_editor_ok(editor) !== 1) {
    say(`The editor cannot open: ${m.UTF8ToString(m._cv_editor_error(editor))}`);
    drawErrorScreen($('editor'), m, editor);
    return;
  }
  say('');
  page = new CorvanePage(wasmModule, m, editor);
  m.editorSink = page.sink();
  window.corvanePage = page;
  page.opened = page.open();
  await page.opened;

  const start = (e) => {
    if (e) e.preventDefault();
    page.start().catch((err) => say(`Audio cannot start: ${err.message}`));
  };
  $('start').addEventListener('pointerdown', start);
  window.addEventListener('keydown', (e) => {
    if (!page.started) { start(e); return; }
    if (e.target instanceof HTMLInputElement) return;
    if ((e.ctrlKey || e.metaKey) && e.code === 'KeyZ') {
      e.preventDefault();
      page.undo(e.shiftKey);
      return;
    }
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    // Space toggles STOP and Enter taps the tempo, as in the standalone's
    // window: the page's keys, also while a button has the focus.
    if (e.code === 'Space' || e.code === 'Enter' || e.code === 'NumpadEnter') {
      e.preventDefault();
      if (e.repeat) return;
      if (e.code === 'Space') m._cv_editor_toggle_stop(editor);
      else m._cv_editor_tap_tempo(editor, e.timeStamp);
      page.view.present(false);
      return;
    }
    if (e.repeat) return;
    const key = keyOf(e.code);
    if (key && m._cv_editor_key(editor, key, 1, e.shiftKey ? 1 : 0) === 1) e.preventDefault();
  });
  window.addEventListener('keyup', (e) => {
    if (e.code === 'Space') e.preventDefault(); // a focused button is not clicked
    const key = keyOf(e.code);
    if (key && page.started) m._cv_editor_key(editor, key, 0, 0);
  });
  $('undo').addEventListener('click', () => page.undo(false));
  $('redo').addEventListener('click', () => page.undo(true));
  page.songs.bindButtons();
  document.documentElement.dataset.ready = 'true';
}

// The key's character on a US layout, as the standalone's piano names them:
// the piano sits where its keys are, whatever the layout prints on them.
function keyOf(code) {
  if (/^Key[A-Z]$/.test(code)) return code.charCodeAt(3);
  if (/^Digit[0-9]$/.test(code)) return code.charCodeAt(5);
  const named = { Comma: ',', Minus: '-', Equal: '=' };
  return named[code] ? named[code].charCodeAt(0) : 0;
}

main().catch((err) => say(`Corvane cannot start: ${err.message}`));
