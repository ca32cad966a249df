#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The steps the program wrote to its log with CORVANE_STEP_TRACE=1, in order:
// "Corvane: step S at transport frame F", or "... at no transport frame" for a
// step played without host time (frame -1).
struct TracedStep {
    int step = 0;
    int64_t frame = -1;
};

inline std::vector<TracedStep> tracedSteps(const std::filesystem::path& log) {
    std::ifstream in(log);
    std::vector<TracedStep> out;
    std::string text;
    while (std::getline(in, text)) {
        TracedStep s;
        long long frame = -1;
        if (std::sscanf(text.c_str(), "Corvane: step %d at transport frame %lld", &s.step,
                        &frame) == 2 ||
            std::sscanf(text.c_str(), "Corvane: step %d at no transport frame", &s.step) == 1) {
            s.frame = frame;
            out.push_back(s);
        }
    }
    return out;
}

// Only the steps that fell on a transport frame.
inline std::vector<TracedStep> framedSteps(const std::filesystem::path& log) {
    std::vector<TracedStep> out;
    for (const TracedStep& s : tracedSteps(log))
        if (s.frame >= 0) out.push_back(s);
    return out;
}
