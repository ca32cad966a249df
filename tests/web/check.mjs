// The web edition's checks in headless Chromium: node check.mjs WEB_DIR
// CORVANE_RENDER SOURCE_DIR. Serves WEB_DIR (scripts/web's build/web) under a
// path of its own on 127.0.0.1, starts Chromium with a fresh profile, runs
// every check, prints one line per check and the figures, stops what it
// started, and exits 1 if any check failed.
import puppeteer from 'puppeteer-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { serveFolder } from './server.mjs';
import { readFloatWav, compareChannels } from './wav.mjs';

const [webDir, renderTool, sourceDir] = process.argv.slice(2);
if (!webDir || !renderTool || !sourceDir) {
  console.error('usage: node check.mjs WEB_DIR CORVANE_RENDER SOURCE_DIR');
  process.exit(2);
}
const kDeadline = 30000; // ms a page gets for any condition it waits for
const examples = path.join(sourceDir, 'resources/examples');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'corvane-web-check-'));
let failures = 0;
const missing = [];
const figures = [];

function report(name, ok, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ` (${detail})` : ''}`);
  if (!ok) ++failures;
}

// What corvane-render plays for a scene, and the scene as the page takes it.
function nativeRender(scene) {
  const out = path.join(work, `${scene.name}.wav`);
  const args = ['-o', out, '--rate', String(scene.rate), '--seconds', String(scene.seconds)];
  if (scene.stateFile) args.push('--state', scene.stateFile);
  for (const [name] of scene.settings || []) args.push('--set', name);
  if (scene.midi) {
    const events = path.join(work, `${scene.name}.events`);
    fs.writeFileSync(events, scene.midi.map((e) => `${e.frame} ${e.midi.join(' ')}`).join('\n') + '\n');
    args.push('--events', events);
  }
  execFileSync(renderTool, args);
  return readFloatWav(fs.readFileSync(out));
}

function pageScene(scene) {
  const events = [];
  for (const [, index, value] of scene.settings || []) events.push({ frame: 0, index, value });
  for (const e of scene.midi || []) events.push(e);
  return {
    rate: scene.rate,
    frames: Math.round(scene.seconds * scene.rate),
    state: scene.stateFile ? fs.readFileSync(scene.stateFile, 'utf8') : undefined,
    events,
  };
}

const heavy = {
  name: 'heavy', rate: 48000, seconds: 2, stateFile: path.join(examples, '12-hoover-bass.corvane'),
  settings: [['Resonance=100', 319, 100], ['Env mode=100', 322, 100], ['Midi Play=1', 332, 1]],
  midi: [
    { frame: 1000, midi: [0x90, 36, 120] }, { frame: 13337, midi: [0x90, 43, 90] },
    { frame: 24001, midi: [0x80, 36, 0] }, { frame: 30000, midi: [0x80, 43, 0] },
    { frame: 30050, midi: [0x90, 48, 127] }, { frame: 70000, midi: [0x80, 48, 0] },
  ],
};
const scenes = [
  { name: 'default', rate: 48000, seconds: 2 },
  { name: 'first-acid', rate: 44100, seconds: 2, stateFile: path.join(examples, '01-first-acid.corvane') },
  heavy,
];

// The state text corvane-render writes after reading a song: the canonical text.
function canonicalState(file) {
  const out = path.join(work, `${path.basename(file)}.state`);
  execFileSync(renderTool, ['--state', file, '--save-state', out]);
  return fs.readFileSync(out, 'utf8');
}

// A fake Web MIDI access object put in place before the page's scripts run:
// the page's own MIDI code finds one input port the test plays into.
function injectMidi() {
  const input = { id: 'test-in', name: 'Test Keyboard', type: 'input', state: 'connected', onmidimessage: null };
  const access = { inputs: new Map([['test-in', input]]), outputs: new Map(), sysexEnabled: false, onstatechange: null };
  window.__testMidiInput = input;
  Object.defineProperty(Navigator.prototype, 'requestMIDIAccess', {
    configurable: true, value: () => Promise.resolve(access),
  });
}

const { server, url } = await serveFolder(webDir, '/any/path/to/corvane/');
const profile = path.join(work, 'profile');
const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args, headless: true });

async function openPage(address = url) {
  const page = await browser.newPage();
  // Room for the whole editor and the page's buttons: nothing scrolls.
  await page.setViewport({ width: 1200, height: 1000 });
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  // Every file the page asks for is there (relative URLs under the server's path).
  page.on('requestfailed', (r) => missing.push(r.url()));
  page.on('response', (r) => { if (r.status() >= 400) missing.push(`${r.url()} (${r.status()})`); });
  await page.evaluateOnNewDocument(injectMidi);
  const t0 = Date.now();
  await page.goto(address);
  await page.waitForSelector('html[data-ready]', { timeout: kDeadline });
  page.loadMs = Date.now() - t0;
  return page;
}
async function startAudio(page) {
  await page.click('#start');
  await page.waitForFunction(() => document.getElementById('start').hidden, { timeout: kDeadline });
}
const stateOf = (page) => page.evaluate(() => window.corvanePage.stateText());
async function waitForState(page, test, what) {
  const deadline = Date.now() + kDeadline;
  let text = await stateOf(page);
  while (!test(text)) {
    if (Date.now() > deadline) throw new Error(`no ${what} within ${kDeadline} ms`);
    await new Promise((r) => setTimeout(r, 50));
    text = await stateOf(page);
  }
  return text;
}
// Reads `read()` until `done(value)` holds or the deadline passes, and gives
// the last value either way (the check then judges it).
async function pollUntil(read, done, ms = kDeadline) {
  const deadline = Date.now() + ms;
  let value = await read();
  while (!done(value) && Date.now() < deadline) {
    await new Promise((r) => setTimeout(r, 50));
    value = await read();
  }
  return value;
}
// Waits until the live output is quiet (peak below 1e-3 over 100 ms) or sounds (above 0.01).
async function waitForLevel(page, want) {
  return page.evaluate(async (wanted, deadline) => {
    const a = window.__testAnalyser;
    const data = new Float32Array(a.fftSize);
    const until = performance.now() + deadline;
    while (performance.now() < until) {
      let peak = 0;
      const windowEnd = performance.now() + 100;
      while (performance.now() < windowEnd) {
        a.getFloatTimeDomainData(data);
        for (const v of data) peak = Math.max(peak, Math.abs(v));
        await new Promise((r) => setTimeout(r, 10));
      }
      if (wanted === 'quiet' ? peak < 1e-3 : peak > 0.01) return true;
    }
    return false;
  }, want, kDeadline);
}

// The key rows of the grid (below the step lamps) as a string of pixels.
const gridPixels = () => Array.from(document.getElementById('editor').getContext('2d').getImageData(126, 340, 870, 320).data).join(',');
const patternOf = (text) => { const s = JSON.parse(text); return JSON.stringify(s.patterns[s['current pattern']]); };

try {
  // --- the first picture: the canvas equals the headless editor's render ---
  let page = await openPage();
  // The editor shows the instrument's values (the worklet runs, the audio context waits for a click).
  await page.waitForSelector('html[data-instrument]', { timeout: kDeadline });
  const golden = fs.readFileSync(path.join(sourceDir, 'tests/ui/golden/editor-default.png')).toString('base64');
  // Judged once the records of the first idle calls, if any, are drawn.
  const picture = await pollUntil(() => page.evaluate(async (png) => {
    const blob = await (await fetch(`data:image/png;base64,${png}`)).blob();
    const bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = c.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const want = g.getImageData(0, 0, c.width, c.height).data;
    const canvas = document.getElementById('editor');
    const have = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let differing = 0;
    const box = [1e9, 1e9, -1, -1];
    for (let i = 0; i < want.length; i += 4)
      if (want[i] !== have[i] || want[i + 1] !== have[i + 1] || want[i + 2] !== have[i + 2]) {
        ++differing;
        const x = (i / 4) % c.width, y = Math.floor(i / 4 / c.width);
        box[0] = Math.min(box[0], x); box[1] = Math.min(box[1], y); box[2] = Math.max(box[2], x); box[3] = Math.max(box[3], y);
      }
    return { contextState: window.corvanePage.context.state, differing, box: differing ? `differences in x ${box[0]}..${box[2]}, y ${box[1]}..${box[3]}` : '', size: `${canvas.width}x${canvas.height}`, golden: `${c.width}x${c.height}`, startShown: !document.getElementById('start').hidden };
  }, golden), (p) => p.differing === 0, 10000);
  report('canvas equals the headless editor render (editor-default.png)',
    picture.differing === 0 && picture.size === picture.golden, `${picture.differing} differing pixels, ${picture.size}${picture.box ? ', ' + picture.box : ''}, audio ${picture.contextState}`);
  const defaultGrid = await page.evaluate(gridPixels);
  report('"Click to start" shows, and the audio waits, until the first click',
    picture.startShown && picture.contextState === 'suspended', `audio ${picture.contextState}`);

  // --- sound: the worklet offline against corvane-render ---
  for (const scene of scenes) {
    const want = nativeRender(scene);
    const t0 = Date.now();
    const have = await page.evaluate(async (s) => {
      const chans = await window.corvanePage.renderOffline(s);
      return chans.map((c) => Array.from(c));
    }, pageScene(scene));
    const ms = Date.now() - t0;
    const c = compareChannels(want, have);
    report(`worklet render of "${scene.name}" at ${scene.rate} Hz equals corvane-render within float32 rounding`,
      c.sameLength && c.beyondOneStep === 0 && c.rms > 1e-3,
      `largest difference ${c.largest.toExponential(2)} (bound 5.96e-8), ${c.differing} of ${2 * pageScene(scene).frames} samples differ, rms ${c.rms.toFixed(4)}`);
    if (scene === heavy) figures.push(['render', ms, Math.round(scene.seconds * scene.rate)]);
  }
  // The worklet's time per quantum in the heavy scene: 10 s rendered offline as fast as it goes.
  {
    const s = pageScene({ ...heavy, seconds: 10 });
    const ms = await page.evaluate(async (scene) => {
      const t0 = performance.now();
      await window.corvanePage.renderOffline(scene);
      return performance.now() - t0;
    }, s);
    const quanta = s.frames / 128;
    console.log(`figure: worklet, heavy scene at 48 kHz: ${(1000 * ms / quanta).toFixed(1)} us per 128-frame quantum (${ms.toFixed(0)} ms for ${quanta} quanta, budget 2667 us)`);
  }

  // The same instrument code timed alone, on the page's own instance: 10 s of the heavy scene.
  {
    const s = pageScene({ ...heavy, seconds: 10 });
    const us = await page.evaluate((scene) => {
      const m = window.corvanePage.m;
      const p = m._cv_instrument_new(scene.rate);
      const n = m.lengthBytesUTF8(scene.state) + 1;
      const text = m._malloc(n), name = m._malloc(8);
      m.stringToUTF8(scene.state, text, n);
      m.stringToUTF8('Scene', name, 8);
      m._cv_instrument_load_state(p, text, name);
      for (const e of scene.events) {
        if (e.midi) m._cv_instrument_schedule_midi(p, e.frame, e.midi[0], e.midi[1], e.midi[2]);
        else m._cv_instrument_schedule_edit(p, e.frame, e.index, e.value);
      }
      const quanta = scene.frames / 128;
      const t0 = performance.now();
      for (let q = 0; q < quanta; ++q) m._cv_instrument_render(p, 128);
      return (1000 * (performance.now() - t0)) / quanta;
    }, s);
    console.log(`figure: the instrument's render alone (no audio graph), heavy scene at 48 kHz: ${us.toFixed(1)} us per 128-frame quantum`);
  }

  // --- playing the page ---
  const t0 = Date.now();
  await startAudio(page);
  report('the first click starts the audio', await page.evaluate(() => window.corvanePage.context.state) === 'running');
  // The live worklet sounds: an analyser the test hangs on the instrument's node hears it.
  const heard = await page.evaluate(async (deadline) => {
    const p = window.corvanePage;
    const analyser = p.context.createAnalyser();
    p.node.connect(analyser);
    window.__testAnalyser = analyser;
    const data = new Float32Array(analyser.fftSize);
    const until = performance.now() + deadline;
    while (performance.now() < until) {
      analyser.getFloatTimeDomainData(data);
      const peak = data.reduce((m, v) => Math.max(m, Math.abs(v)), 0);
      if (peak > 0.01) return peak;
      await new Promise((r) => setTimeout(r, 20));
    }
    return 0;
  }, kDeadline);
  report('the running page plays the default pattern', heard > 0.01, `peak ${heard.toFixed(3)}`);
  console.log(`figure: first click to sound running: ${Date.now() - t0} ms; page load to editor shown: ${page.loadMs} ms`);
  const first = await stateOf(page);

  // A grid cell: column 1, key row 5 (cells 32 x 22 from (134, 361), 23 apart).
  const box = await (await page.$('#editor')).boundingBox();
  const cell = { x: box.x + 134 + 16, y: box.y + 361 + 5 * 23 + 11 };
  await page.mouse.click(cell.x, cell.y);
  const clicked = await waitForState(page, (t) => patternOf(t) !== patternOf(first), 'pattern change after a grid click');
  report('a grid click changes the pattern the worklet plays', patternOf(clicked) !== patternOf(first));

  // Undo takes the click back in the instrument.
  await page.waitForFunction(() => !document.getElementById('undo').disabled, { timeout: kDeadline });
  const undoLabel = await page.$eval('#undo', (b) => b.textContent);
  await page.click('#undo');
  const undone = await waitForState(page, (t) => patternOf(t) === patternOf(first), 'undo');
  report('Undo takes the grid click back', patternOf(undone) === patternOf(first), `button said "${undoLabel}"`);

  // A knob drag: the Tempo knob (centre 122, 217) dragged up shows its readout.
  const pixelsAround = () => page.evaluate(() => Array.from(document.getElementById('editor').getContext('2d').getImageData(0, 0, 1130, 840).data));
  const before = await pixelsAround();
  await page.mouse.move(box.x + 122, box.y + 217);
  await page.mouse.down();
  await page.mouse.move(box.x + 122, box.y + 197, { steps: 5 });
  const dragged = await waitForState(page, (t) => JSON.parse(t).parameters.Tempo !== JSON.parse(first).parameters.Tempo, 'tempo change by a drag');
  // Changed pixels outside the knob's own square (35..210, 130..305) are the
  // readout's, drawn by the editor's next 20 ms tick.
  const outsideKnob = (during) => {
    let outside = 0;
    for (let y = 0; y < 840; ++y) for (let x = 0; x < 1130; ++x) {
      const i = (y * 1130 + x) * 4;
      const inKnob = x >= 35 && x < 210 && y >= 130 && y < 305;
      if (!inKnob && (before[i] !== during[i] || before[i + 1] !== during[i + 1] || before[i + 2] !== during[i + 2])) ++outside;
    }
    return outside;
  };
  const outside = outsideKnob(await pollUntil(pixelsAround, (during) => outsideKnob(during) > 200, 10000));
  await page.mouse.up();
  report('a knob drag changes the tempo and shows its readout', outside > 200,
    `Tempo ${JSON.parse(dragged).parameters.Tempo}, ${outside} pixels changed beside the knob`);

  // A double click on the knob puts Tempo back to its default; a wheel notch turns it by one step.
  await page.mouse.click(box.x + 122, box.y + 217, { clickCount: 1 });
  await page.mouse.click(box.x + 122, box.y + 217, { clickCount: 2 });
  const reset = await waitForState(page, (t) => JSON.parse(t).parameters.Tempo === JSON.parse(first).parameters.Tempo, 'tempo reset by a double click');
  report('a double click on a knob resets it to its default', true, `Tempo ${JSON.parse(reset).parameters.Tempo}`);
  await page.mouse.move(box.x + 122, box.y + 217);
  await page.mouse.wheel({ deltaY: -100 });
  const wheeled = await waitForState(page, (t) => JSON.parse(t).parameters.Tempo !== JSON.parse(first).parameters.Tempo, 'tempo change by the wheel');
  // One notch of a mouse wheel (100 pixels) is one step of the knob: 120 -> 123 bpm, as natively.
  report('a wheel notch up turns the knob by one notch', JSON.parse(wheeled).parameters.Tempo === 123, `Tempo ${JSON.parse(wheeled).parameters.Tempo}`);

  // The right-click menu of pattern key D (centre 596, 198), as an HTML menu: "Randomize pattern".
  const keyD = (t) => JSON.stringify(JSON.parse(t).patterns[2]);
  const beforeMenu = await stateOf(page);
  await page.mouse.click(box.x + 596, box.y + 198, { button: 'right' });
  await page.waitForSelector('.editor-menu li', { timeout: kDeadline });
  const items = await page.$$eval('.editor-menu li', (lis) => lis.map((li) => li.textContent));
  const randomize = items.indexOf('Randomize pattern');
  const choices = await page.$$('.editor-menu li');
  if (randomize >= 0) await choices[randomize].click();
  const randomized = await waitForState(page, (t) => keyD(t) !== keyD(beforeMenu), 'pattern D randomized from its menu');
  report('the right-click menu of a pattern key randomizes that pattern', randomize >= 0 && keyD(randomized) !== keyD(beforeMenu),
    `${items.length} items: "${items[0]}", ...`);

  // The computer keyboard plays like the standalone's: '=' an octave up (base 48), X is
  // two semitones above (Z S X: C C# D): note 50, which in Internal Sync chooses pattern 2.
  await page.keyboard.press('Equal');
  await page.keyboard.press('KeyX');
  const byKey = await waitForState(page, (t) => JSON.parse(t)['current pattern'] === 2, 'pattern chosen by the computer keyboard');
  report('the computer keyboard plays notes (= then X chooses pattern 2)', JSON.parse(byKey)['current pattern'] === 2);

  // Space toggles STOP and back to the mode it stopped; Enter taps the tempo, as in the standalone.
  const modeOf = (t) => JSON.parse(t)['sync mode'];
  const modeBefore = modeOf(await stateOf(page));
  await page.keyboard.press('Space');
  await waitForState(page, (t) => modeOf(t) === 'Stop', 'STOP chosen by Space');
  const stoppedQuiet = await waitForLevel(page, 'quiet');
  await page.keyboard.press('Space');
  const resumed = await waitForState(page, (t) => modeOf(t) === modeBefore, `${modeBefore} again by Space`);
  report('Space toggles STOP and back', stoppedQuiet && modeOf(resumed) === modeBefore,
    `${modeBefore} -> Stop (quiet) -> ${modeOf(resumed)}`);
  // The taps' tempo comes from the page's own key times: the mean interval,
  // rounded to the knob's step of 1 bpm within 10..300.
  await page.evaluate(() => {
    window.__testEnterTimes = [];
    window.addEventListener('keydown', (e) => { if (e.code === 'Enter') window.__testEnterTimes.push(e.timeStamp); }, true);
  });
  for (let i = 0; i < 3; ++i) {
    if (i > 0) await new Promise((r) => setTimeout(r, 400)); // the rhythm tapped, not a wait for a result
    await page.keyboard.press('Enter');
  }
  const times = await page.evaluate(() => window.__testEnterTimes);
  const expectedTempo = Math.min(300, Math.max(10, Math.round(60000 / ((times[times.length - 1] - times[0]) / (times.length - 1)))));
  const tapped = await waitForState(page, (t) => JSON.parse(t).parameters.Tempo === expectedTempo, `Tempo ${expectedTempo} from the taps`);
  report('Enter taps the tempo', JSON.parse(tapped).parameters.Tempo === expectedTempo, `three taps: Tempo ${expectedTempo}`);

  // --- MIDI through the page's own Web MIDI code (injected MIDIAccess) ---
  await page.waitForFunction(() => window.__testMidiInput.onmidimessage !== null, { timeout: kDeadline });
  const midiStatus = await page.$eval('#midi-status', (s) => s.textContent);
  // Notes 48..71 choose patterns 0..23 in Internal Sync: 52 chooses pattern 4 (E 2).
  await page.evaluate(() => window.__testMidiInput.onmidimessage({ data: new Uint8Array([0x90, 52, 100]) }));
  await page.evaluate(() => window.__testMidiInput.onmidimessage({ data: new Uint8Array([0x80, 52, 0]) }));
  const viaMidi = await waitForState(page, (t) => JSON.parse(t)['current pattern'] === 4, 'pattern 4 chosen by MIDI');
  report('a MIDI pattern key from the injected MIDI input selects a pattern', JSON.parse(viaMidi)['current pattern'] === 4,
    `"${midiStatus}", current pattern ${JSON.parse(viaMidi)['current pattern']}`);

  // Key Sync and Midi Play through the same MIDI input: a held key sounds, silence after it.
  const syncModes = [['Key Sync', 565], ['Midi Play', 769]]; // buttons at y 790..832
  for (const [mode, x] of syncModes) {
    const b = await (await page.$('#editor')).boundingBox();
    await page.mouse.click(b.x + x, b.y + 811);
    await waitForState(page, (t) => JSON.parse(t)['sync mode'] === mode, `${mode} chosen on the canvas`);
    const quiet = await waitForLevel(page, 'quiet');
    await page.evaluate(() => window.__testMidiInput.onmidimessage({ data: new Uint8Array([0x90, 36, 100]) }));
    const sounding = await waitForLevel(page, 'sound');
    await page.evaluate(() => window.__testMidiInput.onmidimessage({ data: new Uint8Array([0x80, 36, 0]) }));
    const after = await waitForLevel(page, 'quiet');
    report(`in ${mode} a MIDI key sounds while it is held`, quiet && sounding && after);
  }

  // --- songs: Open, Save, the link, the restored session ---
  const songFile = path.join(examples, '06-slide-mountain.corvane');
  const canonical = canonicalState(songFile);
  const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: kDeadline }), page.click('#open')]);
  await chooser.accept([songFile]);
  const opened = await waitForState(page, (t) => t === canonical, 'the opened song');
  report('Open gives the song\'s state text', opened === canonical);

  // A damaged file is refused with a message and changes nothing.
  const damaged = path.join(work, 'damaged.corvane');
  fs.writeFileSync(damaged, canonical.slice(0, canonical.length / 2));
  const [chooser3] = await Promise.all([page.waitForFileChooser({ timeout: kDeadline }), page.click('#open')]);
  await chooser3.accept([damaged]);
  await page.waitForFunction(() => document.getElementById('message').textContent.includes('cannot be opened'), { timeout: kDeadline });
  const refusal = await page.$eval('#message', (m) => m.textContent);
  report('a damaged file is refused with a message and changes nothing', (await stateOf(page)) === canonical, refusal.slice(0, 90));

  const downloads = path.join(work, 'downloads');
  fs.mkdirSync(downloads);
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.click('#save');
  const saved = path.join(downloads, '06-slide-mountain.corvane');
  const deadline = Date.now() + kDeadline;
  while (!fs.existsSync(saved) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
  report('Save downloads the same state text', fs.existsSync(saved) && fs.readFileSync(saved, 'utf8') === canonical);

  await page.click('#export-pattern');
  const midiName = await page.evaluate(async () => (await window.corvanePage.midiFile(false)).name);
  const midiPath = path.join(downloads, `${midiName}.mid`);
  while (!fs.existsSync(midiPath) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
  const nativeMidi = path.join(work, 'native.mid');
  execFileSync(renderTool, ['--state', songFile, '--export-midi', nativeMidi]);
  report('Export Pattern as MIDI downloads what corvane-render exports',
    fs.existsSync(midiPath) && Buffer.compare(fs.readFileSync(midiPath), fs.readFileSync(nativeMidi)) === 0, `${midiName}.mid`);

  await page.click('#share');
  await page.waitForFunction(() => location.hash.startsWith('#song='), { timeout: kDeadline });
  const link = await page.evaluate(() => location.href);
  // The session is kept within a few seconds.
  await page.waitForFunction((t) => localStorage.getItem('corvane-session') === t, { timeout: kDeadline }, canonical);
  await page.close();

  page = await openPage(link);
  await page.waitForSelector('html[data-instrument]', { timeout: kDeadline });
  const gridOfLink = await pollUntil(() => page.evaluate(gridPixels), (grid) => grid !== defaultGrid, 10000);
  report('before the first click the editor already shows the link\'s song (its grid differs from the defaults\')',
    gridOfLink !== defaultGrid);
  await startAudio(page);
  const fromLink = await waitForState(page, (t) => t === canonical, 'the song of the link');
  report('the link opens the same state text', fromLink === canonical, `${link.length} characters`);
  await page.close();

  // A damaged link says so and opens the last session instead.
  page = await openPage(`${url}#song=AAAA-not-a-song`);
  const linkRefused = await waitForState(page, (t) => t === canonical, 'the session after a damaged link');
  const linkMessage = await page.$eval('#message', (m) => m.textContent);
  report('a damaged link is refused with a message and the last session opens', linkRefused === canonical && linkMessage.includes('link'), linkMessage.slice(0, 90));
  await page.close();

  page = await browser.newPage();
  await page.setViewport({ width: 1200, height: 1000, deviceScaleFactor: 2 });
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  await page.goto(url);
  await page.waitForSelector('html[data-instrument]', { timeout: kDeadline });
  const scaled = await page.evaluate(() => {
    const c = document.getElementById('editor');
    const r = c.getBoundingClientRect();
    const d = c.getContext('2d').getImageData(c.width / 2, c.height / 2, 1, 1).data;
    return { backing: `${c.width}x${c.height}`, css: `${r.width}x${r.height}`, drawn: d[3] === 255 };
  });
  report('at device pixel ratio 2 the canvas has device pixels and the editor\'s size', scaled.backing === '2260x1680' && scaled.css === '1130x840' && scaled.drawn,
    `backing ${scaled.backing}, CSS ${scaled.css}`);
  const restored = await waitForState(page, (t) => t === canonical, 'the restored session');
  report('the next visit restores the session', restored === canonical);

  // A song opened before the first click shows at once (the instrument is not rendering yet).
  const gridBefore = await page.evaluate(gridPixels);
  const otherSong = path.join(examples, '07-minimal-tick.corvane');
  const [chooser2] = await Promise.all([page.waitForFileChooser({ timeout: kDeadline }), page.click('#open')]);
  await chooser2.accept([otherSong]);
  await waitForState(page, (t) => t === canonicalState(otherSong), 'the song opened before the first click');
  await page.waitForFunction((g) => {
    const now = Array.from(document.getElementById('editor').getContext('2d').getImageData(126, 340, 870, 320).data).join(',');
    return now !== g;
  }, { timeout: kDeadline }, gridBefore).catch(() => {
    throw new Error(`the grid did not change within ${kDeadline} ms after a song was opened before the first click`);
  });
  report('a song opened before the first click shows in the editor at once', true);
  await startAudio(page);

  // The corner grip (the last 20 pixels of the editor) drags the editor smaller.
  const grip = await (await page.$('#editor')).boundingBox();
  await page.mouse.move(grip.x + 1120, grip.y + 830);
  await page.mouse.down();
  await page.mouse.move(grip.x + 1120 - 113, grip.y + 830 - 84, { steps: 4 });
  await page.mouse.up();
  const resized = await page.$eval('#editor', (c) => ({ css: `${c.getBoundingClientRect().width}x${c.getBoundingClientRect().height}`, backing: `${c.width}x${c.height}` }));
  report('the corner grip scales the editor (0.9: 1017 x 756 CSS pixels)', resized.css === '1017x756' && resized.backing === '2034x1512',
    `CSS ${resized.css}, backing ${resized.backing}`);
  await page.close();
  report('every file the page asked for was served', missing.length === 0, missing.slice(0, 3).join(', '));

  // A damaged bitmap: the page shows the editor host's error screen (black,
  // the reason in its text colour) and says why, instead of an empty canvas.
  const broken = path.join(work, 'broken');
  fs.cpSync(webDir, broken, { recursive: true });
  const bitmap = path.join(broken, 'resources/background-1130x840.png');
  fs.writeFileSync(bitmap, fs.readFileSync(bitmap).subarray(0, 100));
  const brokenServed = await serveFolder(broken, '/broken/');
  try {
    const errorPage = await browser.newPage();
    await errorPage.goto(brokenServed.url);
    await errorPage.waitForFunction(() => document.getElementById('editor').style.width === '640px' && document.getElementById('editor').style.height === '120px', { timeout: kDeadline });
    const shown = await errorPage.evaluate(() => {
      const c = document.getElementById('editor');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let lit = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] > 100) ++lit;
      return { corner: Array.from(d.subarray(0, 3)).join(','), lit, said: document.body.innerText.includes('The editor cannot open') };
    });
    report('a damaged bitmap shows the error screen and says why', shown.corner === '0,0,0' && shown.lit > 100 && shown.said,
      `${shown.lit} pixels of text`);
    await errorPage.close();
  } finally {
    brokenServed.server.close();
  }
} catch (err) {
  report('the checks ran to their end', false, err.message);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
const files = fs.readdirSync(webDir, { recursive: true }).map((f) => path.join(webDir, f)).filter((f) => fs.statSync(f).isFile());
const size = files.reduce((n, f) => n + fs.statSync(f).size, 0);
const gzipped = files.reduce((n, f) => n + zlib.gzipSync(fs.readFileSync(f), { level: 9 }).length, 0);
console.log(`figure: download size ${(size / 1024).toFixed(0)} KiB in ${files.length} files, ${(gzipped / 1024).toFixed(0)} KiB gzipped (${webDir})`);
process.exit(failures === 0 ? 0 : 1);
