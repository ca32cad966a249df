#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Corvane.h"
#include "HostBlockStream.h"
#include "HostDriver.h"
#include "SpscRing.h"

// The instrument as every plug-in format drives it: the format adapters
// convert their host's calls into these and hold nothing of the instrument.
//
// Parameter changes from the audio thread: most of the instrument's
// parameters take effect through atomic words and the voice's mailbox and
// are applied on the audio thread just before their block. "Drive" rebuilds
// a wave table and the pattern commands post the grid to the editor, both
// jobs of the editing thread: those changes are passed to the main thread
// and take effect at its next service call (a little later than their frame).
//
// Threads: construction, activate, setParameter, serviceMainThread and the
// state calls on the main thread; process on the audio thread.
class CorvaneProcessor {
public:
    static constexpr int kLatencyFrames = HostBlockStream::kLatencyFrames;

    CorvaneProcessor();

    Corvane& plugin() { return plugin_; }
    const Corvane& plugin() const { return plugin_; }
    // Indices of the parameters a host sees, in the order formats list them.
    const std::vector<int>& hostParameters() const { return hostParameters_; }

    // Before a stream starts (no audio running): rate and a fresh stream.
    void activate(double sampleRate);
    // One host call (audio thread).
    void process(const TimedHostEvent* events, int eventCount, const HostTimeInfo* time,
                 float* left, float* right, int frameCount);
    // A parameter change made on the main thread (no audio running, or an
    // editor's edit).
    void setParameter(int index, double value);
    // Main thread: applies deferred parameter changes and, when 20 ms of
    // audio have passed, the instrument's idle call. Returns whether anything
    // was waiting.
    bool serviceMainThread();
    bool mainThreadWorkWaiting() const;

    std::string saveState() const { return plugin_.saveState(); }
    bool loadState(std::string_view text, std::string& reason) {
        return plugin_.loadState(text, reason);
    }

    // Whether a change of this parameter may be applied on the audio thread.
    static bool appliesOnAudioThread(int index);

private:
    struct DeferredChange {
        int index = -1;
        double value = 0.0;
    };

    Corvane plugin_;
    HostDriver driver_{plugin_};
    HostBlockStream stream_{driver_};
    std::vector<int> hostParameters_;
    SpscRing<DeferredChange, 1024> deferred_;
    std::atomic<bool> idleDue_{false};
};
