#pragma once

#include "DspConstants.h"

// Second-order section with the cookbook low-pass (by Q) and notch (by bandwidth in
// octaves) designs. The feedback coefficients are stored negated, so step() adds them.
class BiquadSection {
public:
    enum class Kind { PassThrough, LowPass, Notch };

    void setKind(Kind kind) {
        kind_ = kind;
        design();
    }
    void setFrequency(double hz) {
        frequency_ = hz;
        design();
    }
    void setQ(double q) {
        q_ = q;
        design();
    }
    void setBandwidth(double octaves) {
        bandwidth_ = octaves;
        design();
    }
    // A rate of 0 or less keeps the old rate; the design is redone either way.
    void setRate(double rate) {
        if (rate > 0.0) rate_ = rate;
        design();
    }
    void design();

    double step(double x) {
        const double y =
            b0_ * x + b1_ * x1_ + b2_ * x2_ + a1_ * y1_ + a2_ * y2_ + dsp::kDenormalGuard;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }
    void clear() { x1_ = x2_ = y1_ = y2_ = 0.0; }

    Kind kind() const { return kind_; }
    double lastOutput() const { return y1_; }
    double b0() const { return b0_; }
    double b1() const { return b1_; }
    double b2() const { return b2_; }
    double a1() const { return a1_; }
    double a2() const { return a2_; }

private:
    Kind kind_ = Kind::PassThrough;
    double frequency_ = 1000.0;
    double q_ = 1.0;
    double bandwidth_ = 1.8999686269529914; // 2 log2(1.9318516525781364)
    double rate_ = 44100.0;
    double b0_ = 1.0, b1_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
    double x1_ = 0.0, x2_ = 0.0, y1_ = 0.0, y2_ = 0.0;
};
