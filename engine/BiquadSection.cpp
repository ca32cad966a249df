/*
 * Turns the stored kind, frequency, rate and Q or bandwidth into the coefficients step() uses,
 * leaving the filter history as it is.
 */
#include "BiquadSection.h"

#include <cmath>

void BiquadSection::design() {
    const double w = dsp::kTwoPi * frequency_ / rate_;
    const double sn = std::sin(w);
    const double cs = std::cos(w);
    switch (kind_) {
    case Kind::LowPass: {
        const double alpha = sn / (2.0 * q_);
        const double n = 1.0 / (1.0 + alpha);
        // Set before b0_ and b2_, which are halves of it; together they give unity gain at 0 Hz.
        b1_ = (1.0 - cs) * n;
        b0_ = b2_ = b1_ / 2.0;
        a1_ = 2.0 * cs * n;
        a2_ = (alpha - 1.0) * n;
        break;
    }
    case Kind::Notch: {
        const double alpha = sn * std::sinh(std::log(2.0) / 2.0 * bandwidth_ * w / sn);
        const double n = 1.0 / (1.0 + alpha);
        // Equal outer terms put both zeros on the unit circle at w, cancelling that frequency.
        b0_ = b2_ = n;
        b1_ = -2.0 * cs * n;
        a1_ = 2.0 * cs * n;
        a2_ = (alpha - 1.0) * n;
        break;
    }
    case Kind::PassThrough:
    default:
        b0_ = 1.0;
        b1_ = b2_ = a1_ = a2_ = 0.0;
        break;
    }
}
