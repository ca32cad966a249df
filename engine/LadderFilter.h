#pragma once

#include "DspConstants.h"
#include "OnePoleSection.h"

// Four coupled one-pole low-pass stages with the last stage fed back, scaled by a
// resonance-dependent gain and high-passed, to the input. Its coefficients are fitted
// functions of the cutoff (a rational function and a sixth-degree polynomial), so a
// cutoff change costs no transcendental call. Runs at four times the host rate.
class LadderFilter {
public:
    static constexpr double kMinCutoff = 200.0;
    static constexpr double kMaxCutoff = 20000.0;

    LadderFilter() { filterReset(); }

    // percent 0..100, shaped as (1 - e^(-3r)) / (1 - e^(-3)); applies at once.
    void setResonance(double percent);
    // Recomputes the coefficient set at the current cutoff and resonance.
    void filterReset() { computeCoefficients(); }
    // Stores a rate above 0; in every case recomputes radiansPerHz and the interim
    // coefficients, which hold until the next filterReset() or cutoff change.
    void setFilterRate(double rate);

    // Once per host sample with the modulated cutoff. A cutoff equal to the one in
    // force changes nothing; the comparison comes before the clamp to 200..20000 Hz,
    // so a request outside that range recomputes the same coefficients every time.
    // A request that is not a number is treated like one below the range. At
    // host rates below about 14 kHz the ceiling is lower (see maxCutoff()).
    void updateCutoff(double fc) {
        if (fc == cutoff_) return;
        if (!(fc >= kMinCutoff)) fc = kMinCutoff; // a request that is not a number too
        if (fc > maxCutoff_) fc = maxCutoff_;
        cutoff_ = fc;
        computeCoefficients();
    }

    // One filter sample; the feedback passes through feedbackHighPass.
    double process(double x, OnePoleSection& feedbackHighPass) {
        const double f = feedbackHighPass.step(feedbackGain_ * s4_);
        const double g = coeffG_;
        const double n1 = s1_ + 2.0 * g * (x - f - s1_ + s2_);
        const double n2 = s2_ + g * (n1 - 2.0 * s2_ + s3_);
        const double n3 = s3_ + g * (n2 - 2.0 * s3_ + s4_);
        const double n4 = s4_ + g * (n3 - 2.0 * s4_);
        s1_ = n1;
        s2_ = n2;
        s3_ = n3;
        s4_ = n4;
        return 2.0 * outputGain_ * n4;
    }
    void clear() { s1_ = s2_ = s3_ = s4_ = 0.0; }

    double cutoff() const { return cutoff_; }
    // Highest cutoff the fitted coefficients stay stable at for this rate:
    // 20000 Hz, or less where 20000 Hz would lie beyond kMaxStableY.
    double maxCutoff() const { return maxCutoff_; }
    double resonance() const { return resonance_; }
    double rate() const { return rate_; }
    double radiansPerHz() const { return radiansPerHz_; }
    double coeffG() const { return coeffG_; }
    double feedbackGain() const { return feedbackGain_; }
    double outputGain() const { return outputGain_; }
    double stage(int i) const { return i == 0 ? s1_ : i == 1 ? s2_ : i == 2 ? s3_ : s4_; }

private:
    void computeCoefficients() {
        const double y = cutoff_ * radiansPerHz_ * 0.7071067811865476 / dsp::kTwoPi;
        coeffG_ = (6.1922189 * y + 0.00045522346) / (4.4156345 * y * y + 12.358354 * y + 1.0);
        const double p =
            (((((y + 7198.6997) * y - 5837.7917) * y - 476.47308) * y + 614.95611) * y +
             213.87126) *
                y +
            16.998792;
        feedbackGain_ = resonance_ * p;
        outputGain_ = ((p * 0.058823529411764705 - 1.0) * resonance_ + 1.0) * (resonance_ + 1.0);
    }

    // The fitted set describes a stable filter only for normalised cutoffs y
    // (see computeCoefficients) up to about 0.3: beyond it full resonance makes
    // the loop blow up to infinity within a block. 20000 Hz stays below 0.25
    // down to a host rate of about 14 kHz (four times oversampled); device rates
    // below that (4000, 8000, 11025 Hz) get a ceiling of y = 0.25.
    static constexpr double kMaxStableY = 0.25;
    static double ceilingFor(double rate) {
        const double stable = kMaxStableY * rate / 0.7071067811865476;
        return stable < kMaxCutoff ? stable : kMaxCutoff;
    }

    double s1_ = 0.0, s2_ = 0.0, s3_ = 0.0, s4_ = 0.0;
    double coeffG_ = 0.0;
    double feedbackGain_ = 0.0;
    double outputGain_ = 1.0;
    double cutoff_ = 1000.0;
    double resonance_ = 0.0;
    double rate_ = 44100.0;
    double radiansPerHz_ = dsp::kTwoPi / 44100.0;
    double maxCutoff_ = ceilingFor(44100.0);
};
