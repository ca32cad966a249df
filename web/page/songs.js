// Songs on the page: Open and Save of .corvane files (file picker and
// download), Export Pattern/Chain as MIDI (download), the session kept in the
// browser's storage, and a link holding the whole state compressed in its
// fragment (#song=..., deflate by the browser's CompressionStream, base64url).

const kSessionKey = 'corvane-session';
const kLinkPrefix = '#song=';
const kSessionSeconds = 2;

function download(name, bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

async function pipeThrough(bytes, stream) {
  const out = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(out).arrayBuffer());
}

function toBase64Url(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  const s = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(s, (c) => c.charCodeAt(0));
}

// The state text as a link's fragment, and back.
export async function linkFragment(stateText) {
  const packed = await pipeThrough(new TextEncoder().encode(stateText), new CompressionStream('deflate'));
  return kLinkPrefix + toBase64Url(packed);
}
export async function stateFromFragment(hash) {
  if (!hash.startsWith(kLinkPrefix)) return null;
  const packed = fromBase64Url(hash.slice(kLinkPrefix.length));
  return new TextDecoder().decode(await pipeThrough(packed, new DecompressionStream('deflate')));
}

export class SongStore {
  constructor(page) {
    this.page = page;
    this.name = 'Untitled';
    this.lastSession = null;
  }

  say(text) {
    document.getElementById('message').textContent = text;
  }

  // The song of a link, else the last session; then the session is kept.
  async restore() {
    const opened = await this.openLink() || await this.openSession();
    if (!opened) this.page.instrument.changed = true; // a first visit keeps the defaults
    setInterval(() => this.keepSession(), kSessionSeconds * 1000);
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') this.keepSession();
    });
  }

  async openLink() {
    if (!location.hash.startsWith(kLinkPrefix)) return false;
    let text;
    try {
      text = await stateFromFragment(location.hash);
    } catch {
      this.say('The link holds no song Corvane can read; the last session opens instead.');
      return false;
    }
    const answer = await this.page.loadStateText(text, 'Open link');
    if (!answer.ok) this.say(`The link's song cannot be opened (${answer.reason}); the last session opens instead.`);
    return answer.ok;
  }

  async openSession() {
    const text = localStorage.getItem(kSessionKey);
    if (text === null) return false;
    const answer = await this.page.loadStateText(text, ''); // no undo step
    if (!answer.ok) this.say(`The last session cannot be opened: ${answer.reason}`);
    return answer.ok;
  }

  // Asks the instrument for its state only after messages that may have
  // changed it (its answers are made on the audio thread, between quanta).
  async keepSession() {
    if (!this.page.instrument.changed) return;
    this.page.instrument.changed = false;
    const text = await this.page.stateText();
    if (text === this.lastSession) return;
    try {
      localStorage.setItem(kSessionKey, text);
      this.lastSession = text;
    } catch (err) {
      this.say(`The session cannot be kept in this browser: ${err.message}`);
    }
  }

  async open(file) {
    const text = await file.text();
    const answer = await this.page.loadStateText(text, `Open ${file.name}`);
    if (!answer.ok) {
      this.say(`${file.name} cannot be opened: ${answer.reason}`);
      return false;
    }
    this.name = file.name.replace(/\.corvane$/i, '') || 'Untitled';
    this.say(`Opened ${file.name}.`);
    return true;
  }

  async save() {
    download(`${this.name}.corvane`, await this.page.stateText(), 'application/json');
  }

  async exportMidi(chain) {
    const f = await this.page.midiFile(chain);
    download(`${f.name}.mid`, f.bytes, 'audio/midi');
  }

  async link() {
    const fragment = await linkFragment(await this.page.stateText());
    history.replaceState(null, '', fragment);
    const url = location.href;
    try {
      await navigator.clipboard.writeText(url);
      this.say('The link to this song is copied.');
    } catch {
      this.say(`The link to this song: ${url}`);
    }
    return url;
  }

  bindButtons() {
    const file = document.getElementById('file');
    const guard = (f) => () => f().catch((err) => this.say(err.message));
    document.getElementById('open').addEventListener('click', () => file.click());
    file.addEventListener('change', guard(async () => {
      if (file.files.length > 0) await this.open(file.files[0]);
      file.value = '';
    }));
    document.getElementById('save').addEventListener('click', guard(() => this.save()));
    document.getElementById('export-pattern').addEventListener('click', guard(() => this.exportMidi(false)));
    document.getElementById('export-chain').addEventListener('click', guard(() => this.exportMidi(true)));
    document.getElementById('share').addEventListener('click', guard(() => this.link()));
  }
}
