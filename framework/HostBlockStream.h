#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "FixedQueue.h"
#include "HostDriver.h"
#include "HostTimeInfo.h"
#include "TimedHostEvent.h"

// Serves a plug-in host's calls of any length from the instrument's
// 64-frame blocks, keeping the block grid of the offline renderer from the
// first frame of the stream so that a plug-in plays sample for sample what
// the renderer plays for the same events.
//
// The output runs a fixed kLatencyFrames (one block) behind the input, and
// the plug-in reports that latency to the host. A host event at frame t of
// the stream therefore always lands in a block that has not been rendered
// yet and reaches the instrument at its exact offset, whatever the host's
// call lengths are. Events and transport reports wait in fixed queues until
// their block is rendered.
//
// Positions are whole frames: a report is rounded, and one within a frame of
// the running count keeps the count.
//
// The transport report of a call holds for the frames from the call's start
// on; each block gets the report in force at its first frame, its position
// moved on by the frames between while the transport runs, and the reports
// of the calls that start inside it at their frames.
//
// Threads: reset() while no audio runs; process() on the audio thread. No
// allocation, lock or wait.
class HostBlockStream {
public:
    static constexpr int kBlockFrames = HostDriver::kBlockFrames;
    static constexpr int kLatencyFrames = kBlockFrames;
    static constexpr std::size_t kEventCapacity = 4096;
    static constexpr std::size_t kTimeCapacity = 256;

    explicit HostBlockStream(HostDriver& driver) : driver_(driver) {}

    // A new stream: frame 0 comes next, nothing is waiting.
    void reset();

    // One host call of frameCount frames. events are in time order with
    // frames inside the call (others are clamped into it); time is the
    // transport at the call's first frame, or null when the host sends none.
    // applyParameter(index, value) takes a parameter change just before the
    // block holding its frame, as the offline renderer does.
    template <class ApplyParameter>
    void process(const TimedHostEvent* events, int eventCount, const HostTimeInfo* time,
                 float* left, float* right, int frameCount, ApplyParameter&& applyParameter) {
        queueCall(events, eventCount, time, frameCount);
        for (int j = 0; j < frameCount; ++j) {
            const int64_t frame = hostFrame_ + j - kLatencyFrames;
            if (frame < 0) {
                left[j] = right[j] = 0.0f;
                continue;
            }
            if (frame >= renderedEnd_) renderNextBlock(applyParameter);
            const auto at = static_cast<std::size_t>(frame - (renderedEnd_ - kBlockFrames));
            left[j] = static_cast<float>(blockLeft_[at]);
            right[j] = static_cast<float>(blockRight_[at]);
        }
        hostFrame_ += frameCount;
    }

    // Whether 20 ms of audio have been rendered since the last time it said so.
    bool takeIdleDue() {
        const bool due = idleDue_;
        idleDue_ = false;
        return due;
    }
    // Events refused because the queue was full (a host flooding one call);
    // read from any thread.
    uint64_t droppedEvents() const { return dropped_.load(std::memory_order_relaxed); }
    // A host's reset (audio thread): MIDI waiting for its block is dropped;
    // parameter changes still take effect.
    void dropQueuedNotes();

private:
    using QueuedEvent = StreamEvent;
    struct QueuedTime {
        int64_t frame = 0;
        HostTimeInfo info;
    };

    void queueCall(const TimedHostEvent* events, int eventCount, const HostTimeInfo* time,
                   int frameCount);
    // Hands the plug-in the transport of the block [start, end): the report
    // in force at its first frame, moved on to it, and the reports of calls
    // that start inside the block.
    void passTimeForBlock(int64_t start, int64_t end);
    double steadyPosition(const QueuedTime& report) const;

    // Frames a reported position may stray from the running count and still
    // count as no jump (rounding of beat or second positions).
    static constexpr double kPositionTolerance = 1.0;

    template <class ApplyParameter> void renderNextBlock(ApplyParameter& applyParameter) {
        const int64_t start = renderedEnd_;
        const int64_t end = start + kBlockFrames;
        IPlugAPP& plugin = driver_.plugin();
        while (!events_.empty() && events_.front().frame < end) {
            handOver(plugin, events_.front(), start, applyParameter);
            events_.pop();
        }
        passTimeForBlock(start, end);
        driver_.renderBlock(blockLeft_.data(), blockRight_.data(), kBlockFrames);
        renderedEnd_ = end;
        if (driver_.idleDue(kBlockFrames)) idleDue_ = true;
    }

    HostDriver& driver_;
    std::array<double, kBlockFrames> blockLeft_{};
    std::array<double, kBlockFrames> blockRight_{};
    int64_t hostFrame_ = 0;   // stream frame of the next call's first frame
    int64_t renderedEnd_ = 0; // stream frame after the last rendered block
    FixedQueue<QueuedEvent, kEventCapacity> events_;
    FixedQueue<QueuedTime, kTimeCapacity> times_;
    QueuedTime currentTime_;
    QueuedTime lastReport_;
    bool idleDue_ = false;
    std::atomic<uint64_t> dropped_{0};
};
