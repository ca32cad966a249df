#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

// The clock MIDI input stamps its messages with on arrival, and the audio
// thread reads at each device callback to place them on the stream's frames.
// steady_clock reads without a system call (vDSO).
inline int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Arrival times for a MIDI driver that also gives the time between messages.
// A driver's thread may hand over several messages at once (it woke late),
// so the time each is read is not when it came; the driver's spacing (the
// ALSA sequencer's timestamps) is. RtMidi under JACK gives a cycle's messages
// the same time, so there they stay on their cycle. A message is stamped its predecessor's stamp
// plus the driver's spacing, but never later than now (the driver's timer may run fast) and never
// more than kSpread earlier (nor may it run slow for long): longer than any audio period, so a
// bunch keeps its spacing.
//
// Threads: the MIDI driver's thread only.
class ArrivalStamp {
public:
    static constexpr int64_t kSpread = 50'000'000; // nanoseconds

    // now: steadyNanoseconds() as the message is read; sinceLast: the
    // driver's seconds since the message before (0 or less: not known).
    int64_t stamp(int64_t now, double sinceLast) {
        int64_t t = now;
        if (known_ && sinceLast > 0.0 && sinceLast < 1.0)
            t = std::clamp(last_ + static_cast<int64_t>(sinceLast * 1e9), now - kSpread, now);
        known_ = true;
        last_ = t;
        return t;
    }

private:
    bool known_ = false;
    int64_t last_ = 0;
};
