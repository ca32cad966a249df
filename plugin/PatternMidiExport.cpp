#include "PatternMidiExport.h"

#include <algorithm>
#include <cmath>

#include "PatternNames.h"

namespace midi_export {
namespace {

struct Note {
    int64_t start;
    int64_t end;
    int key;
    int velocity;
};

struct Event {
    int64_t tick;
    bool on;
    int key;
    int velocity;
};

void putVariableLength(std::vector<uint8_t>& out, uint64_t value) {
    uint8_t bytes[10];
    int n = 0;
    bytes[n++] = static_cast<uint8_t>(value & 0x7f);
    while ((value >>= 7) != 0)
        bytes[n++] = static_cast<uint8_t>(0x80 | (value & 0x7f));
    while (n > 0)
        out.push_back(bytes[--n]);
}

void putBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xff));
}

// The notes of the played steps, in order. A step slides into the next one
// when it slides and the step after it in its own pattern sounds, as the clock
// decides; the held note then ends one tick after the next note that starts.
std::vector<Note> notesOf(const PatternSequencer& sequencer, const std::vector<int>& patterns) {
    std::vector<Note> notes;
    std::vector<bool> heldIntoNext;
    const int64_t total = static_cast<int64_t>(patterns.size()) * Pattern::kSteps * kTicksPerStep;
    for (size_t p = 0; p < patterns.size(); ++p) {
        const Pattern& pattern = sequencer.pattern(PatternSequencer::wrapPattern(patterns[p]));
        for (size_t s = 0; s < Pattern::kSteps; ++s) {
            const Step& step = pattern.steps[s];
            if (!step.gate) continue;
            const int64_t start =
                (static_cast<int64_t>(p) * Pattern::kSteps + static_cast<int64_t>(s)) *
                kTicksPerStep;
            const int key = std::clamp(step.key + 12 * step.octave + kBaseNote, 0, 127);
            const Step& next = pattern.steps[(s + 1) % Pattern::kSteps];
            notes.push_back({start, start + kTicksPerStep / 2, key, step.accent ? 127 : 100});
            heldIntoNext.push_back(step.slide && next.gate);
        }
    }
    for (size_t i = 0; i < notes.size(); ++i) {
        if (!heldIntoNext[i]) continue;
        // The next note to start, past the end of the file from its beginning
        // again, as the patterns repeat.
        const int64_t nextStart =
            i + 1 < notes.size() ? notes[i + 1].start : total + notes.front().start;
        notes[i].end = nextStart + 1;
    }
    // A held note that glides into the same key is one note: a second note-on
    // of a key that still sounds would be ended by the first one's note-off.
    std::vector<Note> merged;
    for (size_t i = 0; i < notes.size(); ++i) {
        if (!merged.empty() && heldIntoNext[i - 1] && merged.back().key == notes[i].key &&
            merged.back().end == notes[i].start + 1) {
            merged.back().end = notes[i].end;
            continue;
        }
        merged.push_back(notes[i]);
    }
    return merged;
}

} // namespace

std::vector<int> chainOrder(int currentPattern, int loopSize) {
    const int size = std::clamp(loopSize, 1, PatternSequencer::kPatterns);
    if (size == 1) return {PatternSequencer::wrapPattern(currentPattern)};
    const int first = currentPattern >= 0 && currentPattern < size ? currentPattern : 0;
    std::vector<int> order;
    for (int k = 0; k < size; ++k)
        order.push_back((first + k) % size);
    return order;
}

std::vector<uint8_t> write(const PatternSequencer& sequencer, const std::vector<int>& patterns,
                           double tempo, const std::string& trackName) {
    std::vector<Event> events;
    for (const Note& n : notesOf(sequencer, patterns)) {
        events.push_back({n.start, true, n.key, n.velocity});
        events.push_back({n.end, false, n.key, 0});
    }
    // By time; at one tick a note-off before a note-on, so a key never ends
    // the note that starts with it.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : (!a.on && b.on);
    });

    std::vector<uint8_t> track;
    putVariableLength(track, 0);
    track.insert(track.end(), {0xff, 0x03});
    putVariableLength(track, trackName.size());
    track.insert(track.end(), trackName.begin(), trackName.end());
    putVariableLength(track, 0);
    track.insert(track.end(), {0xff, 0x51, 0x03});
    const double bpm = tempo > 0.0 ? tempo : 120.0;
    putBigEndian(track, static_cast<uint32_t>(std::lround(60'000'000.0 / bpm)), 3);
    int64_t now = 0;
    for (const Event& e : events) {
        putVariableLength(track, static_cast<uint64_t>(e.tick - now));
        now = e.tick;
        track.push_back(e.on ? 0x90 : 0x80);
        track.push_back(static_cast<uint8_t>(e.key));
        track.push_back(static_cast<uint8_t>(e.on ? e.velocity : 0));
    }
    // The track lasts the whole of its patterns, so that it loops in time.
    const int64_t total = static_cast<int64_t>(patterns.size()) * Pattern::kSteps * kTicksPerStep;
    putVariableLength(track, static_cast<uint64_t>(std::max<int64_t>(0, total - now)));
    track.insert(track.end(), {0xff, 0x2f, 0x00});

    std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
    putBigEndian(file, 6, 4);
    putBigEndian(file, 0, 2); // format 0
    putBigEndian(file, 1, 2); // one track
    putBigEndian(file, kTicksPerQuarter, 2);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    putBigEndian(file, static_cast<uint32_t>(track.size()), 4);
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

PatternFile exportCurrent(const PatternSequencer& sequencer, int loopSize, bool chain) {
    const int current = PatternSequencer::wrapPattern(sequencer.currentPattern);
    const std::vector<int> patterns =
        chain ? chainOrder(current, loopSize) : std::vector<int>{current};
    PatternFile file;
    file.name = pattern_names::name(patterns.front());
    file.bytes = write(sequencer, patterns, sequencer.tempo, file.name);
    return file;
}

} // namespace midi_export
