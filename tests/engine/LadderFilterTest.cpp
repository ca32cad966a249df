/*
 * Compares a four-stage resonant low-pass, its feedback high-pass and its cutoff modulation with
 * independently written formulas. Coefficients come from two sources: an interim set installed by
 * a rate change and a fitted set computed once the cutoff moves, so the order of those calls
 * decides which formula a test expects. The sample path is checked against a plain recurrence that
 * shares the filter's coefficients but keeps its own state. The modulation tests confirm the
 * frequencies that are then handed to the filter's clamp.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

#include "CutoffModulation.h"
#include "LadderFilter.h"
#include "OnePoleSection.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

void expectRelative(double actual, double expected, double tol = 1e-12) {
    EXPECT_NEAR(actual, expected, std::fabs(expected) * tol);
}

struct Coefficients {
    double g, k, out;
};

// The fitted coefficient set in power form, with full resonance.
Coefficients fitted(double cutoff, double rate, double rs) {
    // The cutoff is normalised to the filter rate and scaled by 1/sqrt(2). At 176400 Hz, 200 Hz
    // gives y of about 0.0008 and 20000 Hz about 0.080.
    const double y = 0.7071067811865476 * cutoff / rate;
    const double g = (6.1922189 * y + 0.00045522346) / (4.4156345 * y * y + 12.358354 * y + 1.0);
    const double p = std::pow(y, 6) + 7198.6997 * std::pow(y, 5) - 5837.7917 * std::pow(y, 4) -
                     476.47308 * std::pow(y, 3) + 614.95611 * y * y + 213.87126 * y + 16.998792;
    // With rs = 0 the feedback is 0 and the output gain is 1. With rs = 1 they become p and 2p/17,
    // so p = 17.17 at 200 Hz gives an output gain of 2.02.
    return {g, rs * p, ((p / 17.0 - 1.0) * rs + 1.0) * (rs + 1.0)};
}

TEST(LadderFilter, ResonanceShaping) {
    LadderFilter f;
    f.setResonance(0.0);
    EXPECT_EQ(f.resonance(), 0.0);
    f.setResonance(50.0);
    // Resonance rises along an exponential curve scaled to end at exactly 1, so the 50 % setting
    // already yields about 0.818.
    expectRelative(f.resonance(), (1.0 - std::exp(-1.5)) / (1.0 - std::exp(-3.0)));
    EXPECT_NEAR(f.resonance(), 0.818, 0.001);
    f.setResonance(100.0);
    EXPECT_EQ(f.resonance(), 1.0);
}

TEST(LadderFilter, CoefficientsAtTheCutoffLimitsWithFullResonance) {
    struct Case {
        double cutoff, g, k, out;
    };
    const Case cases[] = {{200.0, 0.005, 17.2, 2.02}, {20000.0, 0.246, 37.6, 4.43}};
    for (const Case& c : cases) {
        LadderFilter f;
        f.setFilterRate(176400.0);
        f.setResonance(100.0);
        f.updateCutoff(c.cutoff);
        // The exact comparison uses the formula above, while the rounded table figures guard
        // against the same slip being made in both places.
        const Coefficients e = fitted(c.cutoff, 176400.0, 1.0);
        expectRelative(f.coeffG(), e.g);
        expectRelative(f.feedbackGain(), e.k);
        expectRelative(f.outputGain(), e.out);
        EXPECT_NEAR(f.coeffG(), c.g, 0.0005) << c.cutoff;
        EXPECT_NEAR(f.feedbackGain(), c.k, 0.05) << c.cutoff;
        EXPECT_NEAR(f.outputGain(), c.out, 0.005) << c.cutoff;
    }
}

TEST(LadderFilter, ClampComesAfterTheEqualityTest) {
    LadderFilter f;
    f.setFilterRate(176400.0);
    f.setResonance(100.0);
    // The clamp stores 200, so the later request for 200 equals the stored cutoff and must leave
    // the coefficient as it is.
    f.updateCutoff(150.0);
    EXPECT_EQ(f.cutoff(), 200.0);
    const double g = f.coeffG();
    f.updateCutoff(200.0);
    EXPECT_EQ(f.coeffG(), g);
    f.updateCutoff(25000.0);
    EXPECT_EQ(f.cutoff(), 20000.0);
    // NaN ends at the lower limit with the same coefficient as 200 Hz, so it does not spread into
    // the filter.
    f.updateCutoff(std::nan(""));
    EXPECT_EQ(f.cutoff(), 200.0);
    EXPECT_EQ(f.coeffG(), g);
}

TEST(LadderFilter, RateChangeInstallsInterimCoefficientsUntilTheCutoffMoves) {
    LadderFilter f;
    f.setResonance(100.0);
    // Captured before the rate change, because the interim set replaces g and the feedback gain
    // but leaves the output gain alone.
    const double outputGain = f.outputGain();
    f.setFilterRate(176400.0);
    const double w = 1000.0 * kTwoPi / 176400.0;
    const double t = std::tan((w - M_PI) / 4.0);
    const double g = t / (std::sin(w) - t * std::cos(w)); // rs = 1
    expectRelative(f.radiansPerHz(), kTwoPi / 176400.0);
    expectRelative(f.coeffG(), g + 1.0);
    // This is the squared magnitude at w of one section (1 + g) / (1 + g z^-1). Squaring it again
    // gives the amplitude gain of four such sections in series, which the feedback gain divides
    // out of 4.25.
    const double ratio = (g + 1.0) * (g + 1.0) / (1.0 + 2.0 * g * std::cos(w) + g * g);
    expectRelative(f.feedbackGain(), 4.25 / (ratio * ratio));
    EXPECT_EQ(f.outputGain(), outputGain);

    f.updateCutoff(1000.0); // same cutoff: the interim set stays
    expectRelative(f.coeffG(), g + 1.0);
    // The smallest possible increase over 1000 is enough to bring in the fitted set. The looser
    // tolerance allows for comparing with the formula at exactly 1000.
    f.updateCutoff(std::nextafter(1000.0, 2000.0));
    expectRelative(f.coeffG(), fitted(1000.0, 176400.0, 1.0).g, 1e-9);

    // Without resonance the interim stage coefficient is 1 - e^-w.
    LadderFilter plain;
    plain.setFilterRate(176400.0);
    expectRelative(plain.coeffG(), 1.0 - std::exp(-w));
    EXPECT_EQ(plain.feedbackGain(), 0.0);

    // A rate of 0 is not stored, but the interim set is still recomputed.
    plain.filterReset();
    // The reset just before replaced the interim coefficient with the fitted one, about 0.024
    // against 0.035, so finding the interim value again shows that this call recomputed it.
    plain.setFilterRate(0.0);
    EXPECT_EQ(plain.rate(), 176400.0);
    expectRelative(plain.coeffG(), 1.0 - std::exp(-w));
}

TEST(LadderFilter, FirstStepDrivesEachStageFromTheNewOutputBefore) {
    LadderFilter f;
    OnePoleSection hp;
    const double g = f.coeffG();
    const double y = f.process(1.0, hp);
    // From cleared state the feedback is 0 and the first stage becomes 2g * 1. Each later stage
    // reads the value its predecessor has just received, so one sample reaches the fourth stage at
    // once as 2g^4.
    const double s1 = 2.0 * g, s2 = g * s1, s3 = g * s2, s4 = g * s3;
    expectRelative(f.stage(0), s1);
    expectRelative(f.stage(1), s2);
    expectRelative(f.stage(2), s3);
    expectRelative(f.stage(3), s4);
    expectRelative(y, 2.0 * s4);
}

// The textbook form of one filter sample, with the feedback high-pass stepped first.
struct PlainLadder {
    double s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0;
    // Coefficients are read from the filter under test, so a difference can only come from the
    // sample arithmetic. The stages update in place: each sees the new value of the stage before
    // it and the old value of the stage after it.
    double process(double x, const LadderFilter& coefficients, OnePoleSection& hp) {
        const double g = coefficients.coeffG();
        // The feedback uses s4 from the previous sample, so the high-pass has to step before the
        // stages are updated.
        const double f = hp.step(coefficients.feedbackGain() * s4);
        s1 = s1 + 2.0 * g * (x - f - s1 + s2);
        s2 = s2 + g * (s1 - 2.0 * s2 + s3);
        s3 = s3 + g * (s2 - 2.0 * s3 + s4);
        s4 = s4 + g * (s3 - 2.0 * s4);
        return 2.0 * coefficients.outputGain() * s4;
    }
};

TEST(LadderFilter, RegroupedBlocksFollowThePlainFormulasToRounding) {
    // Full resonance with the cutoff swept on every block of four, as the voice does at
    // full envelope modulation; a saw-like input keeps every stage busy.
    LadderFilter f;
    f.setFilterRate(176400.0);
    f.setResonance(100.0);
    OnePoleSection hp;
    hp.setKind(OnePoleSection::Kind::HighPass);
    hp.setRate(176400.0);
    hp.setCutoff(150.0);
    // Copied after configuration, giving both paths equal coefficients and starting state but
    // separate histories.
    OnePoleSection plainHp = hp;
    PlainLadder plain;
    double worst = 0.0, peak = 0.0;
    for (int n = 0; n < 20000; ++n) {
        // The cutoff falls from 5300 Hz to about 310 Hz over 5000 blocks and then jumps back. It
        // stays fixed within a block, so the plain form can read the coefficients after the block
        // has been processed.
        f.updateCutoff(300.0 + 5000.0 * std::exp(-(n % 5000) / 800.0));
        std::array<double, 4> block;
        for (int j = 0; j < 4; ++j)
            block[static_cast<size_t>(j)] = ((4 * n + j) % 300) / 150.0 - 1.0;
        // Processing overwrites the block with its output, so the input is kept for the plain
        // form.
        const std::array<double, 4> input = block;
        f.process(block, hp);
        for (size_t j = 0; j < 4; ++j) {
            const double expected = plain.process(input[j], f, plainHp);
            worst = std::max(worst, std::fabs(block[j] - expected));
            peak = std::max(peak, std::fabs(expected));
        }
    }
    EXPECT_GT(peak, 0.5);
    EXPECT_GT(worst, 0.0); // the grouping does round differently
    EXPECT_LT(worst, 1e-12 * peak);
    EXPECT_NEAR(hp.lastOutput(), plainHp.lastOutput(), 1e-12 * peak);
}

TEST(LadderFilter, OneSampleAtATimeEqualsABlock) {
    LadderFilter single, block;
    OnePoleSection hpSingle, hpBlock;
    for (LadderFilter* f : {&single, &block})
        f->setResonance(80.0);
    std::array<double, 4> x{0.5, -0.25, 0.125, 1.0};
    std::array<double, 4> y;
    for (size_t j = 0; j < 4; ++j)
        y[j] = single.process(x[j], hpSingle);
    block.process(x, hpBlock);
    // Exact equality is intended here: single samples and blocks must perform the same operations
    // in the same order.
    EXPECT_EQ(x, y);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(single.stage(i), block.stage(i));
    EXPECT_EQ(hpSingle.lastOutput(), hpBlock.lastOutput());
}

TEST(LadderFilter, DcGainIsTwoWithoutResonance) {
    LadderFilter f;
    f.setFilterRate(176400.0);
    f.updateCutoff(2000.0);
    OnePoleSection hp;
    hp.setKind(OnePoleSection::Kind::HighPass);
    hp.setRate(176400.0);
    hp.setCutoff(150.0);
    double y = 0.0;
    for (int i = 0; i < 200000; ++i)
        y = f.process(0.3, hp);
    // At rest the recurrences give s3 = 2 s4, s2 = 3 s4, s1 = 4 s4 and s4 = x. For x = 0.3 the
    // stages hold 1.2, 0.9, 0.6 and 0.3, and the output is 2 * 0.3. The feedback gain is 0 here.
    EXPECT_NEAR(f.stage(0), 1.2, 1e-9);
    EXPECT_NEAR(f.stage(1), 0.9, 1e-9);
    EXPECT_NEAR(f.stage(2), 0.6, 1e-9);
    EXPECT_NEAR(f.stage(3), 0.3, 1e-9);
    EXPECT_NEAR(y, 0.6, 1e-9);
}

TEST(OnePoleSection, HighPassAt150HzBlocksDc) {
    OnePoleSection hp;
    hp.setKind(OnePoleSection::Kind::HighPass);
    hp.setRate(176400.0);
    hp.setCutoff(150.0);
    expectRelative(hp.a1(), std::exp(-kTwoPi * 150.0 / 176400.0));
    expectRelative(hp.b0(), (1.0 + hp.a1()) / 2.0);
    // Opposite feed-forward coefficients cancel a constant input, leaving a transient that shrinks
    // by a1 per sample. After 20000 samples it is down by about e^-107.
    EXPECT_EQ(hp.b1(), -hp.b0());
    double y = 0.0;
    for (int i = 0; i < 20000; ++i)
        y = hp.step(1.0);
    EXPECT_LT(std::fabs(y), 1e-9);
}

TEST(OnePoleSection, AllPassKeepsLevelAndLagsNinetyDegreesAtItsCutoff) {
    OnePoleSection ap;
    ap.setKind(OnePoleSection::Kind::AllPass);
    ap.setRate(44100.0);
    ap.setCutoff(14.008);
    auto response = [&](double hz) {
        const std::complex<double> z1 = std::polar(1.0, -kTwoPi * hz / 44100.0);
        // The denominator subtracts a1, which matches a recursion that adds a1 times the previous
        // output.
        return (ap.b0() + ap.b1() * z1) / (1.0 - ap.a1() * z1);
    };
    for (double hz : {1.0, 14.008, 100.0, 5000.0, 20000.0})
        EXPECT_NEAR(std::abs(response(hz)), 1.0, 1e-12) << hz;
    EXPECT_NEAR(std::arg(response(14.008)), -M_PI / 2.0, 1e-9);
}

TEST(CutoffModulation, ConstantsAtConstruction) {
    CutoffModulation m; // 1000 Hz, 25 %
    // Position of 1000 Hz on a logarithmic scale between the two ends of the fit, about 314 Hz and
    // 2394 Hz. It comes to about 0.57 and blends the two scale lines.
    const double d = std::log(1000.0 / 313.8152786059267) / std::log(7.630004496448776);
    expectRelative(m.scale(), (3.773996325111173 * 0.25 + 0.736965594166206) * (1.0 - d) +
                                  (4.194548788411135 * 0.25 + 0.864344900642434) * d);
    expectRelative(m.offset(), 0.048292930943553 * d + 0.294391201442418);
    EXPECT_NEAR(m.scale(), 1.81, 0.005);
    EXPECT_NEAR(m.offset(), 0.322, 0.0005);
}

TEST(CutoffModulation, EnvelopeRangeAtTheEndsOfTheFit) {
    struct Case {
        double baseCutoff, envMod, e, cutoff;
    };
    const double low = 313.8152786059267, high = 313.8152786059267 * 7.630004496448776;
    const Case cases[] = {
        {low, 0.0, 1.0, 450.0},   {low, 0.0, 0.0, 270.0},      {low, 100.0, 1.0, 2850.0},
        {low, 100.0, 0.0, 125.0}, {high, 100.0, 1.0, 24000.0}, {high, 100.0, 0.0, 720.0},
    };
    for (const Case& c : cases) {
        CutoffModulation m;
        m.setBaseCutoff(c.baseCutoff);
        m.setEnvMod(c.envMod);
        // The table follows base * 2^(scale * (e - offset)). At the low end with no modulation,
        // scale is 0.737 and offset 0.294, so e = 1 gives 313.8 * 2^0.52 = 450 Hz and e = 0 gives
        // 270 Hz.
        expectRelative(m.cutoff(c.e, 0.0, 0.0), c.cutoff, 1e-11);
    }
    // The clamp holds the extremes: 125 Hz -> 200 Hz, 24000 Hz -> 20000 Hz.
    LadderFilter f;
    f.setFilterRate(176400.0);
    f.updateCutoff(125.0);
    EXPECT_EQ(f.cutoff(), 200.0);
    f.updateCutoff(24000.0);
    EXPECT_EQ(f.cutoff(), 20000.0);
    // The accent adds accent * accentLevel octaves.
    CutoffModulation m;
    expectRelative(m.cutoff(0.5, 0.8, 0.5), m.cutoff(0.5, 0.0, 0.0) * std::exp2(0.4));
}

} // namespace
