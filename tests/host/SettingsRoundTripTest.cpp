#include <gtest/gtest.h>

#include <string>

#include "HostSettings.h"
#include "IniDocument.h"
#include "SettingsFile.h"

namespace {

HostSettings reread(const HostSettings& s) {
    return settings_file::read(IniDocument::parse(settings_file::format(s)));
}

// Found by the settings fuzzer: the reader drops blanks around a value and one
// pair of quotes, so a device name with either at its ends changed every time
// the file was written and read at the next start.
TEST(SettingsRoundTrip, NamesWithBlanksOrQuotesAtTheirEndsComeBackUnchanged) {
    const char* names[] = {"  quoted name  ",
                           " lead",
                           "trail\t",
                           "\"in quotes\"",
                           "'single'",
                           "'",
                           "\"",
                           "x\"",
                           "\"\"",
                           "plain name",
                           "tab\tinside",
                           ""};
    for (const char* name : names) {
        HostSettings s;
        s.inputDevice = name;
        s.outputDevice = name;
        s.midiInput = name;
        s.midiOutput = name;
        EXPECT_EQ(reread(s), s) << '[' << name << ']';
    }
}

TEST(SettingsRoundTrip, OrdinaryNamesAreWrittenWithoutQuotes) {
    HostSettings s;
    s.outputDevice = "hw:CARD=PCH,DEV=0";
    EXPECT_NE(settings_file::format(s).find("outdev=hw:CARD=PCH,DEV=0\n"), std::string::npos);
}

// A line break or carriage return cannot stand in a one-line value: it is
// written as a blank, and the name is stable from then on.
TEST(SettingsRoundTrip, LineBreaksInsideANameBecomeBlanks) {
    HostSettings s;
    s.inputDevice = "a\rb\nc";
    const HostSettings once = reread(s);
    EXPECT_EQ(once.inputDevice, "a b c");
    EXPECT_EQ(reread(once), once);
}

TEST(SettingsRoundTrip, AFileOfTheReaderIsAFixedPointAfterOneWrite) {
    const char* file = "; comment\n[ AUDIO ]\r\n Driver = 1 \r\nindev = \"  quoted name  \"\n"
                       "outdev='x'\nbuffer=+64\nsr=-5\n[midi]\ninchan=17\noutchan=3\n";
    const HostSettings first = settings_file::read(IniDocument::parse(file));
    EXPECT_EQ(first.inputDevice, "  quoted name  ");
    EXPECT_EQ(first.outputDevice, "x");
    EXPECT_EQ(first.driver, 1);
    EXPECT_EQ(first.buffer, 64);
    EXPECT_EQ(first.sampleRate, 44100); // -5 is no rate: the default
    EXPECT_EQ(first.midiInputChannel, 0);
    EXPECT_EQ(first.midiOutputChannel, 3);
    EXPECT_EQ(reread(first), first);
}

} // namespace
