#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

// Notes and parameter changes a test host plays into a plug-in, and the
// host's calls that carry them: the same for every format, each of which
// turns a call into its own events.

struct Note {
    int64_t frame;
    int key;
    int velocity;     // 0: note-off
    bool midiDialect; // CLAP: sent as a MIDI message rather than a CLAP note
};

struct ParamChange {
    int64_t frame;
    int index;
    double value;
};

// One process call of a host: `frames` frames from `start`, with the notes
// and changes that fall on them (at their frames in the whole play, not in
// the call).
struct Call {
    int64_t start = 0;
    int64_t frames = 0;
    std::span<const Note> notes;
    std::span<const ParamChange> changes;
};

// Cuts frames [0, total) into calls of lengths taken in turn from `sizes`
// (the last one shortened to end at total) and hands each to play(call),
// with the notes and changes of its frames (both in time order). Stops at
// the first call play refuses; true when every call was played.
template <class Size, class Play>
bool playInCalls(int64_t total, const std::vector<Size>& sizes, const std::vector<Note>& notes,
                 const std::vector<ParamChange>& changes, Play&& play) {
    std::size_t nextNote = 0, nextChange = 0, call = 0;
    for (int64_t start = 0; start < total; ++call) {
        const int64_t end =
            std::min<int64_t>(start + static_cast<int64_t>(sizes[call % sizes.size()]), total);
        const std::size_t firstNote = nextNote, firstChange = nextChange;
        while (nextNote < notes.size() && notes[nextNote].frame < end)
            ++nextNote;
        while (nextChange < changes.size() && changes[nextChange].frame < end)
            ++nextChange;
        const Call c{
            start, end - start,
            std::span<const Note>(notes).subspan(firstNote, nextNote - firstNote),
            std::span<const ParamChange>(changes).subspan(firstChange, nextChange - firstChange)};
        if (!play(c)) return false;
        start = end;
    }
    return true;
}
