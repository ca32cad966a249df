/*
 * Feeds argument lists to the command-line parser and checks its result from two sides: the
 * options it filled in, and the error text it sets when it refuses the input. Tests that read
 * parsed values first assert that no error is set and print its text if one is. Refused inputs sit
 * in a table of arguments with a fragment of the expected message, and one parameterized test runs
 * them all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderOptions.h"

namespace {

// The list holds the arguments alone, with no program name in front. An empty list is valid input
// and ends in the missing-output error.
ParsedOptions parse(std::vector<std::string> args) {
    return parseRenderOptions(args);
}

TEST(RenderOptions, DefaultsNeedOnlyAnOutput) {
    const ParsedOptions p = parse({"-o", "out.wav"});
    ASSERT_FALSE(p.error) << *p.error;
    EXPECT_EQ(p.options.outputPath, "out.wav");
    EXPECT_EQ(p.options.seconds, 4.0);
    EXPECT_EQ(p.options.sampleRate, 44100);
    EXPECT_EQ(p.options.format, SampleFormat::Float32);
    // Derived from the two defaults above: 4.0 s * 44100 frames per second = 176400.
    EXPECT_EQ(p.options.frameCount(), 176400);
    EXPECT_TRUE(p.options.settings.empty());
    EXPECT_TRUE(p.options.midiPath.empty());
    EXPECT_TRUE(p.options.eventsPath.empty());
}

TEST(RenderOptions, ReadsEveryOptionInBothSpellings) {
    const ParsedOptions p =
        parse({"--output=a.wav", "--seconds", "2.5", "--rate=48000", "--set", "Cut off=800",
               "--set=Midi Play=1", "--midi", "song.mid", "--events=auto.txt", "--format", "s24"});
    ASSERT_FALSE(p.error) << *p.error;
    const RenderOptions& o = p.options;
    EXPECT_EQ(o.outputPath, "a.wav");
    EXPECT_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.sampleRate, 48000);
    // Asserted rather than expected, because the lines below index both entries.
    ASSERT_EQ(o.settings.size(), 2u); // command-line order
    EXPECT_EQ(o.settings[0].name, "Cut off");
    EXPECT_EQ(o.settings[0].value, 800.0);
    EXPECT_EQ(o.settings[1].name, "Midi Play");
    EXPECT_EQ(o.settings[1].value, 1.0);
    EXPECT_EQ(o.midiPath, "song.mid");
    EXPECT_EQ(o.eventsPath, "auto.txt");
    EXPECT_EQ(o.format, SampleFormat::Int24);
    EXPECT_EQ(o.frameCount(), 120000);
}

TEST(RenderOptions, FrameCountRoundsHalfUp) {
    struct Case {
        const char* rate;
        const char* seconds;
        int64_t frames;
    };
    // A quarter second is exact in binary, so 8002 * 0.25 is exactly 2000.5 and must become 2001,
    // where rounding half to even would give 2000. 8001 gives 2000.25 and falls to 2000, 8003
    // gives 2000.75 and rises to 2001. A length of zero seconds is accepted and yields no frames.
    for (const Case c : {Case{"8002", "0.25", 2001}, Case{"8001", "0.25", 2000},
                         Case{"8003", "0.25", 2001}, Case{"44100", "0", 0}}) {
        const ParsedOptions p = parse({"-o", "x.wav", "--rate", c.rate, "--seconds", c.seconds});
        ASSERT_FALSE(p.error) << *p.error;
        EXPECT_EQ(p.options.frameCount(), c.frames) << c.rate << " " << c.seconds;
    }
}

TEST(RenderOptions, HelpAndListingNeedNoOutput) {
    EXPECT_TRUE(parse({"--help"}).options.help);
    EXPECT_TRUE(parse({"-h"}).options.help);
    EXPECT_FALSE(parse({"--help"}).error);
    EXPECT_TRUE(parse({"--list-params"}).options.listParameters);
    EXPECT_FALSE(parse({"--list-params"}).error);
}

struct BadArgs {
    std::vector<std::string> args;
    const char* messagePart;
};

class RenderOptionsFault : public testing::TestWithParam<BadArgs> {};

TEST_P(RenderOptionsFault, IsRefusedWithAReason) {
    const ParsedOptions p = parse(GetParam().args);
    // Must stop the test here when no error is set, since the next line dereferences it.
    ASSERT_TRUE(p.error);
    EXPECT_NE(p.error->find(GetParam().messagePart), std::string::npos) << *p.error;
}

// Each row breaks one rule, and the valid "-o a.wav" in most rows keeps the missing-output error
// from hiding the one under test. NaN has its own row because it compares false with everything,
// so a plain "less than zero" test would let it through. At the default rate, 1e9 seconds would be
// 4.41e13 frames.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderOptionsFault,
    testing::Values(BadArgs{{}, "no output file"}, BadArgs{{"--seconds", "2"}, "no output file"},
                    BadArgs{{"-o"}, "needs a file name"},
                    BadArgs{{"-o", "a.wav", "-o", "b.wav"}, "twice"},
                    BadArgs{{"-o", "a.wav", "--seconds", "-1"}, "0 or more"},
                    BadArgs{{"-o", "a.wav", "--seconds", "two"}, "0 or more"},
                    BadArgs{{"-o", "a.wav", "--seconds", "nan"}, "0 or more"},
                    BadArgs{{"-o", "a.wav", "--seconds", "1e9"}, "too long"},
                    BadArgs{{"-o", "a.wav", "--rate", "44100.5"}, "whole number"},
                    BadArgs{{"-o", "a.wav", "--rate", "100"}, "8000..384000"},
                    BadArgs{{"-o", "a.wav", "--format", "mp3"}, "f32, f64, s16, s24"},
                    BadArgs{{"-o", "a.wav", "--set", "Cut off"}, "NAME=VALUE"},
                    BadArgs{{"-o", "a.wav", "--set", "Cut off=loud"}, "not a finite number"},
                    BadArgs{{"-o", "a.wav", "--set"}, "NAME=VALUE"},
                    BadArgs{{"-o", "a.wav", "--sconds", "2"}, "unknown option"},
                    BadArgs{{"-o", "a.wav", "extra.wav"}, "unexpected argument"},
                    BadArgs{{"--help=yes"}, "takes no value"}));

} // namespace
