#pragma once

#include <array>
#include <cstddef>

#include "CorvaneProcessor.h"
#include "HostTimeInfo.h"
#include "TimedHostEvent.h"

// Feeds one host call to the processor in pieces, so that nothing the host
// sends in it is dropped or moved:
//   - a transport report inside the call (an LV2 time:Position at a frame, a
//     CLAP transport event) ends a piece at its frame, and takes effect there;
//   - a full event buffer ends a piece at the frame of the event that no
//     longer fits (the processor's stream serves calls of any length, so the
//     pieces play exactly as the whole call would).
//
// Use: begin(), then event() and transport() in frame order, then end().
// Frames before the current piece's start are taken at its start.
//
// Threads: the audio thread (one feeder per plug-in instance).
class HostCallFeeder {
public:
    static constexpr std::size_t kEventsPerPiece = 2048;

    explicit HostCallFeeder(CorvaneProcessor& processor) : processor_(processor) {}

    // A call of frameCount frames into left/right. time is the transport at
    // the call's first frame (null: the host sent none).
    void begin(float* left, float* right, int frameCount, const HostTimeInfo* time);
    void event(const TimedHostEvent& event);
    void transport(int frame, const HostTimeInfo& time);
    // Renders the rest of the call.
    void end();
    // The transport at the end of the call, moved on from the last report (an
    // LV2 host sends a position only when it changes).
    bool hasTime() const { return hasTime_; }
    const HostTimeInfo& timeAtEnd() const { return time_; }

private:
    void pieceTo(int frame);

    CorvaneProcessor& processor_;
    std::array<TimedHostEvent, kEventsPerPiece> events_{};
    std::size_t count_ = 0;
    float* left_ = nullptr;
    float* right_ = nullptr;
    int frameCount_ = 0;
    int pieceStart_ = 0;
    HostTimeInfo time_;
    bool hasTime_ = false;
};
