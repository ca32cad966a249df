#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HostSyncReference.h"

// The play every format's "Host Sync" test gives its plug-in: a pattern state
// in "Host Sync" following a host transport that rolls, stops, jumps and
// changes tempo, checked against the instrument driven directly.
namespace host_sync {

constexpr double kRate = 48000.0;
constexpr int64_t kFrames = 48000 * 3;

// A pattern state in "Host Sync" (the cleared patterns' steps are all gated)
// with Cut off at 900.
std::string state();

// 100 bpm: a beat of 28800 frames, a step (a sixteenth) of 0.15 s. Rolling
// from the song's start, stopped at frame 64 000, rolling again from beat
// 37.5 at 96 000, on at 150 bpm from 115 200: each change on a block
// boundary, where a host call starts.
std::vector<TransportSegment> transport();

// The plug-in's output of kFrames (a block late in left and right) against
// the instrument driven directly with the same state and transport: sample
// for sample alike, sound while rolling, and exact silence while stopped once
// the stop's fade of 5 ms (240 frames) is over.
void expectPlayedLikeTheInstrument(const std::vector<float>& left, const std::vector<float>& right,
                                   const std::string& state);

} // namespace host_sync
