#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ReferenceRender.h"

// A host's transport over a stretch of frames: from startFrame on it stands
// at startBeat (running: moving on at tempo), until the next segment.
struct TransportSegment {
    int64_t startFrame = 0;
    bool running = true;
    double startBeat = 0.0;
    double tempo = 120.0;
};

// The transport of the segments at a frame, in beats.
double beatAt(const std::vector<TransportSegment>& segments, int64_t frame, double sampleRate);
const TransportSegment& segmentAt(const std::vector<TransportSegment>& segments, int64_t frame);

// The instrument driven directly, without a plug-in format: the state
// loaded after start-up, then 64-frame blocks, each told the transport at its
// first frame.
StereoSignal renderWithTransport(const std::string& stateText, double sampleRate, int64_t frames,
                                 const std::vector<TransportSegment>& segments);
