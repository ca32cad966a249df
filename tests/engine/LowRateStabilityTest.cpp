#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "LadderFilter.h"
#include "SynthVoice.h"

namespace {

// Found while measuring the loudest output: at a device rate of 8000 Hz an accented note
// with full resonance drove the modulated cutoff to 20000 Hz, where the
// filter's fitted coefficients no longer describe a stable filter, and the
// output ran to infinity within the first block.
class LowDeviceRate : public ::testing::TestWithParam<double> {};

TEST_P(LowDeviceRate, AccentedNotesAtFullResonanceStayFinite) {
    const double rate = GetParam();
    auto voice = std::make_unique<SynthVoice>();
    SynthVoice& v = *voice;
    v.resetForPlayback(rate);
    v.setCutoff(2394.0);
    v.setResonance(100.0);
    v.setEnvMod(100.0);
    v.setAccent(100.0);
    v.setDecay(2000.0);
    v.setVolume(0.0);
    v.setDrive(50.0);
    double peak = 0.0;
    const int samples = static_cast<int>(rate); // one second
    for (int i = 0; i < samples; ++i) {
        if (i % 2000 == 0) v.startNote(36 + (i / 2000) % 48, true);
        const double s = v.renderSample();
        ASSERT_TRUE(std::isfinite(s)) << "sample " << i;
        peak = std::fmax(peak, std::fabs(s));
    }
    EXPECT_LT(peak, 20.0);
    EXPECT_LE(v.filter().cutoff(), v.filter().maxCutoff());
}

INSTANTIATE_TEST_SUITE_P(DeviceRates, LowDeviceRate,
                         ::testing::Values(4000.0, 5512.0, 8000.0, 9600.0, 11025.0, 16000.0));

TEST(LadderFilterCeiling, TwentyKilohertzAtUsualRatesLowerBelowFourteenKilohertz) {
    struct Case {
        double hostRate;
        double ceiling;
    };
    const Case cases[] = {
        {44100.0, 20000.0},
        {16000.0, 20000.0},
        {192000.0, 20000.0},
        // y = 0.25 at four times the rate: 0.25 * 4 * rate / sqrt(1/2)
        {8000.0, 11313.708498984761},
        {4000.0, 5656.8542494923805},
    };
    for (const Case& c : cases) {
        LadderFilter f;
        f.setFilterRate(4.0 * c.hostRate);
        EXPECT_NEAR(f.maxCutoff(), c.ceiling, 1e-9) << c.hostRate;
        f.updateCutoff(30000.0);
        EXPECT_EQ(f.cutoff(), f.maxCutoff()) << c.hostRate;
    }
}

} // namespace
