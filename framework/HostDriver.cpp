/*
 * Starts a plug-in, hands it blocks and counts rendered frames to time its idle calls.
 */
#include "HostDriver.h"

#include <cmath>

void HostDriver::startUp(double sampleRate) {
    plugin_.parameterReset();
    prepare(sampleRate);
}

void HostDriver::prepare(double sampleRate) {
    plugin_.setSampleRate(sampleRate);
    plugin_.resetCallback();
    position_ = kBlockFrames;
    idleFrames_ = static_cast<int64_t>(std::ceil(kIdleSeconds * sampleRate));
    sinceIdle_ = 0;
}

void HostDriver::renderBlock(double* left, double* right, int frames) {
    double* outputs[kChannels] = {left, right};
    plugin_.blockCallback(nullptr, outputs, frames); // an instrument: no inputs
}

bool HostDriver::idleDue(int frames) {
    sinceIdle_ += frames;
    if (sinceIdle_ < idleFrames_) return false;
    // Frames past the threshold are not carried over: with 882 idle frames, blocks of 64 give true
    // at the 14th, after 896.
    sinceIdle_ = 0;
    return true;
}
