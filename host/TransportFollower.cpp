#include "TransportFollower.h"

#include <algorithm>
#include <cmath>

namespace {

bool usableBbt(const TransportReading& r) {
    return r.hasBbt && r.bar >= 1 && r.beat >= 1 && r.tick >= 0 && r.ticksPerBeat > 0.0 &&
           r.beatsPerBar >= 1.0 && r.beatsPerBar <= 64.0 && r.beatType >= 1.0 &&
           r.beatType <= 64.0 && r.beatsPerMinute > 0.0 && std::isfinite(r.ticksPerBeat) &&
           std::isfinite(r.beatsPerBar) && std::isfinite(r.beatType) &&
           std::isfinite(r.beatsPerMinute);
}

} // namespace

double TransportFollower::quarterPosition(const TransportReading& r, double& barStart) {
    const double quartersPerBeat = 4.0 / r.beatType;
    barStart = static_cast<double>(r.bar - 1) * r.beatsPerBar * quartersPerBeat;
    const double beats =
        static_cast<double>(r.beat - 1) + static_cast<double>(r.tick) / r.ticksPerBeat;
    return barStart + beats * quartersPerBeat;
}

bool TransportFollower::sameSegment(const TransportReading& r) const {
    // Only a rolling transport tells more from cycle to cycle: a standing
    // one repeats its reading, and one that starts stands on its reading.
    return known_ && r.rolling && last_.rolling && r.beatsPerMinute == last_.beatsPerMinute &&
           r.beatsPerBar == last_.beatsPerBar && r.beatType == last_.beatType &&
           r.ticksPerBeat == last_.ticksPerBeat && r.frame >= last_.frame;
}

HostTimeInfo TransportFollower::follow(const TransportReading& reading, double sampleRate,
                                       double fallbackTempo, int64_t framesSinceLast) {
    HostTimeInfo info;
    info.transportRunning = reading.rolling;
    info.samplePosition = reading.frame >= 0 ? static_cast<double>(reading.frame) : -1.0;
    if (!usableBbt(reading) || !(sampleRate > 0.0)) {
        known_ = false;
        info.tempo = fallbackTempo;
        return info;
    }
    info.tempo = quarterTempo(reading);
    info.beatsPerBar = static_cast<int32_t>(std::lround(reading.beatsPerBar));
    info.beatUnit = static_cast<int32_t>(std::lround(reading.beatType));

    double barStart = 0.0;
    double reported = quarterPosition(reading, barStart);
    // A master may give the tick to a fraction, or say its bar/beat/tick
    // stand for a frame some frames before the cycle's start.
    if (reading.hasTickFraction)
        reported += reading.tickFraction * 4.0 / reading.beatType / reading.ticksPerBeat;
    reported +=
        static_cast<double>(reading.bbtOffset) * quarterTempo(reading) / (60.0 * sampleRate);
    // What the reading leaves open: the rest of its tick, or nothing for a
    // fractional tick.
    const double tick =
        reading.hasTickFraction ? 0.0 : 4.0 / reading.beatType / reading.ticksPerBeat;
    double low = reported;
    double high = reported + tick;
    bool narrowed = false;
    // Frames that did not run on as played: a locate (or cycles lost), and
    // the reading stands on its own.
    if (sameSegment(reading) && reading.frame - last_.frame == framesSinceLast) {
        // Where the last interval has moved to by this cycle.
        const double moved =
            static_cast<double>(reading.frame - last_.frame) * info.tempo / (60.0 * sampleRate);
        double fromLow = std::max(low, low_ + moved);
        double fromHigh = std::min(high, high_ + moved);
        // A master on a tick's very edge leaves an interval of no width,
        // which rounding may turn around: within kRounding it still holds.
        if (fromLow > fromHigh && fromLow - fromHigh <= kRounding) fromLow = fromHigh;
        if (fromLow <= fromHigh) {
            low = fromLow;
            high = fromHigh;
            narrowed = true;
            passedOver_ = false;
        } else if (!passedOver_) {
            // The master's glitch, not a locate: the running interval stands.
            low = low_ + moved;
            high = high_ + moved;
            narrowed = true;
            passedOver_ = true;
        } else {
            passedOver_ = false;
        }
    } else {
        passedOver_ = false;
    }
    known_ = true;
    last_ = reading;
    low_ = low;
    high_ = high;

    info.hasBeatPosition = true;
    // A first reading is taken at its tick's start: a transport that starts
    // or is located on a bar or a beat stands exactly there, and its first
    // step sounds at once. Rolling on, the middle of what the readings allow.
    info.beatPosition = narrowed ? 0.5 * (low + high) : low;
    info.hasBarStart = true;
    // The middle of the reported tick may already lie in the next bar.
    const double barLength = info.barLengthBeats();
    info.barStartBeats =
        info.beatPosition - barStart >= barLength ? barStart + barLength : barStart;
    return info;
}
