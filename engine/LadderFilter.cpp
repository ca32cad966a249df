/*
 * Shapes the resonance setting and, on a rate call, sets interim coefficients that
 * computeCoefficients() later overwrites; outputGain_ keeps its value meanwhile.
 */
#include "LadderFilter.h"

#include <cmath>

void LadderFilter::setResonance(double percent) {
    const double r = percent * 0.01;
    // 50 percent gives about 0.82, and 100 gives 1.
    resonance_ = (1.0 - std::exp(-3.0 * r)) / (1.0 - std::exp(-3.0));
    computeCoefficients();
}

void LadderFilter::setFilterRate(double rate) {
    if (rate > 0.0) rate_ = rate;
    radiansPerHz_ = dsp::kTwoPi / rate_;
    maxCutoff_ = ceilingFor(rate_);
    // Coefficients from the analogue prototype, used until the fitted set replaces them.
    const double w = cutoff_ * radiansPerHz_;
    const double t = std::tan((w - dsp::kPi) / 4.0);
    const double tt = t / (std::sin(w) - t * std::cos(w));
    const double rs = resonance_;
    const double g = rs * tt - (1.0 - rs) * std::exp(-w);
    coeffG_ = g + 1.0;
    // Squared magnitude of one stage at w; squared again below, it is the gain of all four.
    const double ratio = (g + 1.0) * (g + 1.0) / (1.0 + 2.0 * g * std::cos(w) + g * g);
    feedbackGain_ = 4.25 * rs / (ratio * ratio);
}
