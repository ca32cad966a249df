#pragma once

#include <array>
#include <cstddef>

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
        std::array<double, 1> block{x};
        process(block, feedbackHighPass);
        return block[0];
    }

    // N filter samples in place, all with the coefficients in force (the voice changes
    // the cutoff once per host sample, between blocks of four). The four stages and the
    // high-pass run on local copies: written through the array's reference, the members
    // would have to be stored and reloaded on every sample.
    //
    // The stage equations are regrouped so that what does not depend on the stage before
    // is summed first. The serial path from one sample's last stage to the next sample's
    // is then a multiply and an add per stage (eight operations per sample, about thirty
    // without the regrouping), which is what limits the speed of the whole voice. The
    // result differs from the plain formulas by rounding only. With c = 1 - 2g:
    //   s1' = s1 + 2g (x - f - s1 + s2)  =  [c s1 + 2g (x + s2 - r)] - 2g b0 k s4
    //         where the high-pass output f = b0 k s4 + r, r = b1 x1 + a1 y1 (+ guard)
    //   s2' = s2 + g (s1' - 2 s2 + s3)    =  [c s2 + g s3] + g s1'
    //   s3' = s3 + g (s2' - 2 s3 + s4)    =  [c s3 + g s4] + g s2'
    //   s4' = s4 + g (s3' - 2 s4)         =  c s4 + g s3'
    template <size_t N> void process(std::array<double, N>& io, OnePoleSection& feedbackHighPass) {
        const double g = coeffG_;
        const double g2 = 2.0 * g;
        const double c = 1.0 - g2; // what each stage keeps of itself
        const double k = feedbackGain_;
        const double b0 = feedbackHighPass.b0(), b1 = feedbackHighPass.b1();
        const double a1 = feedbackHighPass.a1();
        const double directFeedback = g2 * b0 * k; // s4's weight in s1' through f
        const double outputScale = 2.0 * outputGain_;
        double s1 = s1_, s2 = s2_, s3 = s3_, s4 = s4_;
        double x1 = feedbackHighPass.lastInput(), y1 = feedbackHighPass.lastOutput();
        // Unrolled so that the parts of later samples that do not wait for the chain can be
        // scheduled early.
        _Pragma("GCC unroll 4") for (double& v : io) {
            const double u = k * s4; // the high-pass input
            const double r = (b1 * x1 + dsp::kDenormalGuard) + a1 * y1;
            const double n1 = (c * s1 + g2 * (v + s2 - r)) - directFeedback * s4;
            const double n2 = (c * s2 + g * s3) + g * n1;
            const double n3 = (c * s3 + g * s4) + g * n2;
            const double n4 = c * s4 + g * n3;
            x1 = u;
            y1 = b0 * u + r;
            s1 = n1;
            s2 = n2;
            s3 = n3;
            s4 = n4;
            v = outputScale * n4;
        }
        s1_ = s1;
        s2_ = s2;
        s3_ = s3;
        s4_ = s4;
        feedbackHighPass.setHistory(x1, y1);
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
    // Fitted constants. The one-pole gain g of each stage and the feedback
    // gain p at full resonance come from least-squares fits of the filter's
    // measured response over the normalised cutoff y (cutoff / rate x 1/sqrt 2):
    // g as a rational function (kGain*), p as a sixth-order polynomial (kLoop*).
    static constexpr double kGainNum1 = 6.1922189;
    static constexpr double kGainNum0 = 0.00045522346;
    static constexpr double kGainDen2 = 4.4156345;
    static constexpr double kGainDen1 = 12.358354;
    static constexpr double kLoop5 = 7198.6997;
    static constexpr double kLoop4 = -5837.7917;
    static constexpr double kLoop3 = -476.47308;
    static constexpr double kLoop2 = 614.95611;
    static constexpr double kLoop1 = 213.87126;
    static constexpr double kLoop0 = 16.998792;
    // The output gain undoes the loss at resonance: p / 17 (the fit's p at y = 0).
    static constexpr double kInverseLoopAtZero = 0.058823529411764705;
    static constexpr double kInverseSqrt2 = 0.7071067811865476;

    void computeCoefficients() {
        const double y = cutoff_ * radiansPerHz_ * kInverseSqrt2 / dsp::kTwoPi;
        coeffG_ = (kGainNum1 * y + kGainNum0) / (kGainDen2 * y * y + kGainDen1 * y + 1.0);
        const double p =
            (((((y + kLoop5) * y + kLoop4) * y + kLoop3) * y + kLoop2) * y + kLoop1) * y + kLoop0;
        feedbackGain_ = resonance_ * p;
        outputGain_ = ((p * kInverseLoopAtZero - 1.0) * resonance_ + 1.0) * (resonance_ + 1.0);
    }

    // The fitted set describes a stable filter only for normalised cutoffs y
    // (see computeCoefficients) up to about 0.3: beyond it full resonance makes
    // the loop blow up to infinity within a block. 20000 Hz stays below 0.25
    // down to a host rate of about 14 kHz (four times oversampled); device rates
    // below that (4000, 8000, 11025 Hz) get a ceiling of y = 0.25.
    static constexpr double kMaxStableY = 0.25;
    static double ceilingFor(double rate) {
        const double stable = kMaxStableY * rate / kInverseSqrt2;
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
