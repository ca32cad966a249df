#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ReferenceRender.h"

// Notes and parameter changes the format tests play, and the comparisons of
// a plug-in's output with a reference.

constexpr int kLatency = 64; // the plug-ins' reported latency: one block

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

// The same notes and changes in corvane-render's --events format, in time
// order (parameter changes first at a shared frame).
std::string eventsFileText(const std::vector<Note>& notes, const std::vector<ParamChange>& changes);

// Counts frames where the plug-in's output, a block late, differs from the
// reference (converted to the plug-in's 32-bit samples).
int64_t mismatches(const std::vector<float>& left, const std::vector<float>& right,
                   const StereoSignal& reference, int64_t frames, int64_t& firstMismatch);

double peak(const std::vector<float>& signal, std::size_t from, std::size_t to);
