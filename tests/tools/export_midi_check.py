#!/usr/bin/python3
"""Checks corvane-render's MIDI export with an independent reader (mido).

Writes a state file by hand from the documented format, exports one pattern
and a chain of two, reads both files with mido and compares every note with
what the sequencer plays; then plays the export back through corvane-render
in "Midi Play" and checks that the notes start on the pattern's steps.
Usage: export_midi_check.py CORVANE_RENDER
"""
import json
import os
import struct
import subprocess
import sys
import tempfile

import mido

RENDER = sys.argv[1]
TEMPO = 100  # bpm: a step (a sixteenth) lasts 0.15 s
STEP = 120   # ticks per step at 480 per quarter


def step(key=0, octave=0, accent=False, slide=False, gate=False):
    return {"key": key, "octave": octave, "accent": accent, "slide": slide, "gate": gate}


def pattern_a():
    steps = [step() for _ in range(16)]
    steps[0] = step(key=0, accent=True, gate=True)                # 36, loud, plain
    steps[2] = step(key=5, octave=1, slide=True, gate=True)       # 53, held into step 3
    steps[3] = step(key=7, gate=True)                             # 43
    steps[4] = step(key=3, slide=True, gate=True)                 # 39, next step rests: not held
    steps[8] = step(key=12, octave=-1, gate=True)                 # 36
    steps[15] = step(key=12, slide=True, accent=True, gate=True)  # 48, slides across the end
    return steps


def pattern_b():
    steps = [step() for _ in range(16)]
    steps[0] = step(key=2, octave=-1, gate=True)                  # 26
    steps[6] = step(key=9, accent=True, gate=True)                # 45
    return steps


def state(loop_size):
    patterns = [{"name": "", "steps": [step(gate=True) for _ in range(16)]} for _ in range(24)]
    patterns[0]["steps"] = pattern_a()
    patterns[1]["steps"] = pattern_b()
    return {"format": "Corvane state", "version": 1,
            "parameters": {"Tempo": TEMPO, "Loop size": loop_size},
            "sync mode": "Internal Sync", "octave bank": 0, "current pattern": 0,
            "patterns": patterns}


def notes_of(path):
    """(start, end, key, velocity) of every note, the track name and the tempo."""
    midi = mido.MidiFile(path)
    assert midi.type == 0, midi.type
    assert midi.ticks_per_beat == 480, midi.ticks_per_beat
    assert len(midi.tracks) == 1
    now, sounding, notes, name, tempo = 0, {}, [], None, None
    for msg in midi.tracks[0]:
        now += msg.time
        if msg.type == "track_name":
            name = msg.name
        elif msg.type == "set_tempo":
            tempo = msg.tempo
        elif msg.type == "note_on" and msg.velocity > 0:
            assert msg.note not in sounding, ("a key starts while it sounds", msg)
            sounding[msg.note] = (now, msg.velocity)
        elif msg.type in ("note_off", "note_on"):
            start, velocity = sounding.pop(msg.note)
            notes.append((start, now, msg.note, velocity))
    assert not sounding, sounding
    return sorted(notes), name, tempo


def expect(got, want, what):
    if got != want:
        sys.exit(f"FAIL {what}:\n  got  {got}\n  want {want}")


def run(*args):
    done = subprocess.run([RENDER, *args], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"FAIL corvane-render {' '.join(args)}: {done.stderr}")


def read_f64_wav(path):
    data = open(path, "rb").read()
    pos = 12
    while pos < len(data):
        chunk, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if chunk == b"data":
            body = data[pos + 8:pos + 8 + size]
            return struct.unpack(f"<{len(body) // 8}d", body)[0::2]
        pos += 8 + size + (size & 1)
    sys.exit("FAIL: no data chunk")


def main():
    with tempfile.TemporaryDirectory() as tmp:
        single_state = os.path.join(tmp, "single.corvane")
        chain_state = os.path.join(tmp, "chain.corvane")
        json.dump(state(1), open(single_state, "w"))
        json.dump(state(2), open(chain_state, "w"))
        single = os.path.join(tmp, "single.mid")
        chain = os.path.join(tmp, "chain.mid")
        run("--state", single_state, "--export-midi", single)
        run("--state", chain_state, "--export-midi", chain, "--chain")

        a = [(0, 60, 36, 127), (240, 361, 53, 100), (360, 420, 43, 100), (480, 540, 39, 100),
             (960, 1020, 36, 100)]
        notes, name, tempo = notes_of(single)
        # The last step slides into step 0 of the next pass: held one tick past it.
        expect(notes, a + [(1800, 1920 + 0 + 1, 48, 127)], "single pattern notes")
        expect(name, "C 2", "track name")
        expect(tempo, 600000, "tempo")

        b = [(1920, 1980, 26, 100), (2640, 2700, 45, 127)]
        notes, name, _ = notes_of(chain)
        expect(notes, a + [(1800, 1921, 48, 127)] + b, "chain notes")
        expect(name, "C 2", "chain track name")

        # Played back in "Midi Play": sound starts with the first note, and each
        # note that follows a rest starts on its step.
        wav = os.path.join(tmp, "back.wav")
        run("--midi", single, "--set", "Midi Play=1", "--format", "f64", "--seconds", "2.5",
            "-o", wav)
        samples = read_f64_wav(wav)
        frames_per_tick = 44100 * 60 / TEMPO / 480
        first = next(i for i, s in enumerate(samples) if s != 0.0)
        expect(first, 0, "first sounding frame")
        for start in (240, 480, 960, 1800):
            at = round(start * frames_per_tick)
            before = max(abs(s) for s in samples[at - 300:at - 1])
            after = max(abs(s) for s in samples[at:at + 600])
            if not after > 4 * before:
                sys.exit(f"FAIL: no note starts at tick {start} (peak {before} before, {after} after)")
    print("export checked")


main()
