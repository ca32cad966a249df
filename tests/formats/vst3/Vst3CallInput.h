#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "CallSchedule.h"
#include "Corvane.h"
#include "HostSyncReference.h"
#include "Vst3TestHost.h"

// What the VST3 test host hands the processor for a call of the tests'
// notes, parameter changes and transport, as a VST3 host sends them.
namespace vst3_input {

// A parameter's plain value as the 0..1 value VST3 carries.
inline double normalizedOf(int index, double plain) {
    static Corvane table;
    return table.param(index)->toNormalized(plain);
}

// The call's notes as note events timed from the call's start (velocity 0: note-off).
inline std::vector<Vst3TestHost::Note> notesOf(const Call& call) {
    std::vector<Vst3TestHost::Note> out;
    for (const Note& n : call.notes)
        out.push_back({static_cast<int32_t>(n.frame - call.start), n.key,
                       static_cast<float>(n.velocity / 127.0)});
    return out;
}

// The call's parameter changes as points of the parameters' queues.
inline std::vector<Vst3TestHost::Point> pointsOf(const Call& call) {
    std::vector<Vst3TestHost::Point> out;
    for (const ParamChange& c : call.changes)
        out.push_back({static_cast<int32_t>(c.frame - call.start),
                       static_cast<v3_param_id>(c.index), normalizedOf(c.index, c.value)});
    return out;
}

// The process context of a host whose transport follows the segments, at a
// call's first frame.
inline v3_process_context contextAt(const std::vector<TransportSegment>& segments, int64_t frame,
                                    double rate) {
    const TransportSegment& s = segmentAt(segments, frame);
    v3_process_context c{};
    c.state = V3_PROCESS_CTX_TEMPO_VALID | V3_PROCESS_CTX_PROJECT_TIME_VALID |
              V3_PROCESS_CTX_BAR_POSITION_VALID | V3_PROCESS_CTX_TIME_SIG_VALID |
              (s.running ? V3_PROCESS_CTX_PLAYING : 0);
    c.sample_rate = rate;
    c.bpm = s.tempo;
    c.project_time_quarters = beatAt(segments, frame, rate);
    c.bar_position_quarters = std::floor(c.project_time_quarters / 4.0) * 4.0;
    c.project_time_in_samples = std::llround(c.project_time_quarters * 60.0 / s.tempo * rate);
    c.time_sig_numerator = 4;
    c.time_sig_denom = 4;
    return c;
}

} // namespace vst3_input
