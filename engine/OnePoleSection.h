#pragma once

#include "DspConstants.h"

// First-order section: pass-through, high-pass or all-pass.
class OnePoleSection {
public:
    enum class Kind { PassThrough, HighPass, AllPass };

    void setKind(Kind kind) {
        kind_ = kind;
        design();
    }
    void setCutoff(double hz) {
        cutoff_ = hz;
        design();
    }
    // A rate of 0 or less keeps the old rate; the design is redone either way.
    void setRate(double rate) {
        if (rate > 0.0) rate_ = rate;
        inverseRate_ = 1.0 / rate_;
        design();
    }
    void design();

    double step(double x) {
        const double y = b0_ * x + b1_ * x1_ + a1_ * y1_ + dsp::kDenormalGuard;
        x1_ = x;
        y1_ = y;
        return y;
    }
    void clear() { x1_ = y1_ = 0.0; }
    // For a caller that runs the section's recursion inline (the resonant filter's
    // feedback path) and hands back where it left off.
    double lastInput() const { return x1_; }
    double lastOutput() const { return y1_; }
    void setHistory(double lastInput, double lastOutput) {
        x1_ = lastInput;
        y1_ = lastOutput;
    }

    Kind kind() const { return kind_; }
    double cutoff() const { return cutoff_; }
    double rate() const { return rate_; }
    double b0() const { return b0_; }
    double b1() const { return b1_; }
    double a1() const { return a1_; }

private:
    Kind kind_ = Kind::PassThrough;
    double cutoff_ = 20000.0;
    double rate_ = 44100.0;
    double inverseRate_ = 1.0 / 44100.0;
    double b0_ = 1.0, b1_ = 0.0, a1_ = 0.0;
    double x1_ = 0.0, y1_ = 0.0;
};
