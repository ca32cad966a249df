#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Corvane.h"
#include "HostBlockStream.h"
#include "HostDriver.h"
#include "LatestValues.h"
#include "ParameterIds.h"
#include "SpscRing.h"

// The instrument as every plug-in format drives it: the format adapters
// convert their host's calls into these and hold nothing of the instrument.
//
// Parameter changes from the audio thread go where the role table
// (ParameterTable.h) says: most of the instrument's parameters take effect
// through atomic words and the voice's mailbox and are applied on the audio
// thread just before their block. "Drive" rebuilds a wave table and the
// pattern commands post the grid to the editor, both jobs of the editing
// thread: those changes are passed to the main thread and take effect at its
// next service call (a little later than their frame).
// Drive keeps only its newest value (a ramp the main thread falls behind on
// ends on its last value, rebuilt once); the commands, which must each run,
// wait in a small ring.
//
// Nothing a host sends is lost silently: events that find no room (a host
// flooding one call, or one block of MIDI beyond the instrument's queue) are
// counted, and the main thread's service call reports the loss.
//
// Threads: construction, activate, setParameter, serviceMainThread and the
// state calls on the main thread; process and resetFromHost on the audio
// thread; lostEvents from any thread.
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
    // A host's reset while the stream goes on (audio thread): notes still
    // waiting are dropped and every note ends.
    void resetFromHost();

    // What the instrument changed by itself, for the format to pass on to
    // its host: the sync switches, one radio group, that it turned off
    // (HostTell::Value), and the parameters it changed as gestures of its own
    // (a learnt controller's run of moves: Begin, Value..., End; see
    // InstrumentGestures.h). Calls tell(index, kind, value) for each thing
    // the host was not told yet. On one thread at a time: the audio thread
    // after process, or the thread of a host's flush call.
    enum class HostTell { Begin, Value, End };
    template <class Tell> void tellHostOfOwnChanges(Tell&& tell) {
        for (std::size_t k = 0; k < told_.size(); ++k) {
            const int index = kFirstSwitch + static_cast<int>(k);
            const double v = plugin_.param(index)->value();
            if (v == told_[k]) continue;
            told_[k] = v;
            tell(index, HostTell::Value, v);
        }
        const InstrumentGestures& gestures = plugin_.instrumentGestures();
        for (std::size_t i = 0; i < toldGestures_.size(); ++i) {
            const int index = static_cast<int>(i);
            const uint32_t now = gestures.state(index);
            const uint32_t told = toldGestures_[i];
            if (now == told) continue;
            toldGestures_[i] = now;
            const bool wasOpen = (told & InstrumentGestures::kOpen) != 0;
            const bool isOpen = (now & InstrumentGestures::kOpen) != 0;
            const bool changed = (now >> 1) != (told >> 1);
            if (!wasOpen) tell(index, HostTell::Begin, 0.0);
            if (changed) tell(index, HostTell::Value, plugin_.param(index)->value());
            if (!isOpen) tell(index, HostTell::End, 0.0);
        }
    }

    // Events a format's adapter could not take (any thread).
    void countLostEvents(uint64_t n) { lostInAdapter_.fetch_add(n, std::memory_order_relaxed); }
    // Host events and MIDI messages lost so far (see above).
    uint64_t lostEvents() const;
    // Where serviceMainThread reports a loss (main thread); by default the
    // standard error stream.
    void setLossReporter(std::function<void(const std::string&)> report) {
        reportLoss_ = std::move(report);
    }

    std::string saveState() const { return plugin_.saveState(); }
    bool loadState(std::string_view text, std::string& reason) {
        return plugin_.loadState(text, reason);
    }

private:
    struct DeferredChange {
        int index = -1;
        double value = 0.0;
    };

    static constexpr int kFirstSwitch = param::kStop; // the five sync switches, in a row
    Corvane plugin_;
    std::array<double, 5> told_{}; // the switches' values as the host knows them (audio thread)
    // The instrument's gestures as the host knows them (InstrumentGestures::state).
    std::array<uint32_t, param::kCount> toldGestures_{};
    HostDriver driver_{plugin_};
    HostBlockStream stream_{driver_};
    std::vector<int> hostParameters_;
    SpscRing<DeferredChange, 64> deferred_;
    LatestValues<1> pendingDrive_; // Drive's newest value from the audio thread
    std::atomic<uint64_t> lostCommands_{0};
    std::atomic<uint64_t> lostInAdapter_{0};
    std::atomic<bool> idleDue_{false};
    uint64_t reportedLoss_ = 0; // main thread
    std::function<void(const std::string&)> reportLoss_;
};
