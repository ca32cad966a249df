#!/usr/bin/python3
"""Writes the factory songs as VST3 preset files (.vstpreset), at build time.

    make_vstpresets.py CLASS_ID OUTPUT_FOLDER SONG.corvane...

Each song becomes "<Title>.vstpreset" ("01-first-acid.corvane" -> "First
Acid.vstpreset"; hosts show the file name). The file holds the processor's
class id and one chunk, the component state: the song's own text, which is
what the processor's state reads and writes. The controller keeps no state
of its own, so there is no controller chunk.

The layout, all numbers little-endian:
    "VST3", version (int32, 1), class id (32 ASCII hex digits),
    offset of the chunk list (int64);
    the chunks' data;
    "List", entry count (int32), and per entry its id (4 bytes),
    offset (int64) and size (int64).
"""

import pathlib
import re
import struct
import sys


def title_of(song: pathlib.Path) -> str:
    """"01-first-acid" -> "First Acid", as File > Open Example names them."""
    stem = re.sub(r"^[0-9]+-", "", song.stem)
    return " ".join(word[:1].upper() + word[1:] for word in re.split(r"[-_]", stem))


def preset_bytes(class_id: str, state: bytes) -> bytes:
    header_size = 4 + 4 + 32 + 8
    chunk_offset = header_size
    list_offset = chunk_offset + len(state)
    out = bytearray()
    out += b"VST3"
    out += struct.pack("<i", 1)
    out += class_id.encode("ascii")
    out += struct.pack("<q", list_offset)
    out += state
    out += b"List"
    out += struct.pack("<i", 1)
    out += b"Comp" + struct.pack("<qq", chunk_offset, len(state))
    return bytes(out)


def main(argv: list[str]) -> int:
    if len(argv) < 3:
        print("usage: make_vstpresets.py CLASS_ID OUTPUT_FOLDER SONG.corvane...", file=sys.stderr)
        return 2
    class_id, folder = argv[0], pathlib.Path(argv[1])
    if not re.fullmatch(r"[0-9A-F]{32}", class_id):
        print(f"make_vstpresets.py: {class_id!r} is not 32 hex digits", file=sys.stderr)
        return 2
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.glob("*.vstpreset"):
        old.unlink()
    for name in argv[2:]:
        song = pathlib.Path(name)
        state = song.read_bytes()
        (folder / (title_of(song) + ".vstpreset")).write_bytes(preset_bytes(class_id, state))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
