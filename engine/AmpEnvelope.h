#pragma once

// The amplitude contour: an attack toward 1, a decay toward the sustain level that
// keeps going while the gate is held, and a release toward 0. Segments are timed by
// the elapsed milliseconds since start(); release() jumps past the decay segment.
class AmpEnvelope {
public:
    AmpEnvelope();

    void setAttackTime(double ms);
    void setDecayTime(double ms);
    void setReleaseTime(double ms);
    void setSustain(double level) { sustain_ = level; }
    void setRate(double rate);

    void start() {
        elapsed_ = 0.0;
        gateOn_ = true;
    }
    void release() {
        gateOn_ = false;
        elapsed_ = attackTime_ + decayTime_ + timeStep_;
    }

    double step() {
        if (elapsed_ <= attackEnd_) {
            level_ += (1.0 - level_) * attackCoef_;
            elapsed_ += timeStep_;
        } else if (elapsed_ <= decayEnd_) {
            level_ += (sustain_ - level_) * decayCoef_;
            elapsed_ += timeStep_;
        } else if (gateOn_) {
            level_ += (sustain_ - level_) * decayCoef_;
        } else {
            level_ += (0.0 - level_) * releaseCoef_;
            elapsed_ += timeStep_;
        }
        return level_;
    }

    bool gateOn() const { return gateOn_; }
    double level() const { return level_; }
    double elapsed() const { return elapsed_; }
    double timeStep() const { return timeStep_; }
    double sustain() const { return sustain_; }
    double attackCoef() const { return attackCoef_; }
    double decayCoef() const { return decayCoef_; }
    double releaseCoef() const { return releaseCoef_; }
    double decayTime() const { return decayTime_; }
    double releaseTime() const { return releaseTime_; }

private:
    // Stores a segment time and returns its approach factor per sample.
    double segment(double ms, double& time) const;
    void updateEnds() {
        attackEnd_ = attackTime_;
        decayEnd_ = attackTime_ + decayTime_;
    }

    double sustain_ = 0.0;
    double attackTime_ = 0.0, decayTime_ = 0.0, releaseTime_ = 0.0;
    double attackEnd_ = 0.0, decayEnd_ = 0.0;
    double elapsed_ = 0.0;
    double rate_ = 44100.0;
    double timeStep_ = 1000.0 / 44100.0;
    double attackCoef_ = 1.0, decayCoef_ = 1.0, releaseCoef_ = 1.0;
    double level_ = 0.0;
    bool gateOn_ = false;
};
