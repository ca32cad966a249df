// Runs the corvane-render program as a user would and checks what it leaves
// on disk, what it says and what the instrument played into the file.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <set>
#include <sndfile.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void spill(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// A fresh folder per test; the program runs inside it.
class RenderCommand : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "corvane-render-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    Outcome run(const std::vector<std::string>& args) const {
        std::string command = "cd " + quoted(dir.string()) + " && " + quoted(CORVANE_RENDER_EXE);
        for (const auto& a : args)
            command += " " + quoted(a);
        command += " >" + quoted((dir / ".stdout").string()) + " 2>" +
                   quoted((dir / ".stderr").string()) + " </dev/null";
        Outcome o;
        const int raw = std::system(command.c_str());
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        o.out = slurp(dir / ".stdout");
        o.err = slurp(dir / ".stderr");
        fs::remove(dir / ".stdout");
        fs::remove(dir / ".stderr");
        return o;
    }

    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.insert(e.path().filename());
        return names;
    }

    fs::path dir;
};

struct Audio {
    SF_INFO info{};
    std::vector<double> left, right;
};

Audio readAudio(const fs::path& p) {
    Audio a;
    SNDFILE* f = sf_open(p.c_str(), SFM_READ, &a.info);
    EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
    if (f == nullptr) return a;
    std::vector<double> interleaved(static_cast<std::size_t>(a.info.frames * a.info.channels));
    EXPECT_EQ(sf_readf_double(f, interleaved.data(), a.info.frames), a.info.frames);
    sf_close(f);
    if (a.info.channels != 2) return a;
    for (sf_count_t i = 0; i < a.info.frames; ++i) {
        a.left.push_back(interleaved[2 * i]);
        a.right.push_back(interleaved[2 * i + 1]);
    }
    return a;
}

std::string smfOneTrack(const std::vector<uint8_t>& track) {
    std::string b = "MThd";
    b += std::string("\0\0\0\6\0\0\0\1\0\x60", 10); // format 0, one track, 96 ticks per quarter
    b += "MTrk";
    const uint32_t n = static_cast<uint32_t>(track.size());
    for (int s = 24; s >= 0; s -= 8)
        b += static_cast<char>(n >> s);
    b.append(track.begin(), track.end());
    return b;
}

// ---- Bad input: exit status 2, a reason on stderr, nothing written -------------------

struct BadInput {
    const char* name;
    std::vector<std::string> args;
    const char* says;
};

class RenderCommandRefuses : public RenderCommand, public testing::WithParamInterface<BadInput> {};

TEST_P(RenderCommandRefuses, WithStatusTwoAndNoFile) {
    spill(dir / "garbage.mid", "hello, this is not MIDI");
    // A note on, then the file stops inside the second event.
    std::string cut = smfOneTrack({0x00, 0x90, 36, 100, 0x18, 0x80, 36, 0, 0x00, 0xFF, 0x2F, 0});
    spill(dir / "cut.mid", cut.substr(0, cut.size() - 6));
    spill(dir / "bad-line.txt", "0 144 36 100\n10 144 36\n");
    spill(dir / "bad-name.txt", "# automation\n0 Cutof=700\n");
    spill(dir / "bad-value.txt", "0 Tempo=301\n");
    fs::create_directory(dir / "folder.wav");
    const std::set<std::string> before = entries();

    const Outcome o = run(GetParam().args);
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_NE(o.err.find(GetParam().says), std::string::npos) << o.err;
    EXPECT_EQ(o.err.rfind("corvane-render: error: ", 0), 0u) << o.err;
    EXPECT_EQ(entries(), before) << "the program left a file behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderCommandRefuses,
    testing::Values(
        BadInput{"UnknownName",
                 {"-o", "out.wav", "--set", "Cutoff=800"},
                 "unknown parameter \"Cutoff\"; did you mean \"Cut off\""},
        BadInput{"MisspeltFamilyName",
                 {"-o", "out.wav", "--set", "Pattern buton 3=1"},
                 "did you mean \"Pattern button 3\""},
        BadInput{"ValueAboveRange",
                 {"-o", "out.wav", "--set", "Cut off=3000"},
                 "outside its range 314 .. 2394 Hz"},
        BadInput{"ValueBelowRange",
                 {"-o", "out.wav", "--set", "Volume=-80"},
                 "outside its range -75 .. 0 dB"},
        BadInput{"SwitchOutOfRange", {"-o", "out.wav", "--set", "Midi Play=2"}, "0 .. 1"},
        BadInput{
            "MissingMidiFile", {"-o", "out.wav", "--midi", "none.mid"}, "cannot read none.mid"},
        BadInput{"NotAMidiFile",
                 {"-o", "out.wav", "--midi", "garbage.mid"},
                 "header, byte 0: not a Standard MIDI File"},
        BadInput{"TruncatedMidiFile", {"-o", "out.wav", "--midi", "cut.mid"}, "track 1, byte"},
        BadInput{
            "MissingEventFile", {"-o", "out.wav", "--events", "none.txt"}, "cannot read none.txt"},
        BadInput{"MalformedEventLine",
                 {"-o", "out.wav", "--events", "bad-line.txt"},
                 "bad-line.txt, line 2:"},
        BadInput{"UnknownNameInEventFile",
                 {"-o", "out.wav", "--events", "bad-name.txt"},
                 "line 2: unknown parameter \"Cutof\"; did you mean \"Cut off\""},
        BadInput{"ValueOutOfRangeInEventFile",
                 {"-o", "out.wav", "--events", "bad-value.txt"},
                 "line 1: value 301 for \"Tempo\" is outside its range 10 .. 300 bpm"},
        BadInput{"OutputInMissingFolder",
                 {"-o", "no/such/folder/out.wav"},
                 "cannot write no/such/folder/out.wav"},
        BadInput{"OutputIsAFolder", {"-o", "folder.wav"}, "is a folder"},
        BadInput{"NoOutput", {"--seconds", "1"}, "no output file"},
        BadInput{"UnknownFormat", {"-o", "out.wav", "--format", "mp3"}, "--format"},
        BadInput{"NegativeLength", {"-o", "out.wav", "--seconds", "-2"}, "--seconds"},
        BadInput{"UnknownOption", {"-o", "out.wav", "--tempo", "90"}, "unknown option"}),
    [](const testing::TestParamInfo<BadInput>& info) { return info.param.name; });

// ---- Output files ------------------------------------------------------------------------

TEST_F(RenderCommand, WritesEachSampleFormatCompletely) {
    struct Case {
        const char* format;
        int subtype;
    };
    for (const Case c : {Case{"f32", SF_FORMAT_FLOAT}, Case{"f64", SF_FORMAT_DOUBLE},
                         Case{"s16", SF_FORMAT_PCM_16}, Case{"s24", SF_FORMAT_PCM_24}}) {
        SCOPED_TRACE(c.format);
        const std::string name = std::string("out-") + c.format + ".wav";
        const Outcome o =
            run({"-o", name, "--seconds", "0.05", "--rate", "48000", "--format", c.format});
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_TRUE(o.err.empty()) << o.err;
        const Audio a = readAudio(dir / name);
        EXPECT_EQ(a.info.format, SF_FORMAT_WAV | c.subtype);
        EXPECT_EQ(a.info.channels, 2);
        EXPECT_EQ(a.info.samplerate, 48000);
        EXPECT_EQ(a.info.frames, 2400);
    }
    // Only the four finished files: no temporary file is left beside them.
    EXPECT_EQ(entries(),
              (std::set<std::string>{"out-f32.wav", "out-f64.wav", "out-s16.wav", "out-s24.wav"}));
}

TEST_F(RenderCommand, ReplacesAnExistingFileOnlyWhenDone) {
    spill(dir / "out.wav", "old contents");
    ASSERT_EQ(run({"-o", "out.wav", "--set", "Cutoff=1"}).status, 2);
    EXPECT_EQ(slurp(dir / "out.wav"), "old contents");
    ASSERT_EQ(run({"-o", "out.wav", "--seconds", "0.01"}).status, 0);
    EXPECT_EQ(readAudio(dir / "out.wav").info.frames, 441);
    EXPECT_EQ(entries(), std::set<std::string>{"out.wav"});
}

TEST_F(RenderCommand, HelpAndParameterListing) {
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--events FILE"), std::string::npos);
    const Outcome list = run({"--list-params"});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 337);
    EXPECT_NE(list.out.find("304\t\"Pattern button0\"\t(shown as \"Pattern button 0\")"),
              std::string::npos);
    EXPECT_NE(list.out.find("319\t\"Resonace\"\t(shown as \"Resonance\")\t0 .. 100 %"),
              std::string::npos);
    EXPECT_NE(list.out.find("327\t\"Drive\"\t0 .. 50 dB\tdefault 36.9"), std::string::npos);
    EXPECT_TRUE(entries().empty());
}

// The panel's names and the stored ones both set a parameter, to the same effect.
TEST_F(RenderCommand, SetAcceptsThePanelsNameAndTheStoredOne) {
    const Outcome shown = run({"-o", "a.wav", "--seconds", "0.2", "--format", "f64", "--set",
                               "Resonance=80", "--set", "Env mod=70", "--set", "Octave 3=1"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const Outcome stored = run({"-o", "b.wav", "--seconds", "0.2", "--format", "f64", "--set",
                                "Resonace=80", "--set", "Env mode=70", "--set", "Octav 3=1"});
    ASSERT_EQ(stored.status, 0) << stored.err;
    const Outcome plain = run({"-o", "c.wav", "--seconds", "0.2", "--format", "f64"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(readAudio(dir / "a.wav").left, readAudio(dir / "b.wav").left);
    EXPECT_NE(readAudio(dir / "a.wav").left, readAudio(dir / "c.wav").left);
}

// A bad option is pointed to --help once; a MIDI file played where its notes
// cannot sound is played, with a note that says why.
TEST_F(RenderCommand, MessagesSayOnceWhatToDo) {
    const Outcome bad = run({"-o", "out.wav", "--tempo", "90"});
    EXPECT_EQ(bad.status, 2);
    const auto count = [](const std::string& text, const std::string& part) {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(bad.err, "see --help"), 1) << bad.err;

    spill(dir / "play.mid",
          smfOneTrack({0x00, 0x90, 36, 100, 0x60, 0x80, 36, 0, 0x00, 0xFF, 0x2F, 0x00}));
    const Outcome internal = run({"-o", "out.wav", "--seconds", "0.1", "--midi", "play.mid"});
    EXPECT_EQ(internal.status, 0) << internal.err;
    EXPECT_NE(internal.err.find("--set \"Midi Play=1\""), std::string::npos) << internal.err;
    const Outcome midiPlay =
        run({"-o", "out.wav", "--seconds", "0.1", "--set", "Midi Play=1", "--midi", "play.mid"});
    EXPECT_EQ(midiPlay.status, 0) << midiPlay.err;
    EXPECT_EQ(midiPlay.err.find("Midi Play=1"), std::string::npos) << midiPlay.err;
}

// ---- What the instrument plays ----------------------------------------------------------

// First frame that is not exactly 0.0, or -1.
int64_t firstSound(const std::vector<double>& x) {
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0) return static_cast<int64_t>(i);
    return -1;
}

TEST_F(RenderCommand, EventFileNotesStartAtTheirFrame) {
    // Midi Play from the first block; the voice is silent until the first note.
    spill(dir / "play.txt", "0 Midi Play=1\n1000 144 36 100\n3000 128 36 0\n");
    const Outcome o =
        run({"-o", "out.wav", "--seconds", "0.1", "--format", "f64", "--events", "play.txt"});
    ASSERT_EQ(o.status, 0) << o.err;
    const Audio a = readAudio(dir / "out.wav");
    ASSERT_EQ(a.left.size(), 4410u);
    EXPECT_EQ(a.left, a.right);
    const int64_t start = firstSound(a.left);
    EXPECT_GE(start, 1000);
    EXPECT_LE(start, 1003);
}

TEST_F(RenderCommand, MidiFileNotesStartAtTheirFrame) {
    // Note on after a sixteenth at 120 bpm: 5512.5 frames, placed at 5513.
    spill(dir / "play.mid",
          smfOneTrack({0x18, 0x90, 36, 100, 0x60, 0x80, 36, 0, 0x00, 0xFF, 0x2F, 0x00}));
    const Outcome o = run({"-o", "out.wav", "--seconds", "0.2", "--format", "f64", "--set",
                           "Midi Play=1", "--midi", "play.mid"});
    ASSERT_EQ(o.status, 0) << o.err;
    const Audio a = readAudio(dir / "out.wav");
    const int64_t start = firstSound(a.left);
    EXPECT_GE(start, 5513);
    EXPECT_LE(start, 5516);
}

// Frames where the sound starts after at least minGap frames below the threshold.
std::vector<int64_t> onsets(const std::vector<double>& x, double threshold, int minGap) {
    std::vector<int64_t> found;
    int quiet = minGap; // the render starts from silence
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(x[i]) > threshold) {
            if (quiet >= minGap) found.push_back(static_cast<int64_t>(i));
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return found;
}

// Fundamental from the strongest normalised autocorrelation between 30 and 200 Hz,
// refined with a parabola through the peak and its neighbours.
double fundamental(const std::vector<double>& x, double rate) {
    const int minLag = static_cast<int>(rate / 200.0);
    const int maxLag = static_cast<int>(rate / 30.0);
    std::vector<double> r(static_cast<std::size_t>(maxLag) + 2, 0.0);
    const double energy = std::inner_product(x.begin(), x.end(), x.begin(), 0.0);
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag)
        r[static_cast<std::size_t>(lag)] =
            std::inner_product(x.begin() + lag, x.end(), x.begin(), 0.0) / energy;
    int best = minLag;
    for (int lag = minLag; lag <= maxLag; ++lag)
        if (r[static_cast<std::size_t>(lag)] > r[static_cast<std::size_t>(best)]) best = lag;
    const double a = r[static_cast<std::size_t>(best) - 1], b = r[static_cast<std::size_t>(best)],
                 c = r[static_cast<std::size_t>(best) + 1];
    const double shift = 0.5 * (a - c) / (a - 2.0 * b + c);
    return rate / (best + shift);
}

TEST_F(RenderCommand, DefaultStartUpPlaysSixteenthsOfKey36) {
    const Outcome o = run({"-o", "out.wav", "--seconds", "2", "--format", "f64"});
    ASSERT_EQ(o.status, 0) << o.err;
    const Audio a = readAudio(dir / "out.wav");
    ASSERT_EQ(a.left.size(), 88200u);
    EXPECT_EQ(a.left, a.right);
    double peak = 0.0;
    for (double v : a.left)
        peak = std::max(peak, std::fabs(v));
    ASSERT_GT(peak, 1e-3) << "the default start-up rendered silence";

    // Rhythm: pattern 0 is cleared, so all 16 steps sound with a half-step gate and a 1 ms
    // release; between steps the level falls far below 1e-9 of the peak. The clock tests
    // its countdown before decrementing it, so steps are n + 1 frames apart with n taking
    // 5512 and 5513 in turn (x = 5512.5): onset k lies at floor(k * 5513.5).
    const std::vector<int64_t> found = onsets(a.left, 1e-9 * peak, 1000);
    ASSERT_EQ(found.size(), 16u);
    // The first note starts at frame 0 from cleared filters, so it rises from almost
    // nothing for a few frames; later notes find the filters running and start at once.
    EXPECT_EQ(firstSound(a.left), 0);
    EXPECT_LE(found[0], 8);
    for (std::size_t k = 1; k < found.size(); ++k) {
        SCOPED_TRACE(k);
        const auto expected = static_cast<int64_t>(std::floor(static_cast<double>(k) * 5513.5));
        EXPECT_NEAR(static_cast<double>(found[k]), static_cast<double>(expected), 1.0);
    }
    const double meanStep = static_cast<double>(found.back() - found[1]) / 14.0;
    EXPECT_NEAR(meanStep, 5513.5, 0.15);

    // Pitch: key 0 of the cleared pattern on the transpose base 36, at "Tuning" 440 Hz.
    const double expectedHz = 440.0 * std::pow(2.0, (36 - 69) / 12.0); // 65.406 Hz
    const double measuredHz = fundamental(a.left, 44100.0);
    EXPECT_NEAR(measuredHz, expectedHz, 0.3);
    RecordProperty("mean_step_frames", std::to_string(meanStep));
    RecordProperty("fundamental_hz", std::to_string(measuredHz));
}

} // namespace

namespace {

// A saved state stands for the edits that made it: rendering from it gives
// the same samples as making those edits, and a bad state file is refused with
// the file named and nothing written.
TEST_F(RenderCommand, RenderingFromASavedStateEqualsRenderingTheEditsThatMadeIt) {
    const std::vector<std::string> edits = {"--set", "Cut off=1100", "--set", "Resonace=85",
                                            "--set", "Tempo=133",    "--set", "Pattern randomize=1",
                                            "--set", "Drive=20",     "--set", "Loop size=1"};
    std::vector<std::string> direct = {"-o", "direct.wav", "--seconds", "1", "--format", "f64"};
    direct.insert(direct.end(), edits.begin(), edits.end());
    std::vector<std::string> save = {"--save-state", "song.corvane"};
    save.insert(save.end(), edits.begin(), edits.end());
    ASSERT_EQ(run(direct).status, 0);
    const Outcome saved = run(save);
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(entries(), (std::set<std::string>{"direct.wav", "song.corvane"})); // -o not needed
    const Outcome fromState =
        run({"-o", "state.wav", "--seconds", "1", "--format", "f64", "--state", "song.corvane"});
    ASSERT_EQ(fromState.status, 0) << fromState.err;
    const Audio a = readAudio(dir / "direct.wav");
    const Audio b = readAudio(dir / "state.wav");
    ASSERT_EQ(a.left.size(), 44100u);
    EXPECT_EQ(a.left, b.left);

    spill(dir / "bad.corvane", "{\"format\": \"Corvane state\",\n \"version\": 1,\n \"patt");
    const Outcome bad = run({"-o", "bad.wav", "--state", "bad.corvane"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("state file bad.corvane: line 3"), std::string::npos) << bad.err;
    EXPECT_EQ(entries().count("bad.wav"), 0u);
}

} // namespace
