/*
 * Finds a key's position in two row strings and turns it into a MIDI note above a movable base.
 * press() remembers the note per key and release() reads it back, so presses and releases must
 * come in pairs: a key whose release is missed counts as held and stays silent.
 */
#include "ComputerKeyboard.h"

#include <string_view>

namespace {

// Each row's keys in the order of the semitones they play.
constexpr std::string_view kLowerRow = "ZSXDCVGBHNJM,";
constexpr std::string_view kUpperRow = "Q2W3ER5T6Y7UI";
constexpr int kHighestBase = 108; // C8: the upper row's top C is still a MIDI note

} // namespace

int ComputerKeyboard::semitone(int key) {
    // Also keeps the key within the 128 entries of sounding_, which press() and release() index
    // with it.
    if (key <= 0 || key >= 128) return -1;
    const char c = static_cast<char>(key);
    if (const auto at = kLowerRow.find(c); at != std::string_view::npos)
        return static_cast<int>(at);
    if (const auto at = kUpperRow.find(c); at != std::string_view::npos)
        return 12 + static_cast<int>(at);
    return -1;
}

bool ComputerKeyboard::handles(int key) {
    return semitone(key) >= 0 || key == '-' || key == '=';
}

std::optional<MidiMessage> ComputerKeyboard::press(int key, bool shift) {
    if (key == '-' || key == '=') {
        const int next = base_ + (key == '-' ? -12 : 12);
        // The base moves between 0 and 96; a step beyond is dropped. At 96 the upper row's last
        // key plays 96 + 24 = 120.
        if (next >= 0 && next <= kHighestBase - 12) base_ = next;
        return std::nullopt;
    }
    const int s = semitone(key);
    if (s < 0) return std::nullopt;
    int& held = sounding_[static_cast<size_t>(key)];
    if (held != 0) return std::nullopt; // the system's key repeat
    const int note = base_ + s;
    if (note > 127) return std::nullopt;
    // Stored one higher so that note 0 differs from a key that is up.
    held = note + 1;
    return MidiMessage{0, 0x90, static_cast<uint8_t>(note),
                       static_cast<uint8_t>(shift ? kAccentVelocity : kVelocity)};
}

std::optional<MidiMessage> ComputerKeyboard::release(int key) {
    if (semitone(key) < 0) return std::nullopt;
    int& held = sounding_[static_cast<size_t>(key)];
    if (held == 0) return std::nullopt;
    const int note = held - 1;
    held = 0;
    return MidiMessage{0, 0x80, static_cast<uint8_t>(note), 0};
}
