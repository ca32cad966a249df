#!/usr/bin/env python3
"""Writes the committed seed corpora of the fuzz targets (fuzz/corpus/<target>/).

The seeds are small valid inputs, a few deliberately odd ones, and, for the
targets that decode a byte stream into operations (plugin, editor), fixed
pseudo-random byte strings. Run it again only to change the seeds.
"""
import random
import struct
from pathlib import Path

HERE = Path(__file__).resolve().parent / "corpus"


def write(target, name, data):
    folder = HERE / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data if isinstance(data, bytes) else data.encode())


def vlq(n):
    groups = [n & 0x7F]
    n >>= 7
    while n:
        groups.append((n & 0x7F) | 0x80)
        n >>= 7
    return bytes(reversed(groups))


def track(events):
    body = b"".join(vlq(delta) + bytes(ev) for delta, ev in events) + b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + body


def smf(fmt, division, tracks):
    return b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks), division) + b"".join(tracks)


def tempo(us):
    return [0xFF, 0x51, 0x03, (us >> 16) & 0xFF, (us >> 8) & 0xFF, us & 0xFF]


def midi_seeds():
    notes = [(0, [0x90, 36, 100]), (96, [0x80, 36, 0]), (0, [0x90, 48, 127]), (48, [0x90, 48, 0])]
    write("midi_file", "format0.mid", smf(0, 96, [track(notes)]))
    write("midi_file", "format1_tempo.mid",
          smf(1, 480, [track([(0, tempo(500000)), (960, tempo(250000))]),
                       track([(0, [0x91, 40, 90]), (480, [0x81, 40, 0]), (0, [0xB1, 7, 100])])]))
    # Running status, sysex and a text meta event between notes.
    running = track([(0, [0x90, 36, 100]), (24, [38, 100]), (0, [0xF0, 0x03, 0x7E, 0x00, 0xF7]),
                     (24, [0xFF, 0x01, 0x02, 0x68, 0x69]), (24, [0x80, 36, 0])])
    write("midi_file", "running_status.mid", smf(0, 96, [running]))
    # SMPTE time base: 25 frames per second, 40 ticks per frame.
    write("midi_file", "smpte.mid", smf(0, 0xE728, [track(notes)]))
    write("midi_file", "truncated.mid", smf(0, 96, [track(notes)])[:-7])


def event_seeds():
    write("event_file", "notes_and_knobs.txt",
          "# automation\n0 144 36 100\n100 Cut off=800 # open up\n100 128 36 0\n"
          "5000 Sequencer button 5=1\r\n44100 Volume=-20.5\n")
    write("event_file", "modes.txt",
          "0 Midi Play=1\n10 144 60 127\n20 176 7 100\n30 Tempo=+1.2e2\n40 Internal Sync=1\n")
    write("event_file", "bad_order.txt", "10 144 36 100\n5 128 36 0\n")


def settings_seeds():
    write("settings", "first_run.ini",
          "[audio]\ndriver=0\nindev=Default Device\noutdev=Default Device\nin1=1\nin2=2\n"
          "out1=1\nout2=2\nbuffer=512\nsr=44100\n[midi]\nindev=off\noutdev=off\ninchan=0\n"
          "outchan=0\n")
    write("settings", "odd.ini",
          "; comment\n[ AUDIO ]\r\n Driver = 1 \r\nindev = \"  quoted name  \"\noutdev='x'\n"
          "buffer=+64\nsr=-5\nin1=99999999999\n[midi]\nindev=" + "n" * 120 + "\ninchan=17\n"
          "outchan=3\nbroken line\n[audio]\ndriver=0\n")
    write("settings", "missing_keys.ini", "[midi]\noutchan=16\n")


def random_seeds(target, count, seed):
    rng = random.Random(seed)
    for i in range(count):
        size = rng.choice([16, 64, 256, 1024, 2048])
        write(target, "random%d.bin" % i, bytes(rng.getrandbits(8) for _ in range(size)))


if __name__ == "__main__":
    midi_seeds()
    event_seeds()
    settings_seeds()
    random_seeds("plugin", 8, 1)
    random_seeds("editor", 6, 2)
