/*
 * Checks two envelopes and a smoother against closed formulas whose time constants are counted in
 * samples. The tests set a rate and a time, compare the resulting coefficient, then step one
 * sample at a time until the level should have covered a known fraction. The HeldNote cases all
 * begin from the same envelope, configured and already started.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "AmpEnvelope.h"
#include "DecayEnvelope.h"
#include "Smoother.h"

namespace {

// The tolerance scales with the expected value, so an expected value of 0 demands an exact match.
void expectRelative(double actual, double expected, double tol = 1e-12) {
    EXPECT_NEAR(actual, expected, std::fabs(expected) * tol);
}

TEST(DecayEnvelope, TwoHundredMillisecondsAt44100) {
    DecayEnvelope env;
    env.setRate(44100.0);
    env.setTime(200.0);
    expectRelative(env.coefficient(), std::exp(-1.0 / 8820.0));
    // Restart stores 1/c, so the multiplication by c in the first step lands on 1. The 8820 steps
    // that follow (0.2 s at 44100 Hz) then leave c^8820 = 1/e.
    expectRelative(env.restartValue(), 1.0 / std::exp(-1.0 / 8820.0));
    env.restart();
    EXPECT_EQ(env.step(), 1.0) << "the first step after restart is exactly 1";
    for (int i = 0; i < 8820; ++i)
        env.step();
    expectRelative(env.value(), std::exp(-1.0), 1e-9);
}

TEST(DecayEnvelope, RateOfZeroIsIgnored) {
    DecayEnvelope env;
    env.setRate(48000.0);
    const double c = env.coefficient();
    env.setRate(0.0);
    env.setRate(-1.0);
    EXPECT_EQ(env.rate(), 48000.0);
    EXPECT_EQ(env.coefficient(), c);
}

TEST(AmpEnvelope, CoefficientsAt44100) {
    AmpEnvelope env;
    env.setRate(44100.0);
    env.setDecayTime(1230.0);
    expectRelative(env.timeStep(), 0.022675736961451247);
    expectRelative(env.decayCoef(), 1.8435388571380606e-05);
    for (double ms : {1.0, 50.0}) {
        env.setReleaseTime(ms);
        // The release time in samples is 44.1 * ms, so 1 ms gives 1 - exp(-1/44.1), about 0.0224.
        // Using expm1 keeps precision when the exponent is small.
        expectRelative(env.releaseCoef(), -std::expm1(-1.0 / (44.1 * ms)));
    }
    env.setAttackTime(0.0);
    EXPECT_EQ(env.attackCoef(), 1.0);
    // A negative time is stored as 0, and a time of 0 gives coefficient 1, which reaches the
    // target in one step.
    env.setReleaseTime(-3.0);
    EXPECT_EQ(env.releaseTime(), 0.0);
    EXPECT_EQ(env.releaseCoef(), 1.0);
}

class HeldNote : public ::testing::Test {
protected:
    void SetUp() override {
        env.setRate(44100.0);
        env.setAttackTime(0.0);
        env.setDecayTime(1230.0);
        env.setReleaseTime(1.0);
        env.setSustain(0.001);
        env.start();
    }
    AmpEnvelope env;
};

TEST_F(HeldNote, AttackCompletesInOneSampleThenDecays) {
    EXPECT_EQ(env.step(), 1.0);
    const double second = env.step();
    expectRelative(second, 1.0 + (0.001 - 1.0) * env.decayCoef());
}

TEST_F(HeldNote, LevelAfter1230MillisecondsAndBeyond) {
    const int samples = static_cast<int>(std::lround(1.23 * 44100.0));
    double level = 0.0;
    for (int i = 0; i < samples; ++i)
        level = env.step();
    // One sample goes to the attack, the rest decay toward 0.001: 0.001 + 0.999/e is about 0.3685.
    EXPECT_NEAR(level, 0.37, 0.005);
    EXPECT_TRUE(env.gateOn());
    // Past the decay segment the held level keeps falling toward sustain at the same rate.
    env.step();
    const double elapsed = env.elapsed();
    for (int i = 0; i < 44100; ++i)
        level = env.step();
    EXPECT_LT(level, 0.37 * 0.5);
    EXPECT_GT(level, 0.001);
    EXPECT_EQ(env.elapsed(), elapsed) << "elapsed stops advancing while the gate is held";
}

TEST_F(HeldNote, ReleaseSkipsTheRestOfTheDecay) {
    for (int i = 0; i < 100; ++i)
        env.step();
    const double before = env.level();
    env.release();
    EXPECT_FALSE(env.gateOn());
    // Release moves elapsed past the 1230 ms decay segment, so the next step already heads for 0
    // from the current level.
    EXPECT_GT(env.elapsed(), 1230.0);
    const double after = env.step();
    expectRelative(after, before + (0.0 - before) * env.releaseCoef());
    // This is 100 ms, or 100 release time constants.
    for (int i = 0; i < 4410; ++i)
        env.step();
    EXPECT_LT(env.level(), 1e-40 + before * 1e-4);
}

TEST(Smoother, GlideAndAccentCoefficients) {
    Smoother glide(60.0);
    glide.setRate(44100.0);
    expectRelative(glide.coefficient(), std::exp(-1.0 / 2646.0));
    Smoother accent(15.0);
    accent.setRate(44100.0);
    expectRelative(accent.coefficient(), std::exp(-1.0 / 661.5));

    // After 60 ms the value has covered 1 - 1/e of the interval (in Hz).
    glide.setValue(100.0);
    double v = 0.0;
    for (int i = 0; i < 2646; ++i)
        v = glide.step(200.0);
    expectRelative(v, 200.0 - 100.0 * std::exp(-1.0), 1e-9);
}

TEST(Smoother, ZeroTimeFollowsAtOnce) {
    Smoother s(0.0);
    s.setRate(44100.0);
    EXPECT_EQ(s.coefficient(), 0.0);
    EXPECT_EQ(s.step(3.5), 3.5);
}

} // namespace
