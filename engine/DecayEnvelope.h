#pragma once

#include <cmath>

#include "OnePoleCoefficient.h"

// A pure exponential fall, restarted at every new note. restart() loads one step
// above 1, so the first step after it yields exactly 1.
class DecayEnvelope {
public:
    DecayEnvelope() { updateCoefficient(); }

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
    void restart() { value_ = restartValue_; }
    double step() {
        value_ = value_ * coefficient_;
        return value_;
    }

    double value() const { return value_; }
    double coefficient() const { return coefficient_; }
    double restartValue() const { return restartValue_; }
    double time() const { return time_; }
    double rate() const { return rate_; }

private:
    void updateCoefficient() {
        coefficient_ = onePoleCoefficient(time_ * 0.001 * rate_);
        restartValue_ = 1.0 / coefficient_;
    }

    double value_ = 1.0;
    double coefficient_ = 0.0;
    double restartValue_ = 1.0;
    double time_ = 200.0;
    double rate_ = 44100.0;
};
