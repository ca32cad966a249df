#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CallSchedule.h"
#include "ReferenceRender.h"

// What the format tests play (notes and parameter changes, in calls), and
// the comparisons of a plug-in's output with a reference.

constexpr int kLatency = 64; // the plug-ins' reported latency: one block

// The same notes and changes in corvane-render's --events format, in time
// order (parameter changes first at a shared frame).
std::string eventsFileText(const std::vector<Note>& notes, const std::vector<ParamChange>& changes);

// The plug-in's output of job.frames (a block late in left and right)
// against what corvane-render (renderExe) plays for the job: sample for
// sample alike, and the notes sound.
void expectPlayedLikeTheRenderer(const std::vector<float>& left, const std::vector<float>& right,
                                 const std::string& renderExe, const ReferenceRenderJob& job);

// An instrument's state after its start-up reset with some parameters set
// (index, plain value).
std::string stateWith(const std::vector<std::pair<int, double>>& settings);

// Damaged copies of a saved state a plug-in must refuse while keeping its
// own: empty, not a state, cut in half, another instrument's name, and an
// endless nesting of brackets.
std::vector<std::string> damagedStates(const std::string& good);

// Counts frames where the plug-in's output, a block late, differs from the
// reference (converted to the plug-in's 32-bit samples).
int64_t mismatches(const std::vector<float>& left, const std::vector<float>& right,
                   const StereoSignal& reference, int64_t frames, int64_t& firstMismatch);

double peak(const std::vector<float>& signal, std::size_t from, std::size_t to);

// A test case's name from its rate and call lengths, e.g. "8000Hz_37_4096_1_100".
template <class Size>
std::string rateAndCallSizesName(double rate, const std::vector<Size>& callSizes) {
    std::string name = std::to_string(static_cast<int>(rate)) + "Hz";
    for (const Size size : callSizes)
        name += "_" + std::to_string(size);
    return name;
}
