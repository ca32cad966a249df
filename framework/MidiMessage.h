#pragma once

#include <cstdint>

// One short MIDI message, timed by its frame offset within the current block.
struct MidiMessage {
    int32_t offset = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;

    int kind() const { return status >> 4; } // channel ignored
    static constexpr int kNoteOff = 8;
    static constexpr int kNoteOn = 9;
    static constexpr int kControlChange = 11;
    // Channel mode messages (controller numbers of a control change).
    static constexpr uint8_t kAllSoundOff = 120;
    static constexpr uint8_t kAllNotesOff = 123;
};
