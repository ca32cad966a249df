/*
 * Turns a test's notes and changes into text for the reference renderer, and compares a plug-in's
 * output with the reference that comes back. expectPlayedLikeTheRenderer ties this together: it
 * renders the reference, then uses mismatches for exact equality and peak to rule out silence. The
 * state helpers build a saved state and broken variants of one.
 */
#include "FormatScenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Corvane.h"

std::string eventsFileText(const std::vector<Note>& notes,
                           const std::vector<ParamChange>& changes) {
    // Created only to look up parameter names by index.
    Corvane names;
    std::vector<std::pair<int64_t, std::string>> lines; // parameter changes first at a frame
    for (const auto& c : changes)
        lines.emplace_back(c.frame, std::to_string(c.frame) + " " + names.param(c.index)->name() +
                                        "=" + std::to_string(c.value) + "\n");
    // Writes status 144 for note-on and 128 for note-off, so key 60 with velocity 100 at frame 480
    // becomes "480 144 60 100".
    for (const auto& n : notes)
        lines.emplace_back(n.frame, std::to_string(n.frame) + (n.velocity > 0 ? " 144 " : " 128 ") +
                                        std::to_string(n.key) + " " + std::to_string(n.velocity) +
                                        "\n");
    // Must be stable: changes were added before notes, and that order has to survive at equal
    // frames.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text;
    for (const auto& line : lines)
        text += line.second;
    return text;
}

void expectPlayedLikeTheRenderer(const std::vector<float>& left, const std::vector<float>& right,
                                 const std::string& renderExe, const ReferenceRenderJob& job) {
    const StereoSignal reference = renderReference(renderExe, job);
    // The comparison below indexes the reference up to job.frames, so a failed or short render has
    // to end the check here.
    ASSERT_TRUE(reference.error.empty()) << reference.error;
    ASSERT_EQ(static_cast<int64_t>(reference.left.size()), job.frames);
    int64_t first = -1;
    EXPECT_EQ(mismatches(left, right, reference, job.frames, first), 0)
        << "first at frame " << first;
    // Two silent signals would match as well, so equality alone proves too little.
    EXPECT_GT(peak(left, 0, left.size()), 0.01); // the notes sound
}

std::string stateWith(const std::vector<std::pair<int, double>>& settings) {
    Corvane c;
    c.parameterReset();
    for (const auto& [index, value] : settings)
        c.setParameterFromUser(index, value);
    return c.saveState();
}

std::vector<std::string> damagedStates(const std::string& good) {
    // The good state must contain "Corvane", or replace throws because find gave no position. The
    // new name has the same length, leaving the rest of the text unshifted.
    return {"", "not a state", good.substr(0, good.size() / 2),
            std::string(good).replace(good.find("Corvane"), 7, "Forvane"),
            std::string(100000, '{')};
}

// Reference frame 0 is compared with output sample 64, so left and right need at least frames +
// kLatency samples. A frame counts once even if both channels differ; firstMismatch stays -1 when
// none do.
int64_t mismatches(const std::vector<float>& left, const std::vector<float>& right,
                   const StereoSignal& reference, int64_t frames, int64_t& firstMismatch) {
    int64_t count = 0;
    firstMismatch = -1;
    for (int64_t i = 0; i < frames; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const bool same = left[at + kLatency] == static_cast<float>(reference.left[at]) &&
                          right[at + kLatency] == static_cast<float>(reference.right[at]);
        if (!same && count++ == 0) firstMismatch = i;
    }
    return count;
}

// Largest absolute sample in [from, to), with to cut off at the signal's end; an empty range gives
// 0.
double peak(const std::vector<float>& signal, std::size_t from, std::size_t to) {
    double p = 0.0;
    for (std::size_t i = from; i < to && i < signal.size(); ++i)
        p = std::max(p, std::fabs(static_cast<double>(signal[i])));
    return p;
}
