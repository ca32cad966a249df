// Web MIDI input: every input port the browser offers, now and when one is
// plugged in, passes its channel messages to the instrument (pattern keys,
// Midi Play and Key Sync work as they do with the standalone's MIDI input).
// Without Web MIDI or without permission the page plays on without it.

export async function connectMidiInputs(send, tell) {
  if (!navigator.requestMIDIAccess) {
    tell('No MIDI in this browser');
    return null;
  }
  let access;
  try {
    access = await navigator.requestMIDIAccess({ sysex: false });
  } catch (err) {
    tell(`MIDI not allowed (${err.message})`);
    return null;
  }
  const bind = () => {
    const names = [];
    for (const input of access.inputs.values()) {
      input.onmidimessage = (e) => {
        const d = e.data;
        // Channel messages only; system messages (clock, sensing) are not the instrument's.
        if (d.length > 0 && d[0] >= 0x80 && d[0] < 0xf0) send(d);
      };
      names.push(input.name);
    }
    tell(names.length ? `MIDI: ${names.join(', ')}` : 'No MIDI input');
  };
  access.onstatechange = bind;
  bind();
  return access;
}
