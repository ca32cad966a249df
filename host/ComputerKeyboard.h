#pragma once

#include <array>
#include <optional>

#include "MidiMessage.h"

// The computer keyboard as a small piano for the standalone window: the row
// Z S X D C V G B H N J M , plays C to the next C, the row Q 2 W 3 E R 5 T 6 Y
// 7 U I the octave above; '-' and '=' move both rows an octave down or up.
// The lower row's C starts at MIDI note 36, the key a pattern plays at
// untransposed in Key Sync. Shift plays accented (velocity 120, else 90).
// A held key sends one note-on however often the system repeats it, and its
// release sends the note-off of the note it started, whatever the octave is
// by then. User-interface thread only; the messages go to the MIDI input the
// audio thread reads.
class ComputerKeyboard {
public:
    static constexpr int kFirstNote = 36;
    static constexpr int kVelocity = 90;
    static constexpr int kAccentVelocity = 120;

    // A key went down or up. `key` is the key's character, upper case for
    // letters ('Z', '2', ',', '-'). Returns the MIDI message to send, if any;
    // octave keys and keys that are not part of the piano send nothing.
    std::optional<MidiMessage> press(int key, bool shift);
    std::optional<MidiMessage> release(int key);
    // True for the keys press() knows (notes and octave keys).
    static bool handles(int key);

    // MIDI note of the lower row's C.
    int base() const { return base_; }

private:
    // Semitone above the lower row's C for a note key, or -1.
    static int semitone(int key);

    int base_ = kFirstNote;
    std::array<int, 128> sounding_{}; // per key character: note + 1, 0 when up
};
