#include <cmath>
#include <gtest/gtest.h>

#include "SignalAnalysis.h"

// The measurements the end-to-end tests rely on, on a signal of known shape:
// decaying sawtooth notes every 6000 frames with gaps of silence.
TEST(SignalAnalysis, FindsNoteStartsAndPitchOfASawtoothPattern) {
    constexpr double rate = 48000.0;
    constexpr double hz = 65.406;
    std::vector<float> x(48000, 0.0f);
    for (std::size_t start = 1000; start + 3500 < x.size(); start += 6000)
        for (std::size_t i = 0; i < 3500; ++i) {
            const double phase = std::fmod(double(i) * hz / rate, 1.0);
            x[start + i] = float((2.0 * phase - 1.0) * std::exp(-double(i) / 2000.0));
        }
    const auto starts = signal_analysis::onsets(x, 120);
    ASSERT_EQ(starts.size(), 8u);
    for (std::size_t k = 1; k < starts.size(); ++k)
        EXPECT_NEAR(double(starts[k] - starts[k - 1]), 6000.0, 120.0);
    const std::vector<float> note(x.begin() + 1500, x.begin() + 4000);
    EXPECT_NEAR(signal_analysis::pitchHz(note, rate, 40.0, 400.0), hz, hz * 0.01);
    EXPECT_EQ(signal_analysis::pitchHz(std::vector<float>(4000, 0.0f), rate, 40.0, 400.0), 0.0);
}
