#pragma once

#include <cmath>

#include "OnePoleCoefficient.h"

// One-pole smoothing toward a target that may change every sample. A time of 0 or
// less follows the target without delay.
class Smoother {
public:
    explicit Smoother(double timeMs = 0.0) : time_(timeMs) { updateCoefficient(); }

    void setTime(double ms) {
        time_ = ms;
        updateCoefficient();
    }
    void setRate(double rate) {
        if (rate > 0.0) {
            rate_ = rate;
            updateCoefficient();
        }
    }
    void setValue(double v) { value_ = v; }
    double step(double target) {
        value_ = target + (value_ - target) * coefficient_;
        return value_;
    }

    double value() const { return value_; }
    double coefficient() const { return coefficient_; }
    double time() const { return time_; }
    double rate() const { return rate_; }

private:
    void updateCoefficient() {
        coefficient_ = time_ > 0.0 ? onePoleCoefficient(rate_ * 0.001 * time_) : 0.0;
    }

    double value_ = 0.0;
    double coefficient_ = 0.0;
    double time_ = 0.0;
    double rate_ = 44100.0;
};
