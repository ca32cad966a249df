/*
 * Checks how host settings travel between a HostSettings value in memory and settings.ini on disk,
 * and what survives when the text or the disk misbehaves. Tests on the SettingsFolder fixture go
 * through a real temporary folder: they plant a file or none, call load or save on a
 * SettingsStore, then look at both the struct and the bytes written. The other tests need no disk
 * and feed text straight to IniDocument::parse and settings_file::read. Loading may write too, so
 * several tests read the file again after a load.
 */
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "IniDocument.h"
#include "MidiLearn.h"
#include "SettingsFile.h"

namespace fs = std::filesystem;

namespace {

// Gives the bytes unchanged, NULs and line ends included. A file that cannot be opened reads as an
// empty string, so comparing with non-empty text also proves that the file exists.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Opening the stream truncates, so the file holds exactly this text afterwards. The folder must
// exist already, which is why callers create it first.
void spit(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Gives each test its own root under /tmp, so tests neither see each other's files nor touch the
// user's real settings. The settings folder itself is deliberately not created here: the first-run
// test depends on its absence, and the others make it themselves.
class SettingsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/corvane-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // A test may have taken write permission off the folder, and its entries could not be
        // deleted then. The error_code overloads keep a folder that was never created from
        // throwing here.
        fs::permissions(folder(), fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }
    fs::path folder() const { return root_ / "Corvane"; }
    fs::path root_;
};

// The exact text a first run writes from a default HostSettings. These values are not all the ones
// a missing key reads as: the devices here are "Default Device" and "off", while a file lacking
// those keys gives "Built-in Input" and "no input".
const char* const kInitialFile = "[audio]\n"
                                 "driver=0\n"
                                 "indev=Default Device\n"
                                 "outdev=Default Device\n"
                                 "in1=1\n"
                                 "in2=2\n"
                                 "out1=1\n"
                                 "out2=2\n"
                                 "buffer=512\n"
                                 "sr=44100\n"
                                 "[midi]\n"
                                 "indev=off\n"
                                 "outdev=off\n"
                                 "inchan=0\n"
                                 "outchan=0\n"
                                 "learn=\n";

} // namespace

// An unset, empty or relative data directory falls back to .local/share under the home directory.
TEST(SettingsFolderPath, FollowsXdgDataHomeOnlyWhenAbsolute) {
    EXPECT_EQ(settings_file::folderFor("/data", "/home/u"), fs::path("/data/Corvane"));
    EXPECT_EQ(settings_file::folderFor(nullptr, "/home/u"),
              fs::path("/home/u/.local/share/Corvane"));
    EXPECT_EQ(settings_file::folderFor("", "/home/u"), fs::path("/home/u/.local/share/Corvane"));
    EXPECT_EQ(settings_file::folderFor("relative/dir", "/home/u"),
              fs::path("/home/u/.local/share/Corvane"));
}

TEST_F(SettingsFolder, FirstRunCreatesFolderAndFileWithInitialValuesInKeyOrder) {
    SettingsStore store(folder());
    HostSettings s;
    ASSERT_TRUE(store.load(s));
    EXPECT_EQ(s, HostSettings{});
    EXPECT_TRUE(fs::is_directory(folder()));
    EXPECT_EQ(slurp(folder() / "settings.ini"), kInitialFile);
}

// With no file to read, load leaves the caller's values alone: 96 stays and is written, where a
// file merely lacking the key would have given 512.
TEST_F(SettingsFolder, ExistingFolderWithoutFileReadsNothingAndWrites) {
    fs::create_directories(folder());
    SettingsStore store(folder());
    HostSettings s;
    s.buffer = 96; // what is in memory is what gets written
    ASSERT_TRUE(store.load(s));
    EXPECT_EQ(s.buffer, 96);
    EXPECT_NE(slurp(folder() / "settings.ini").find("buffer=96\n"), std::string::npos);
}

// Only driver and sr are in the file. The struct starts with other device names, so finding the
// "Built-in" ones shows that load overwrites absent keys instead of keeping what was in memory.
TEST_F(SettingsFolder, MissingKeysTakeTheirDefaultsAndAreWrittenBack) {
    fs::create_directories(folder());
    spit(folder() / "settings.ini", "[audio]\ndriver=1\nsr=48000\n");
    SettingsStore store(folder());
    HostSettings s;
    ASSERT_TRUE(store.load(s));
    EXPECT_EQ(s.driver, 1);
    EXPECT_EQ(s.sampleRate, 48000);
    EXPECT_EQ(s.inputDevice, "Built-in Input");
    EXPECT_EQ(s.outputDevice, "Built-in Output");
    EXPECT_EQ(s.buffer, 512);
    EXPECT_EQ(s.midiInput, "no input");
    EXPECT_EQ(s.midiOutput, "no output");
    EXPECT_EQ(s.midiInputChannel, 0);
    EXPECT_EQ(s.midiLearn, ""); // a file from before MIDI learn: no pairings
    const std::string written = slurp(folder() / "settings.ini");
    EXPECT_NE(written.find("[audio]\ndriver=1\nindev=Built-in Input\noutdev=Built-in Output\n"),
              std::string::npos);
    EXPECT_NE(written.find("[midi]\nindev=no input\noutdev=no output\ninchan=0\noutchan=0\n"),
              std::string::npos);
}

// The knobs' MIDI controllers come back as written; nine pairs (every knob)
// fit the 99 characters a value keeps.
TEST_F(SettingsFolder, MidiLearnPairingsComeBackAsWritten) {
    SettingsStore store(folder());
    HostSettings s;
    ASSERT_TRUE(store.load(s));
    MidiLearn learn;
    // Nine parameter ids paired with controllers 111 to 119. All numbers have three digits, which
    // makes the text about as long as nine pairs can get.
    const int knobs[9] = {318, 319, 321, 322, 323, 324, 325, 326, 333};
    for (int k = 0; k < 9; ++k)
        ASSERT_TRUE(learn.assign(111 + k % 9, knobs[k]));
    s.midiLearn = learn.text();
    ASSERT_LE(s.midiLearn.size(), 99u);
    ASSERT_TRUE(store.save(s));
    HostSettings back;
    ASSERT_TRUE(store.load(back));
    EXPECT_EQ(back.midiLearn, s.midiLearn);
    MidiLearn again;
    EXPECT_TRUE(again.readText(back.midiLearn));
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(again.parameterFor(111 + k), knobs[k]);
}

TEST_F(SettingsFolder, LongNamesAreCutTo99Characters) {
    fs::create_directories(folder());
    const std::string longName(150, 'x');
    spit(folder() / "settings.ini",
         "[audio]\noutdev=" + longName + "\n[midi]\nindev=" + longName + "\n");
    HostSettings s;
    ASSERT_TRUE(SettingsStore(folder()).load(s));
    EXPECT_EQ(s.outputDevice, std::string(99, 'x'));
    EXPECT_EQ(s.midiInput, std::string(99, 'x'));
    // A second store reads the same file afresh, showing that the shortened name is stable across
    // loads.
    HostSettings again;
    ASSERT_TRUE(SettingsStore(folder()).load(again));
    EXPECT_EQ(again.outputDevice, std::string(99, 'x'));
}

TEST(SettingsRead, CutNeverSplitsAUtf8Sequence) {
    // 98 ASCII bytes then a two-byte character: byte 99 would be half of it.
    const std::string name = std::string(98, 'a') + "\xC3\xA9" + "tail";
    // The two-byte character would end at byte 100, so the cut moves back to 98. In the second
    // case it ends exactly at byte 99 and is kept, and only the x after it goes.
    const auto s = settings_file::read(IniDocument::parse("[audio]\nindev=" + name + "\n"));
    EXPECT_EQ(s.inputDevice, std::string(98, 'a'));
    const std::string fits = std::string(97, 'a') + "\xC3\xA9";
    const auto t = settings_file::read(IniDocument::parse("[audio]\nindev=" + fits + "x\n"));
    EXPECT_EQ(t.inputDevice, fits);
}

// One row of the table: a line of INI text, the integer field it should land in, given as a
// pointer to member, and the value expected there.
struct NumberCase {
    const char* line;
    int HostSettings::*field;
    int expected;
};

class SettingsNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(SettingsNumbers, UnusableValuesReadAsTheMissingKeyDefault) {
    const auto& c = GetParam();
    const auto s = settings_file::read(IniDocument::parse(c.line));
    EXPECT_EQ(s.*c.field, c.expected) << c.line;
}

// Rows cover both sides of each rule: channel 16 is accepted and 17 reads as 0, "64k" is refused
// whole instead of read as 64, and a number too large for the type gives the default. Spaces
// around key and value, and the case of section and key names, make no difference.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsNumbers,
    ::testing::Values(NumberCase{"[audio]\nbuffer=256\n", &HostSettings::buffer, 256},
                      NumberCase{"[audio]\nbuffer=-64\n", &HostSettings::buffer, 512},
                      NumberCase{"[audio]\nbuffer=abc\n", &HostSettings::buffer, 512},
                      NumberCase{"[audio]\nbuffer=64k\n", &HostSettings::buffer, 512},
                      NumberCase{"[audio]\nbuffer=\n", &HostSettings::buffer, 512},
                      NumberCase{"[audio]\nsr=0\n", &HostSettings::sampleRate, 44100},
                      NumberCase{"[audio]\nsr=99999999999999999999\n", &HostSettings::sampleRate,
                                 44100},
                      NumberCase{"[audio]\nsr = 48000 \n", &HostSettings::sampleRate, 48000},
                      NumberCase{"[audio]\ndriver=2\n", &HostSettings::driver, 0},
                      NumberCase{"[audio]\ndriver=1\n", &HostSettings::driver, 1},
                      NumberCase{"[audio]\nin1=0\n", &HostSettings::input1, 1},
                      NumberCase{"[audio]\nout1=3\n", &HostSettings::output1, 3},
                      NumberCase{"[midi]\ninchan=17\n", &HostSettings::midiInputChannel, 0},
                      NumberCase{"[midi]\noutchan=16\n", &HostSettings::midiOutputChannel, 16},
                      NumberCase{"[MIDI]\nInChan=5\n", &HostSettings::midiInputChannel, 5},
                      // The key belongs to "audio", not to "midi".
                      NumberCase{"[midi]\nbuffer=128\n", &HostSettings::buffer, 512}));

// Quotes preserve the inner spaces, the first indev beats the later INDEV, and a value runs on
// past its second equals sign. A repeated section adds to the earlier one, so driver is still
// found. Keys before any section, or with no name, cannot be looked up even with empty strings.
TEST(IniDocumentRules, FirstOccurrenceQuotesCommentsAndJunk) {
    const auto ini = IniDocument::parse("garbage line\n"
                                        "key=before any section\n"
                                        "; [audio]\n"
                                        "[ Audio ]\r\n"
                                        "indev = \"  Spaced Name  \"\r\n"
                                        "INDEV=second\n"
                                        "=no key\n"
                                        "outdev=a=b\n"
                                        "[audio]\n"
                                        "driver=1\n");
    EXPECT_EQ(ini.value("audio", "indev"), "  Spaced Name  ");
    EXPECT_EQ(ini.value("audio", "outdev"), "a=b");
    EXPECT_EQ(ini.value("audio", "driver"), "1");
    EXPECT_FALSE(ini.value("", "key"));
    EXPECT_FALSE(ini.value("audio", ""));
}

TEST_F(SettingsFolder, DamagedFileFallsBackToDefaultsAndIsRepaired) {
    fs::create_directories(folder());
    std::string junk = "\x89PNG\r\n\x1a\n[audio\nsr=\xff\xfe\n";
    junk.push_back('\0');
    // The length is passed because the text holds a NUL, where the plain constructor would stop;
    // 34 counts all bytes through the last line break.
    junk += std::string("buffer=128\n[midi]\nindev=Keys\0tail\n", 34);
    spit(folder() / "settings.ini", junk);
    HostSettings s;
    ASSERT_TRUE(SettingsStore(folder()).load(s));
    EXPECT_EQ(s.sampleRate, 44100);
    EXPECT_EQ(s.buffer, 512); // the NUL ends that line
    EXPECT_EQ(s.midiInput, "Keys");
    // Load must also have rewritten the file, so that parsing it now yields the very settings just
    // returned.
    EXPECT_EQ(settings_file::read(IniDocument::parse(slurp(folder() / "settings.ini"))), s);
}

TEST_F(SettingsFolder, LineBreaksInNamesCannotSplitTheFile) {
    fs::create_directories(folder());
    HostSettings s;
    // Written as it is, this name would open a second midi section and set its input device. Each
    // line break has to become a space, leaving one harmless value and midiInput at its default.
    s.outputDevice = "evil\n[midi]\nindev=x";
    ASSERT_TRUE(SettingsStore(folder()).save(s));
    const auto back = settings_file::read(IniDocument::parse(slurp(folder() / "settings.ini")));
    EXPECT_EQ(back.outputDevice, "evil [midi] indev=x");
    EXPECT_EQ(back.midiInput, "off");
}

TEST_F(SettingsFolder, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    fs::create_directories(folder());
    const fs::path file = folder() / "settings.ini";
    spit(file, kInitialFile);
    // Run the write in a child whose file-size limit is smaller than the text:
    // write() fails half-way with EFBIG, as it would on a full disk.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal kills the process that exceeds the limit. Ignored, it lets
        // write() return the error, so the child can report it through its exit status.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{40, 40};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        HostSettings s;
        s.outputDevice = "Something else";
        // The child reports only through its status, 3 for a failed write and 0 for a successful
        // one. It leaves by _exit, so the exit handlers and buffers copied from the parent do not
        // run a second time.
        const std::string error = writeFileAtomically(file, settings_file::format(s));
        ::_exit(error.empty() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the write should have failed";
    EXPECT_EQ(slurp(file), kInitialFile);
    // Counting entries catches a leftover temporary under whatever name it was given; only
    // settings.ini may remain.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder()))
        ++entries;
    EXPECT_EQ(entries, 1) << "the temporary file must be removed";
}

// The old file's own permissions are untouched; it is the folder that refuses new entries, so save
// has to report failure and leave the contents as they were.
TEST_F(SettingsFolder, ReadOnlyFolderKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    fs::create_directories(folder());
    const fs::path file = folder() / "settings.ini";
    spit(file, kInitialFile);
    ::chmod(folder().c_str(), 0555);
    HostSettings s;
    s.buffer = 64;
    EXPECT_FALSE(SettingsStore(folder()).save(s));
    EXPECT_EQ(slurp(file), kInitialFile);
}

TEST_F(SettingsFolder, SuccessfulSaveReplacesTheFile) {
    fs::create_directories(folder());
    HostSettings s;
    s.midiInput = "Keyboard:port 0";
    s.input1 = 3;
    s.input2 = 4;
    ASSERT_TRUE(SettingsStore(folder()).save(s));
    // Compares the whole struct, so a field that format and read treat differently would show up
    // too, not just the three changed here.
    EXPECT_EQ(settings_file::read(IniDocument::parse(slurp(folder() / "settings.ini"))), s);
}
