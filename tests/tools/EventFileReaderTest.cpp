/*
 * Feeds small event texts to readEventFile and checks the events or the fault it returns. A line
 * starts with a frame number, followed either by three numbers for a MIDI message or by a name, an
 * equals sign and a value for a parameter. Frames may repeat but not go back. One bad line fails
 * the whole text, so a result with an error carries no events.
 */
#include <gtest/gtest.h>

#include "EventFileReader.h"

namespace {

TEST(EventFileReader, ReadsMidiAndParameterLinesWithCommentsAndBlankLines) {
    // The text mixes a Windows line end, leading spaces, a tab, a trailing comment and a last line
    // with no line break, all of which must be accepted.
    const EventFileContents got = readEventFile("# automation for a test\n"
                                                "\n"
                                                "0 144 36 100\r\n"
                                                "  100\tCut off = 800   # open up\n"
                                                "100 128 36 0\n"
                                                "   \n"
                                                "5000 Sequencer button 5=1");
    ASSERT_FALSE(got.error) << got.error->describe();
    ASSERT_EQ(got.events.size(), 4u);

    EXPECT_EQ(got.events[0].kind, ScheduledEvent::Kind::Midi);
    EXPECT_EQ(got.events[0].frame, 0);
    // Comments and blank lines count, so the number matches what an editor shows.
    EXPECT_EQ(got.events[0].line, 3);
    EXPECT_EQ(got.events[0].message.status, 144);
    EXPECT_EQ(got.events[0].message.data1, 36);
    EXPECT_EQ(got.events[0].message.data2, 100);

    EXPECT_EQ(got.events[1].kind, ScheduledEvent::Kind::Parameter);
    EXPECT_EQ(got.events[1].frame, 100);
    // Spaces around the name are dropped and the one inside it is kept.
    EXPECT_EQ(got.events[1].parameter.name, "Cut off");
    EXPECT_EQ(got.events[1].parameter.value, 800.0);

    // Equal frames keep file order.
    EXPECT_EQ(got.events[2].frame, 100);
    EXPECT_EQ(got.events[2].message.status, 128);

    // The equals sign makes this a parameter line, so the 5 belongs to the name.
    EXPECT_EQ(got.events[3].parameter.name, "Sequencer button 5");
    EXPECT_EQ(got.events[3].parameter.value, 1.0);
    EXPECT_EQ(got.events[3].line, 7);
}

TEST(EventFileReader, EmptyTextHasNoEvents) {
    for (const char* text : {"", "\n\n", "# nothing\n  # at all"}) {
        const EventFileContents got = readEventFile(text);
        EXPECT_FALSE(got.error);
        EXPECT_TRUE(got.events.empty());
    }
}

TEST(EventFileReader, ParameterValuesMayBeNegativeOrFractional) {
    const EventFileContents got = readEventFile("0 Volume=-20.5\n1 Tempo=+1.2e2\n");
    ASSERT_FALSE(got.error) << got.error->describe();
    EXPECT_EQ(got.events[0].parameter.value, -20.5);
    EXPECT_EQ(got.events[1].parameter.value, 120.0);
}

// A faulty text, the line to be blamed, counted from 1, and words the reason must contain.
struct BadLine {
    const char* text;
    int line;
    const char* reasonPart;
};

class EventFileFault : public testing::TestWithParam<BadLine> {};

TEST_P(EventFileFault, NamesTheLineAndTheFault) {
    const EventFileContents got = readEventFile(GetParam().text);
    ASSERT_TRUE(got.error) << GetParam().text;
    // Events read before the fault are dropped too, as in the time order case, where a valid line
    // comes first.
    EXPECT_TRUE(got.events.empty());
    EXPECT_EQ(got.error->line, GetParam().line);
    EXPECT_NE(got.error->reason.find(GetParam().reasonPart), std::string::npos)
        << got.error->reason;
    // rfind with position 0 can match at the very start alone, so this tests the prefix.
    EXPECT_EQ(got.error->describe().rfind("line " + std::to_string(GetParam().line) + ": ", 0), 0u);
}

// 127 and 240 lie just outside the channel statuses 128 to 239. The last frame number is too large
// for 64 bits and has to be reported, not wrapped.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventFileFault,
    testing::Values(
        BadLine{"10 144 36", 1, "three decimal numbers"},
        BadLine{"10 144 36 100 7", 1, "three decimal numbers"},
        BadLine{"10", 1, "three decimal numbers"}, BadLine{"x 144 36 100", 1, "whole number"},
        BadLine{"1.5 144 36 100", 1, "whole number"}, BadLine{"-1 144 36 100", 1, "whole number"},
        BadLine{"0 127 36 100", 1, "channel message status"},
        BadLine{"0 240 1 1", 1, "channel message status"},
        BadLine{"0 0x90 36 100", 1, "channel message status"},
        BadLine{"0 144 128 100", 1, "0..127"}, BadLine{"0 144 36 -1", 1, "0..127"},
        BadLine{"0 =5", 1, "no parameter name"}, BadLine{"0 Cut off=", 1, "not a finite number"},
        BadLine{"0 Cut off=abc", 1, "not a finite number"},
        BadLine{"0 Cut off=nan", 1, "not a finite number"},
        BadLine{"0 Cut off=inf", 1, "not a finite number"},
        BadLine{"0 Cut off=800 Hz", 1, "not a finite number"},
        BadLine{"# header\n200 144 36 1\n\n100 128 36 0\n", 4, "time order"},
        BadLine{"99999999999999999999 144 36 1", 1, "whole number"}));

} // namespace
