"""Renders a handful of short scenes with corvane-render and with the Python
reference model, and fails when any sample differs by more than TOLERANCE.

usage: compare_render.py PATH/TO/corvane-render [SCENE ...]

Exit status 0 when every scene matches, 1 otherwise (with a report of the
first differing sample and the largest differences), 2 on bad usage.
"""

import os
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference_model  # noqa: E402

# Both sides compute the same formulas in double precision; what remains is
# rounding (a different FFT factorisation, sum orders, the program's filter
# stages and decimator sums regrouped for speed), which the
# twelfth-order recursion of the decimator amplifies: merely changing the
# order in which the model sums that recursion moves its own output by up to
# 4e-10 in the resonant scene and 3e-11 in the default one. Output peaks lie
# around 0.1 to 1.3, so 1e-9 passes rounding and catches any real difference
# in the signal path (a wrong guard sample, table level, filter corner or step
# length shows as 1e-5 or more).
TOLERANCE = 1e-9


def cell(row, step):
    """Parameter name of one step-grid cell."""
    return "Sequencer button %d" % (row * 16 + step)


def key_cell(key, step):
    return cell(12 - key, step)


OCTAVE_UP, OCTAVE_DOWN, ACCENT, SLIDE, GATE = 13, 14, 15, 16, 17

SCENES = [
    {
        "name": "default-44100",
        "rate": 44100, "seconds": 0.5,
        "settings": [],
        "events": [],
    },
    {
        "name": "default-48000",
        "rate": 48000, "seconds": 0.4,
        "settings": [],
        "events": [],
    },
    {
        # high resonance and full envelope modulation with accented steps; the
        # late low cutoff keeps the modulated cutoff under the 200 Hz floor
        "name": "accent-resonance",
        "rate": 44100, "seconds": 0.6,
        "settings": [("Resonace", 100), ("Env mode", 100), ("Cut off", 1200), ("Accent", 100),
                     ("Decay", 2000), ("Tempo", 240),
                     (cell(ACCENT, 0), 1), (cell(ACCENT, 2), 1),
                     (key_cell(12, 1), 1), (key_cell(7, 2), 1), (cell(OCTAVE_UP, 3), 1)],
        "events": [(15000, ("Resonace", 60)), (20000, ("Cut off", 314))],
    },
    {
        # table B at half level, redriven; low notes read the unfiltered level 0
        "name": "waveform-drive",
        "rate": 44100, "seconds": 0.4,
        "settings": [("Waveform", 1), ("Drive", 12), ("Tempo", 300),
                     (cell(OCTAVE_DOWN, 1), 1), (key_cell(12, 2), 1), (cell(OCTAVE_UP, 2), 1)],
        "events": [(9000, ("Waveform", 0)), (12000, ("Waveform", 1)), (12000, ("Drive", 30))],
    },
    {
        # keyboard play: legato glide with an accented key, return to the held
        # key at the 450 Hz tuning, note-on with velocity 0 as note-off
        "name": "midi-play",
        "rate": 44100, "seconds": 0.6,
        "settings": [("Midi Play", 1), ("Tuning", 450), ("Volume", -6)],
        "events": [(100, (0x90, 48, 80)), (5000, (0x90, 55, 110)), (9000, (0x80, 55, 0)),
                   (12000, (0x80, 48, 0)), (15000, (0x91, 43, 99)), (16000, (0x90, 43, 64)),
                   (20000, (0x90, 43, 0)), (23000, (0x90, 31, 100))],
    },
    {
        # a held key starts and transposes the pattern, a second key restarts
        # it, releasing the first stops the clock
        "name": "key-sync",
        "rate": 44100, "seconds": 0.5,
        "settings": [("Key Sync", 1), ("Tempo", 200), (key_cell(7, 1), 1),
                     (cell(OCTAVE_UP, 2), 1), (cell(GATE, 3), 0), (cell(ACCENT, 4), 1)],
        "events": [(300, (0x90, 40, 90)), (15000, (0x90, 45, 100)), (19000, (0x80, 40, 0)),
                   (20500, (0x90, 52, 100))],
    },
    {
        # two chained patterns (a randomised one and an edited one), a
        # pattern picked by MIDI note, a step edited while playing
        "name": "loop-chain",
        "rate": 22050, "seconds": 1.0,
        "settings": [("Tempo", 300), ("Loop size", 2),
                     ("Pattern button1", 1), ("Pattern randomize", 1),
                     ("Pattern button0", 1), (key_cell(3, 1), 1), (cell(SLIDE, 1), 1),
                     (cell(OCTAVE_DOWN, 2), 1), (cell(ACCENT, 2), 1)],
        "events": [(12000, (0x90, 50, 1)), (12000, (0x90, 47, 100)),
                   (19000, (key_cell(10, 3), 1))],
    },
    {
        # Stop releases the sounding note at the next block and ignores MIDI;
        # Midi Play stops the clock; Internal Sync from Midi Play restarts
        # at step 0, from Stop it resumes; bank switch, pattern clear and a
        # tempo change while running
        "name": "mode-switches",
        "rate": 44100, "seconds": 0.6,
        "settings": [(key_cell(5, 1), 1), ("Octav 3", 1), (key_cell(9, 0), 1),
                     (cell(OCTAVE_UP, 1), 1), ("Octav 2", 1)],
        "events": [(2000, ("Stop", 1)), (3000, (0x90, 50, 100)), (8000, ("Midi Play", 1)),
                   (9000, (0x90, 45, 70)), (11000, (0x80, 45, 0)), (13000, ("Internal Sync", 1)),
                   (17000, ("Octav 3", 1)), (20000, ("Tempo", 200)), (21000, ("Pattern clear", 1)),
                   (22000, ("Stop", 1)), (24000, ("Internal Sync", 1))],
    },
    {
        # Host Sync without host time: the transport stands, the note ends and
        # the output fades out while the voice goes on; MIDI is taken at once
        # (the key selects pattern 2); back in Internal Sync the clock runs at
        # the Tempo setting again
        "name": "host-sync-standalone",
        "rate": 44100, "seconds": 0.4,
        "settings": [("Tempo", 180), ("Pattern button2", 1), (key_cell(7, 1), 1),
                     (key_cell(2, 2), 1), ("Pattern button0", 1)],
        "events": [(3000, ("Host Sync", 1)), (4000, (0x90, 50, 100)),
                   (9000, ("Internal Sync", 1))],
    },
    {
        # slides into gated steps glide without retrigger; a slide before a
        # rest gets the normal gate
        "name": "slide",
        "rate": 44100, "seconds": 0.5,
        "settings": [("Tempo", 240), ("Cut off", 314), ("Env mode", 0), ("Decay", 200),
                     ("Volume", 0), (cell(SLIDE, 1), 1), (key_cell(12, 2), 1),
                     (cell(SLIDE, 2), 1), (key_cell(5, 3), 1), (cell(ACCENT, 3), 1),
                     (cell(SLIDE, 4), 1), (cell(GATE, 5), 0)],
        "events": [],
    },
]


def read_wav_f64(path):
    """Returns the channels of a 64-bit float WAV as lists of floats."""
    with open(path, "rb") as f:
        data = f.read()
    if data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("%s is not a RIFF/WAVE file" % path)
    fmt = None
    samples = None
    pos = 12
    while pos + 8 <= len(data):
        chunk_id = data[pos:pos + 4]
        size = struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if chunk_id == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body, 0)
        elif chunk_id == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError("%s lacks a fmt or data chunk" % path)
    tag, channels, _rate, _bytes_per_second, _align, bits = fmt
    if tag == 0xFFFE:
        tag = struct.unpack_from("<H", data, data.find(b"fmt ") + 8 + 24)[0]
    if tag != 3 or bits != 64:
        raise ValueError("%s is not 64-bit float (format %d, %d bits)" % (path, tag, bits))
    values = struct.unpack("<%dd" % (len(samples) // 8), samples)
    return [list(values[c::channels]) for c in range(channels)]


def write_event_file(path, events):
    with open(path, "w") as f:
        for frame, item in events:
            if isinstance(item[0], str):
                f.write("%d %s=%s\n" % (frame, item[0], repr(item[1])))
            else:
                f.write("%d %d %d %d\n" % ((frame,) + tuple(item)))


def render_with_program(renderer, scene, workdir):
    wav = os.path.join(workdir, scene["name"] + ".wav")
    command = [renderer, "-o", wav, "--format", "f64", "--rate", str(scene["rate"]),
               "--seconds", str(scene["seconds"])]
    for name, value in scene["settings"]:
        command += ["--set", "%s=%s" % (name, repr(value))]
    if scene["events"]:
        events = os.path.join(workdir, scene["name"] + ".events")
        write_event_file(events, scene["events"])
        command += ["--events", events]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError("corvane-render failed (%d): %s" % (result.returncode,
                                                                result.stderr.strip()))
    return read_wav_f64(wav)


def compare(name, program, model):
    """Prints one line per scene; returns True when it matches."""
    if len(program) != len(model):
        print("%s: FAIL length %d (program) vs %d (model)" % (name, len(program), len(model)))
        return False
    peak = max(max(abs(v) for v in model), 1e-300)
    first = None
    worst = 0.0
    worst_index = 0
    for i, (p, m) in enumerate(zip(program, model)):
        d = abs(p - m)
        if d > worst or d != d:
            worst, worst_index = d, i
        if first is None and not d <= TOLERANCE:
            first = i
    status = "ok" if first is None else "FAIL"
    print("%s: %s  frames %d  peak %.6g  max abs diff %.3g (frame %d)  max diff / peak %.3g"
          % (name, status, len(model), peak, worst, worst_index, worst / peak))
    if first is not None:
        print("    first difference above %.0e at frame %d: program %.17g, model %.17g"
              % (TOLERANCE, first, program[first], model[first]))
    return first is None


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    renderer = argv[1]
    wanted = set(argv[2:])
    unknown = wanted - {s["name"] for s in SCENES}
    if unknown:
        print("unknown scene(s): %s" % ", ".join(sorted(unknown)), file=sys.stderr)
        return 2
    all_ok = True
    with tempfile.TemporaryDirectory(prefix="corvane-model-") as workdir:
        for scene in SCENES:
            if wanted and scene["name"] not in wanted:
                continue
            started = time.monotonic()
            channels = render_with_program(renderer, scene, workdir)
            if len(channels) != 2 or channels[0] != channels[1]:
                print("%s: FAIL the program's two channels differ" % scene["name"])
                all_ok = False
            program = channels[0]
            model = reference_model.render(scene["rate"], len(program), scene["settings"],
                                           scene["events"])
            all_ok &= compare(scene["name"], program, model)
            print("    (%.1f s)" % (time.monotonic() - started))
    print("all scenes match" if all_ok else "MISMATCH: the model and the program disagree")
    return 0 if all_ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
