#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "HostDriver.h"
#include "IPlugAPP.h"
#include "TimedHostEvent.h"

struct RenderJob {
    double sampleRate = 44100.0;
    int64_t frameCount = 0;
    // A saved state, loaded after the start-up reset (empty: none). It must
    // load: check it beforehand.
    std::string stateText;
    // Applied in order after the start-up reset and the state, before the first block.
    std::vector<std::pair<int, double>> settings;
    // What happens at a frame of the render: a MIDI message, or a parameter
    // change made the way the editor makes it. Ascending by frame; equal
    // frames keep their order.
    std::vector<StreamEvent> events;
};

struct RenderSink {
    // Receives each block's two channels; false stops the render (write failure).
    std::function<bool(const double* left, const double* right, int frames)> write;
    // Asked after every block with the frames done so far; false cancels.
    std::function<bool(int64_t framesDone)> keepGoing;
};

enum class RenderOutcome { Completed, WriteFailed, Cancelled };

// Drives a plug-in the way the standalone host does, without a device: the
// parameter reset, the sample rate and resetCallback, the saved state, the user's settings
// through the editor's path, then blockCallback in blocks of 64 frames (the
// last one shorter). Before each block, the parameter changes and MIDI
// messages whose frames fall inside it are handed over, MIDI through
// midiCallback with the offset within the block. idleCallback runs every 20 ms
// of rendered time, as the host's timer would, so the editor channels drain.
RenderOutcome renderOffline(IPlugAPP& plugin, const RenderJob& job, const RenderSink& sink);

// Events the render will not reach because they lie at or past its end.
int64_t eventsPastEnd(const RenderJob& job);

inline constexpr int kRenderBlockFrames = HostDriver::kBlockFrames;
