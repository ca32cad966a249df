#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "SynthVoice.h"

namespace {

// Frequency of a periodic signal from the lag of its autocorrelation peak near
// `periods` periods of the expected frequency, refined by a parabola through the
// peak and its neighbours. Searching half a period either side, a pitch off by more
// than 1/(2 * periods) of itself lands on the wrong lag and fails loudly.
double measureFrequency(const std::vector<double>& x, double rate, double expected) {
    const int periods = 20;
    const double period = rate / expected;
    const int centre = static_cast<int>(std::lround(periods * period));
    const int span = static_cast<int>(period / 2.0);
    const int window = static_cast<int>(x.size()) - centre - span - 1;

    auto correlation = [&](int lag) {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (int n = 0; n < window; ++n) {
            const double a = x[static_cast<size_t>(n)];
            const double b = x[static_cast<size_t>(n + lag)];
            xy += a * b;
            xx += a * a;
            yy += b * b;
        }
        return xy / std::sqrt(xx * yy);
    };
    int best = centre - span;
    double bestValue = -2.0;
    for (int lag = centre - span; lag <= centre + span; ++lag) {
        const double r = correlation(lag);
        if (r > bestValue) {
            bestValue = r;
            best = lag;
        }
    }
    const double left = correlation(best - 1), right = correlation(best + 1);
    const double shift = 0.5 * (left - right) / (left - 2.0 * bestValue + right);
    return rate * periods / (best + shift);
}

struct PitchCase {
    double hostRate;
    double tuning;
    int key;
    double waveform;
};

class RenderedPitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(RenderedPitch, HeldNoteSoundsAtKeyPitch) {
    const PitchCase c = GetParam();
    auto voice = std::make_unique<SynthVoice>();
    voice->resetForPlayback(c.hostRate);
    voice->setTuning(c.tuning);
    voice->setWaveform(c.waveform);
    // The shortest decay: once the envelope has died the cutoff holds still, so the
    // filter's phase no longer drifts and bends the measured period.
    voice->setDecay(200.0);
    voice->handleNote(c.key, 64);
    const double expected = voice->keyPitch(c.key);

    for (int i = 0; i < static_cast<int>(2.0 * c.hostRate); ++i)
        voice->renderSample();
    std::vector<double> out(static_cast<size_t>(0.9 * c.hostRate));
    for (double& s : out)
        s = voice->renderSample();

    EXPECT_NEAR(expected, c.tuning * std::pow(2.0, (c.key - 69) / 12.0), expected * 1e-12);
    EXPECT_NEAR(measureFrequency(out, c.hostRate, expected), expected, expected * 1e-5)
        << "key " << c.key << " tuning " << c.tuning;
}

INSTANTIATE_TEST_SUITE_P(Keys, RenderedPitch,
                         ::testing::Values(PitchCase{44100.0, 440.0, 45, 0.0},
                                           PitchCase{44100.0, 450.0, 57, 0.0},
                                           PitchCase{44100.0, 440.0, 33, 0.0},
                                           PitchCase{44100.0, 440.0, 81, 1.0},
                                           PitchCase{48000.0, 415.0, 50, 1.0}));

} // namespace
