// A real host: Ardour 7 renders a session with corvane.vst3 and with
// corvane.lv2 headlessly (ardour-render.sh), and the file must hold the
// start-up pattern: key 36 (65.4 Hz) on every sixteenth at 120 bpm, 6000
// frames apart at Ardour's 48 kHz. The file is judged, not Ardour's exit
// status (Ardour 7.3 sometimes crashes at shutdown after writing it).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sndfile.h>
#include <string>
#include <vector>

#include "ReferenceRender.h"
#include "SignalAnalysis.h"

namespace {

struct ArdourCase {
    const char* type;
    const char* id;
    const char* bundle;
};

void PrintTo(const ArdourCase& c, std::ostream* os) {
    *os << c.type;
}

class ArdourRender : public ::testing::TestWithParam<ArdourCase> {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        // A plug-in built with AddressSanitizer needs its runtime loaded
        // first, which Ardour's programs do not have; the plug-ins' code runs
        // under the sanitizer in the test hosts' tests.
        GTEST_SKIP() << "Ardour cannot load a plug-in built with AddressSanitizer";
#endif
    }
};

std::vector<float> leftChannel(const std::string& path, int& rate) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    rate = info.samplerate;
    std::vector<float> left;
    for (sf_count_t i = 0; i < info.frames; ++i)
        left.push_back(frames[static_cast<std::size_t>(i * info.channels)]);
    return left;
}

TEST_P(ArdourRender, PlaysTheStartUpPatternInArdour) {
    const ArdourCase& c = GetParam();
    ScratchFolder out;
    const std::string command = std::string(CORVANE_ARDOUR_RENDER) + " " + c.type + " '" + c.id +
                                "' '" + c.bundle + "' '" + out.path() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    int rate = 0;
    const std::vector<float> audio =
        leftChannel(out.file(std::string("render-") + c.type + ".wav"), rate);
    ASSERT_EQ(rate, 48000);
    ASSERT_GE(audio.size(), 48000u * 3 - 1);

    const auto starts = signal_analysis::onsets(audio, 120);
    ASSERT_GE(starts.size(), 18u) << "the pattern is not heard";
    std::vector<double> gaps, pitches;
    for (std::size_t k = 1; k < starts.size(); ++k) {
        gaps.push_back(static_cast<double>(starts[k] - starts[k - 1]));
        const std::size_t from = starts[k - 1] + 960;
        const std::vector<float> note(audio.begin() + static_cast<long>(from),
                                      audio.begin() + static_cast<long>(from + 2600));
        pitches.push_back(signal_analysis::pitchHz(note, 48000.0, 40.0, 400.0));
    }
    const double pitch = signal_analysis::median(pitches);
    EXPECT_NEAR(pitch, 65.41, 65.41 * 0.02);
    // Every gap a sixteenth: no note missing or added (the onsets are found
    // in steps of 120 frames, and notes of different accent are found a
    // step or two apart from their true start), and on average exact.
    for (const double gap : gaps)
        EXPECT_NEAR(gap, 6000.0, 480.0) << "gaps " << ::testing::PrintToString(gaps);
    const double mean = static_cast<double>(starts.back() - starts.front()) /
                        static_cast<double>(starts.size() - 1);
    EXPECT_NEAR(mean, 6000.0, 60.0);
    std::printf("%s in Ardour: %zu notes, gaps %.0f..%.0f frames (mean %.1f), median pitch "
                "%.2f Hz\n",
                c.type, starts.size(), *std::min_element(gaps.begin(), gaps.end()),
                *std::max_element(gaps.begin(), gaps.end()), mean, pitch);
}

// "Host Sync" in a session at 150 bpm that turns to 100 bpm at bar 2 (1.6 s;
// Ardour places a tempo change on a beat): a step on each of Ardour's
// sixteenths, 4800 frames apart, then 7200 (an onset is found within the
// finder's hop of 120 frames of the step's start).
TEST_P(ArdourRender, FollowsTheSessionsTempoAndItsChangeInHostSync) {
    const ArdourCase& c = GetParam();
    ScratchFolder out;
    const std::string command = std::string(CORVANE_ARDOUR_RENDER) + " " + c.type + " '" + c.id +
                                "' '" + c.bundle + "' '" + out.path() + "' 150 100 1.6";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    int rate = 0;
    const std::vector<float> audio =
        leftChannel(out.file(std::string("render-") + c.type + ".wav"), rate);
    ASSERT_EQ(rate, 48000);
    const auto starts = signal_analysis::onsets(audio, 120);
    ASSERT_GE(starts.size(), 20u) << "the pattern is not heard";
    constexpr std::size_t kChange = 76800;
    std::vector<double> before, after;
    for (std::size_t k = 1; k < starts.size(); ++k) {
        const double gap = static_cast<double>(starts[k] - starts[k - 1]);
        if (starts[k] + 1000 < kChange)
            before.push_back(gap);
        else if (starts[k - 1] + 1000 > kChange)
            after.push_back(gap);
    }
    ASSERT_GE(before.size(), 12u) << ::testing::PrintToString(starts);
    ASSERT_GE(after.size(), 6u) << ::testing::PrintToString(starts);
    for (const double gap : before)
        EXPECT_NEAR(gap, 4800.0, 240.0) << ::testing::PrintToString(starts);
    for (const double gap : after)
        EXPECT_NEAR(gap, 7200.0, 240.0) << ::testing::PrintToString(starts);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ArdourRender,
    ::testing::Values(ArdourCase{"VST3", CORVANE_VST3_UID, CORVANE_VST3_BUNDLE},
                      ArdourCase{"LV2", CORVANE_LV2_URI, CORVANE_LV2_BUNDLE}),
    [](const ::testing::TestParamInfo<ArdourCase>& info) { return std::string(info.param.type); });

} // namespace
