/*
 * Turns segment times in milliseconds into the share of the remaining distance covered per sample,
 * keeping the segment ends in step with them.
 */
#include "AmpEnvelope.h"

#include <cmath>

#include "OnePoleCoefficient.h"

AmpEnvelope::AmpEnvelope() {
    setAttackTime(0.0);
    setDecayTime(1230.0);
    setReleaseTime(0.5);
}

double AmpEnvelope::segment(double ms, double& time) const {
    // A time of 0 or less completes the segment in one sample.
    if (ms > 0.0) {
        time = ms;
        // The argument is the segment's length in samples: 100 ms at 44100 Hz gives 4410.
        return 1.0 - onePoleCoefficient(rate_ * 0.001 * time);
    }
    time = 0.0;
    return 1.0;
}

void AmpEnvelope::setAttackTime(double ms) {
    attackCoef_ = segment(ms, attackTime_);
    updateEnds();
}

void AmpEnvelope::setDecayTime(double ms) {
    decayCoef_ = segment(ms, decayTime_);
    updateEnds();
}

void AmpEnvelope::setReleaseTime(double ms) {
    releaseCoef_ = segment(ms, releaseTime_);
    updateEnds();
}

void AmpEnvelope::setRate(double rate) {
    // A rate of 0 or less keeps the previous one. The factors depend on the rate, so each stored
    // time is set again.
    if (rate > 0.0) rate_ = rate;
    timeStep_ = 1000.0 / rate_;
    setAttackTime(attackTime_);
    setDecayTime(decayTime_);
    setReleaseTime(releaseTime_);
}
