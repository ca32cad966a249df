#pragma once

#include <array>
#include <cstddef>

#include "ParameterIds.h"
#include "PluginConfig.h"

class IPlugAPP;

// The instrument's configuration record and parameter declarations.
PluginConfig corvaneConfig();
void declareParameters(IPlugAPP& plugin);

// Where a host's change of a parameter takes effect.
enum class AppliedOn {
    AudioThread, // through atomic words and the voice's mailbox, just before its block
    MainThread,  // passed to the main (editing) thread: it rebuilds a table or posts to the editor
};

// What a parameter is to every host, the state file and the edit history.
struct ParameterRole {
    bool automatable = false; // a host lists it and may automate it
    bool stored = false;      // kept by name in the state file
    bool undoable = false;    // the edit history takes a change of its value back
    AppliedOn appliedOn = AppliedOn::MainThread;
    bool outputOnly = false; // shown, never edited (the step lamps)
};

namespace parameter_roles {
struct Row {
    int first, last; // indices, both included
    ParameterRole role;
};
constexpr AppliedOn kAudio = AppliedOn::AudioThread;
constexpr AppliedOn kMain = AppliedOn::MainThread;
// Every parameter is in one row. The grid cells, pattern keys and octave
// switches are views of the patterns and the selection, which the state file
// and the edit history keep as such; the pattern commands act once and are
// not state (their effect on the pattern is what the history keeps); the
// sync mode is playing, not editing, so undo leaves it alone.
constexpr Row kRows[] = {
    // automatable, stored, undoable, applied on, output only
    {param::kLedButton0,
     param::kLedButton0 + param::kLedButtons - 1,
     {false, false, false, kMain, true}},
    {param::kGridCell0,
     param::kGridCell0 + param::kGridCells - 1,
     {false, false, false, kMain, false}},
    {param::kPatternButton0, param::kUpperBank, {false, false, false, kMain, false}},
    {param::kCutOff, param::kTempo, {true, true, true, kAudio, false}},
    // A new drive rebuilds a wave table.
    {param::kDrive, param::kDrive, {true, true, true, kMain, false}},
    {param::kStop, param::kMidiPlay, {true, true, false, kAudio, false}},
    {param::kLoopSize, param::kLoopSize, {true, true, true, kAudio, false}},
    // Copying is done from the pattern keys' menu; the switch does nothing,
    // so a host is not offered it.
    {param::kPatternCopy, param::kPatternCopy, {false, false, false, kMain, false}},
    {param::kPatternClear, param::kPatternRandomize, {true, false, false, kMain, false}},
};
} // namespace parameter_roles

constexpr ParameterRole parameterRole(int index) {
    for (const parameter_roles::Row& row : parameter_roles::kRows)
        if (index >= row.first && index <= row.last) return row.role;
    return {};
}

// How many parameters have `column` set, and their indices in index order.
constexpr std::size_t countParametersWhere(bool ParameterRole::*column) {
    std::size_t n = 0;
    for (int i = 0; i < param::kCount; ++i)
        n += parameterRole(i).*column ? 1 : 0;
    return n;
}
template <std::size_t N> constexpr std::array<int, N> parametersWhere(bool ParameterRole::*column) {
    std::array<int, N> found{};
    std::size_t n = 0;
    for (int i = 0; i < param::kCount && n < N; ++i)
        if (parameterRole(i).*column) found[n++] = i;
    return found;
}
