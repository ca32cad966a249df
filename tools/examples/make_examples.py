#!/usr/bin/python3
"""Writes Corvane's factory songs (resources/examples/*.corvane) with corvane-render.

usage: make_examples.py PATH/TO/corvane-render OUTPUT_FOLDER [--render WAV_FOLDER]

Each song is one pattern (C of "Octave 2", the pattern that plays at start) and the
knob settings of a sound, in Internal Sync at its own tempo. With --render every
song is also rendered to a WAV file for listening, and its peak level is printed.
"""

import os
import struct
import subprocess
import sys
import tempfile

# Row of a key in the step grid: row 0 is the top C (key 12), row 12 the bottom C.
KEYS = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8,
        "A": 9, "A#": 10, "B": 11, "C'": 12}
UP, DOWN, ACCENT, SLIDE, GATE = 13, 14, 15, 16, 17


def cell(row, step):
    return "Sequencer button %d" % (row * 16 + step)


def pattern_settings(steps):
    """steps: 16 entries, each None (a rest) or a string such as "C", "D#^",
    "G_" (octave down), "A!" (accent), "E~" (slide into the next step)."""
    settings = []
    for step, text in enumerate(steps):
        if text is None:
            settings.append((cell(GATE, step), 0))
            continue
        name = text.rstrip("^_!~")
        marks = text[len(name):]
        settings.append((cell(12 - KEYS[name], step), 1))
        if "^" in marks:
            settings.append((cell(UP, step), 1))
        if "_" in marks:
            settings.append((cell(DOWN, step), 1))
        if "!" in marks:
            settings.append((cell(ACCENT, step), 1))
        if "~" in marks:
            settings.append((cell(SLIDE, step), 1))
    return settings


R = None
# name, knobs (panel names), pattern
SONGS = [
    ("01 First Acid", {"Cut off": 600, "Resonance": 75, "Env mod": 60, "Decay": 500, "Accent": 70,
                       "Tempo": 125},
     ["C", "C", "C^!", "C", "D#~", "F", "C", "C^", "C", "A#_", "C", "C^!", "G~", "F", "D#", "C"]),
    ("02 Rolling Sixteenths", {"Cut off": 450, "Resonance": 55, "Env mod": 40, "Decay": 300,
                               "Tempo": 128},
     ["C", "C", "C^", "C", "C", "C", "C^", "C", "C", "C", "C^", "C", "C", "C", "C^!", "C"]),
    ("03 Octave Pump", {"Cut off": 700, "Resonance": 40, "Env mod": 50, "Decay": 350,
                        "Accent": 60, "Tempo": 130},
     ["C_!", "C^", "C_", "C^", "C_!", "C^", "C_", "C^", "C_!", "C^", "C_", "C^", "C_!", "C^",
      "C_", "C^"]),
    ("04 Squelch Walk", {"Cut off": 380, "Resonance": 90, "Env mod": 85, "Decay": 700,
                         "Accent": 80, "Tempo": 118},
     ["C!", R, "D#", "F~", "F#", R, "G!", R, "A#~", "C'", R, "G", "F!~", "D#", "C", R]),
    ("05 Square Sub", {"Waveform": 1, "Cut off": 420, "Resonance": 20, "Env mod": 15,
                       "Decay": 900, "Tempo": 110, "Volume": -8},
     ["C", R, R, "C", R, R, "C", R, "D#", R, R, "D#", R, "F", "G~", "F"]),
    ("06 Slide Mountain", {"Cut off": 520, "Resonance": 70, "Env mod": 55, "Decay": 600,
                           "Tempo": 122},
     ["C~", "C^~", "G~", "D#^", "C~", "A#~", "G", R, "C~", "F^~", "D#^~", "C^", "A#_~", "C", R,
      "G!"]),
    ("07 Minimal Tick", {"Cut off": 900, "Resonance": 35, "Env mod": 30, "Decay": 200,
                         "Accent": 90, "Tempo": 124},
     [R, R, "C!", R, R, R, "C", R, R, R, "C!", R, R, "C^", "C", R]),
    ("08 Dark Drone", {"Waveform": 1, "Cut off": 314, "Resonance": 60, "Env mod": 10,
                       "Decay": 2000, "Tempo": 90, "Volume": -7},
     ["C~", "C~", "C~", "C", "C_~", "C_~", "C_~", "C_", "D#~", "D#~", "D#~", "D#", "A#_~", "A#_~",
      "A#_~", "A#_"]),
    ("09 Bright Stabs", {"Cut off": 1800, "Resonance": 45, "Env mod": 70, "Decay": 250,
                         "Accent": 75, "Tempo": 132},
     ["C!", R, "C", R, "G", R, "C^!", R, R, "A#", R, "G", "F!", R, "D#", R]),
    ("10 Swing Funk", {"Cut off": 650, "Resonance": 50, "Env mod": 45, "Decay": 450,
                       "Accent": 65, "Tempo": 105},
     ["C!", R, "C", "D#", R, "F", R, "F#~", "G!", R, "A#_", "C", R, "D#^", "C^", R]),
    ("11 Resonant Sweep", {"Cut off": 314, "Resonance": 95, "Env mod": 100, "Decay": 1200,
                           "Accent": 100, "Tempo": 126},
     ["C!", "C", "C", "C!", "C", "C", "C!", "C", "C", "C!", "C", "C", "C!", "C", "C!", "C"]),
    ("12 Hoover Bass", {"Waveform": 1, "Cut off": 1100, "Resonance": 30, "Env mod": 35,
                        "Decay": 800, "Tempo": 138, "Drive": 45, "Volume": -9},
     ["C~", "C^", R, "C", "A#_~", "C", R, "D#~", "F", R, "D#", "C~", "A#_", R, "G_~", "A#_"]),
    ("13 Call and Answer", {"Cut off": 550, "Resonance": 65, "Env mod": 50, "Decay": 400,
                            "Tempo": 120},
     ["C!", "D#", "F", "G~", "A#", R, R, R, "G^!", "F^", "D#^", "C^~", "A#", R, R, R]),
    ("14 Chromatic Creep", {"Cut off": 480, "Resonance": 80, "Env mod": 65, "Decay": 550,
                            "Accent": 70, "Tempo": 116},
     ["C", "C#", "D", "D#!", "E", "F", "F#", "G!", "G#", "A", "A#", "B!", "C'~", "B~", "A#~",
      "A"]),
    ("15 Trance Gate", {"Cut off": 1400, "Resonance": 25, "Env mod": 20, "Decay": 220,
                        "Tempo": 138, "Volume": -10},
     ["C", "C", R, "C", "C", R, "C", "C", R, "C", "C", R, "C^", "C", R, "C"]),
    ("16 Deep Hypnotic", {"Cut off": 340, "Resonance": 85, "Env mod": 90, "Decay": 1500,
                          "Accent": 85, "Tempo": 112},
     ["C!~", "C", R, "C_", "C~", "D#", R, "C", "C!~", "C", R, "G_", "A#_~", "C", R, "C"]),
]


def file_name(title):
    return title.lower().replace(" ", "-") + ".corvane"


def peak_of(wav):
    with open(wav, "rb") as f:
        data = f.read()
    at = data.find(b"data")
    size = struct.unpack_from("<I", data, at + 4)[0]
    values = struct.unpack_from("<%dd" % (size // 8), data, at + 8)
    return max(abs(v) for v in values)


def main(argv):
    if len(argv) not in (3, 5) or (len(argv) == 5 and argv[3] != "--render"):
        sys.stderr.write(__doc__)
        return 2
    renderer, out = argv[1], argv[2]
    render_to = argv[4] if len(argv) == 5 else None
    os.makedirs(out, exist_ok=True)
    for title, knobs, steps in SONGS:
        assert len(steps) == 16, title
        settings = [(k, v) for k, v in knobs.items()] + pattern_settings(steps)
        command = [renderer, "--save-state", os.path.join(out, file_name(title))]
        if render_to:
            os.makedirs(render_to, exist_ok=True)
            wav = os.path.join(render_to, file_name(title)[:-8] + ".wav")
            command += ["-o", wav, "--format", "f64", "--seconds", "8"]
        for name, value in settings:
            command += ["--set", "%s=%s" % (name, value)]
        subprocess.run(command, check=True)
        if render_to:
            print("%-24s peak %.3f" % (title, peak_of(wav)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
