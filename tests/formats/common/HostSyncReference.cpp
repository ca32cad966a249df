/*
 * Renders the instrument block by block under a scripted transport, to give plug-in tests a signal
 * to compare with. For each block the segment in force is looked up, turned into a tempo, a
 * running flag and a sample position, and handed over before the block is rendered.
 */
#include "HostSyncReference.h"

#include <array>
#include <cmath>

#include "Corvane.h"
#include "HostDriver.h"

const TransportSegment& segmentAt(const std::vector<TransportSegment>& segments, int64_t frame) {
    std::size_t at = 0;
    // The last match wins, so segments must be in frame order; a frame before the first start gets
    // the first segment, and the list must not be empty.
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (segments[i].startFrame <= frame) at = i;
    return segments[at];
}

double beatAt(const std::vector<TransportSegment>& segments, int64_t frame, double sampleRate) {
    const TransportSegment& s = segmentAt(segments, frame);
    if (!s.running) return s.startBeat;
    return s.startBeat + static_cast<double>(frame - s.startFrame) / sampleRate * s.tempo / 60.0;
}

StereoSignal renderWithTransport(const std::string& stateText, double sampleRate, int64_t frames,
                                 const std::vector<TransportSegment>& segments) {
    StereoSignal out;
    Corvane plugin;
    HostDriver driver(plugin);
    driver.startUp(sampleRate);
    if (!stateText.empty() && !plugin.loadState(stateText, out.error)) return out;
    std::array<double, HostDriver::kBlockFrames> left{};
    std::array<double, HostDriver::kBlockFrames> right{};
    for (int64_t start = 0; start < frames; start += HostDriver::kBlockFrames) {
        const TransportSegment& s = segmentAt(segments, start);
        HostTimeInfo time;
        time.tempo = s.tempo;
        time.transportRunning = s.running;
        // At 48000 Hz and 100 bpm a beat is 28800 frames, so beat 37.5 lies at position 1080000.
        const double framesPerBeat = sampleRate * 60.0 / s.tempo;
        // Hosts count frames in whole numbers.
        time.samplePosition = std::round(s.startBeat * framesPerBeat) +
                              (s.running ? static_cast<double>(start - s.startFrame) : 0.0);
        plugin.setTimeInfo(time);
        // Whole blocks are rendered, so the signal may run past frames.
        driver.renderBlock(left.data(), right.data(), HostDriver::kBlockFrames);
        if (driver.idleDue(HostDriver::kBlockFrames)) plugin.idleCallback();
        out.left.insert(out.left.end(), left.begin(), left.end());
        out.right.insert(out.right.end(), right.begin(), right.end());
    }
    return out;
}
