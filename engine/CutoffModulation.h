#pragma once

#include <cmath>

// How the decay envelope and the accent move the filter cutoff. The envelope's depth
// and centre are fitted to the base cutoff: d runs from 0 at 313.8 Hz to 1 at
// 313.8 * 7.63 Hz (just outside the ends of the cutoff knob) and blends two linear
// fits in the modulation amount.
class CutoffModulation {
public:
    CutoffModulation() { recompute(); }

    void setBaseCutoff(double hz) {
        baseCutoff_ = hz;
        recompute();
    }
    void setEnvMod(double percent) {
        envMod_ = percent;
        recompute();
    }

    // Cutoff for decay envelope value e and accent smoother value a: one power of two.
    double cutoff(double e, double a, double accentLevel) const {
        return baseCutoff_ * std::exp2((e - offset_) * scale_ + a * accentLevel);
    }

    double baseCutoff() const { return baseCutoff_; }
    double envMod() const { return envMod_; }
    double offset() const { return offset_; }
    double scale() const { return scale_; }

private:
    // Fitted constants: the envelope's depth (scale) and resting point (offset)
    // were fitted as straight lines in the "Env mode" fraction m at the two ends
    // of the "Cut off" range, and are blended by d, the cutoff's position
    // between those ends on a log scale (kLowCutoff .. kLowCutoff x kCutoffSpan).
    static constexpr double kLowCutoff = 313.8152786059267;
    static constexpr double kCutoffSpan = 7.630004496448776;
    static constexpr double kScaleLowSlope = 3.773996325111173;
    static constexpr double kScaleLowBase = 0.736965594166206;
    static constexpr double kScaleHighSlope = 4.194548788411135;
    static constexpr double kScaleHighBase = 0.864344900642434;
    static constexpr double kOffsetSlope = 0.048292930943553;
    static constexpr double kOffsetBase = 0.294391201442418;

    void recompute() {
        const double d = std::log(baseCutoff_ / kLowCutoff) / std::log(kCutoffSpan);
        const double m = envMod_ / 100.0;
        scale_ = (kScaleLowSlope * m + kScaleLowBase) * (1.0 - d) +
                 (kScaleHighSlope * m + kScaleHighBase) * d;
        offset_ = kOffsetSlope * d + kOffsetBase;
    }

    double baseCutoff_ = 1000.0;
    double envMod_ = 25.0;
    double offset_ = 0.0;
    double scale_ = 0.0;
};
