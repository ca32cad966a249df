#include "HostBlockStream.h"

#include <algorithm>
#include <cmath>

void HostBlockStream::reset() {
    hostFrame_ = 0;
    renderedEnd_ = 0;
    events_.clear();
    times_.clear();
    currentTime_ = QueuedTime{};
    lastReport_ = QueuedTime{};
    idleDue_ = false;
}

void HostBlockStream::dropQueuedNotes() {
    // The queue keeps its order: parameter changes move up, MIDI goes.
    const std::size_t count = events_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const QueuedEvent q = events_.front();
        events_.pop();
        if (q.event.kind == TimedHostEvent::Kind::Parameter) events_.push(q);
    }
}

void HostBlockStream::queueCall(const TimedHostEvent* events, int eventCount,
                                const HostTimeInfo* time, int frameCount) {
    int32_t last = 0;
    for (int i = 0; i < eventCount; ++i) {
        // A frame outside the call or before the previous event's is moved to
        // the nearest frame that keeps the order.
        const int32_t frame = std::clamp(events[i].frame, last, std::max(0, frameCount - 1));
        last = frame;
        if (!events_.push(QueuedEvent{hostFrame_ + frame, events[i]}))
            dropped_.fetch_add(1, std::memory_order_relaxed);
    }
    if (frameCount <= 0) return; // a call without frames reports no transport
    // Waiting reports belong to calls that start after the last rendered
    // block, at most two blocks of calls of one frame or more: the queue holds
    // them all. Should it fill anyway, the report takes effect at once.
    QueuedTime report{hostFrame_, time != nullptr ? *time : HostTimeInfo{}};
    report.info.samplePosition = steadyPosition(report);
    lastReport_ = report;
    if (!times_.push(report)) currentTime_ = report;
}

double HostBlockStream::steadyPosition(const QueuedTime& report) const {
    const double position = report.info.samplePosition;
    if (!(position >= 0.0)) return -1.0; // no position (or not a number)
    const double whole = std::floor(position + 0.5);
    // A host that derives the position from beats or seconds may land a
    // fraction off from call to call; the instrument would take that for a
    // jump and realign. Within a frame of where the running transport should
    // be, the steady count stands.
    const HostTimeInfo& last = lastReport_.info;
    if (report.info.transportRunning && last.transportRunning && last.samplePosition >= 0.0) {
        const double expected =
            last.samplePosition + static_cast<double>(report.frame - lastReport_.frame);
        if (std::fabs(whole - expected) <= kPositionTolerance) return expected;
    }
    return whole;
}

void HostBlockStream::passTimeForBlock(int64_t start, int64_t end) {
    while (!times_.empty() && times_.front().frame <= start) {
        currentTime_ = times_.front();
        times_.pop();
    }
    IPlugAPP& plugin = driver_.plugin();
    const double rate = plugin.sampleRate();
    plugin.setTimeInfo(
        currentTime_.info.advancedBy(static_cast<double>(start - currentTime_.frame), rate));
    while (!times_.empty() && times_.front().frame < end) {
        currentTime_ = times_.front();
        times_.pop();
        plugin.addTimeChange(static_cast<int32_t>(currentTime_.frame - start), currentTime_.info);
    }
}
