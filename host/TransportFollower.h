#pragma once

#include "HostTimeInfo.h"
#include "TransportSource.h"

// Turns the readings of a transport (one per audio cycle) into the host time
// the instrument follows in "Host Sync".
//
// With bar/beat/tick from a timebase master the musical position comes from
// them; the tempo is the master's and the signature its bar. A master's tick
// is a whole number (1920 to a beat is common: 12.5 frames at 120 bpm and
// 48 kHz), and it is the tick the frame lies in, so the true position lies
// somewhere in the tick after the reported one. Each cycle narrows that down:
// the interval a cycle allows, moved on by the frames to the next cycle at the
// tempo, must also contain the next one's, so the intersection of the
// intervals pins the position to well within a frame after a few cycles.
// A locate (the frame did not run on as played), a new tempo or signature,
// and a reading the interval cannot hold start afresh from the reading's
// tick, but for one case: a master that missed a
// cycle (it was not finished in time, an xrun) leaves its previous cycle's
// bar/beat/tick beside the new frame. A single reading off the running
// interval while the frames ran on as played is taken for that and passed
// over; a second one in a row starts afresh.
//
// Without bar/beat/tick the position is the transport's frame at the "Tempo"
// the caller passes (a bar of four beats), as for a plug-in host that sends
// only frames.
//
// Threads: audio thread only; no allocation.
class TransportFollower {
public:
    // framesSinceLast: the frames played since the last reading (the last
    // device callback's length), which tells a running transport from one
    // that was located.
    HostTimeInfo follow(const TransportReading& reading, double sampleRate, double fallbackTempo,
                        int64_t framesSinceLast);
    // A new stream: nothing learnt so far holds.
    void reset() { known_ = false; }

private:
    // Quarter notes the arithmetic of frames and beats may be off by.
    static constexpr double kRounding = 1e-9;

    // Quarter notes from the song's start, and the bar's start, the master's
    // reading stands for (its tick's start).
    static double quarterPosition(const TransportReading& r, double& barStart);
    static double quarterTempo(const TransportReading& r) {
        return r.beatsPerMinute * 4.0 / r.beatType;
    }
    bool sameSegment(const TransportReading& r) const;

    bool known_ = false;
    TransportReading last_;
    bool passedOver_ = false; // the last reading was off the interval and passed over
    double low_ = 0.0;        // quarter notes: where the transport can be at last_.frame
    double high_ = 0.0;
};
