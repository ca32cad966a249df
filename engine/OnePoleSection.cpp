/*
 * Derives the coefficients for step() from kind, cutoff and rate, keeping the history.
 */
#include "OnePoleSection.h"

#include <cmath>

void OnePoleSection::design() {
    switch (kind_) {
    case Kind::HighPass: {
        const double p = std::exp(-dsp::kTwoPi * cutoff_ * inverseRate_);
        b0_ = (1.0 + p) / 2.0;
        // The exact negative of b0_, so a constant input cancels.
        b1_ = -(1.0 + p) / 2.0;
        a1_ = p;
        break;
    }
    case Kind::AllPass: {
        const double t = std::tan(dsp::kPi * cutoff_ * inverseRate_);
        // At a quarter of the rate t is about 1 and b0_ about 0, leaving a one-sample delay.
        b0_ = (t - 1.0) / (t + 1.0);
        b1_ = 1.0;
        a1_ = -b0_;
        break;
    }
    case Kind::PassThrough:
    default:
        b0_ = 1.0;
        b1_ = 0.0;
        a1_ = 0.0;
        break;
    }
}
