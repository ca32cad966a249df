#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "MidiMessage.h"

// A MIDI message placed at an absolute frame of a render. The message's own
// offset field is left 0; the renderer fills it in per block.
struct TimedMidiMessage {
    int64_t frame = 0;
    MidiMessage message;
};

// Where and why a MIDI file could not be read.
struct MidiFileError {
    std::size_t offset = 0; // byte offset in the file
    int track = -1;         // track number counted from 1, or -1 for the header
    std::string reason;

    // "track 2, byte 1234: reason" or "header, byte 8: reason".
    std::string describe() const;
};

struct MidiFileContents {
    std::vector<TimedMidiMessage> messages; // channel messages of all tracks, in time order
    std::optional<MidiFileError> error;     // set when the file is malformed; messages empty then
};

// Reads a Standard MIDI File of format 0 or 1 from memory and places every
// channel message at its frame for the given sample rate: the tempo map of all
// tracks is honoured (or the SMPTE time base), frames are rounded half up, and
// messages at the same frame keep track order, then file order. System
// exclusive and meta events are skipped. Never throws on bad bytes; it reports
// the first fault instead.
MidiFileContents readMidiFile(std::span<const uint8_t> bytes, double sampleRate);
