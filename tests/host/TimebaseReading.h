#pragma once

#include <cmath>
#include <cstdint>

#include "../formats/common/HostTransportModel.h"
#include "TransportSource.h"

// What a JACK timebase master reports for a position of its timeline: bar,
// beat and the tick the position lies in (a whole tick, 1920 to the beat, as
// the common masters count), its tempo in beats of the signature's unit, and
// the transport frame.
inline TransportReading timebaseReading(const HostTransportModel::Position& p, int64_t frame,
                                        double ticksPerBeat = 1920.0) {
    TransportReading r;
    r.rolling = p.playing;
    r.frame = frame;
    r.hasBbt = true;
    const double quartersPerBeat = 4.0 / p.beatUnit;
    const double barLength = p.beatsPerBar * quartersPerBeat;
    r.bar = static_cast<int32_t>(std::llround(p.barStart / barLength)) + 1;
    const double beats = (p.beat - p.barStart) / quartersPerBeat;
    const double whole = std::floor(beats);
    r.beat = static_cast<int32_t>(whole) + 1;
    r.tick = static_cast<int32_t>(std::floor((beats - whole) * ticksPerBeat));
    r.ticksPerBeat = ticksPerBeat;
    r.beatsPerBar = p.beatsPerBar;
    r.beatType = p.beatUnit;
    r.beatsPerMinute = p.tempo / quartersPerBeat;
    return r;
}
