#include <RtMidi.h>
#include <algorithm>
#include <alsa/asoundlib.h>
#include <thread>

#include "JackListening.h"
#include "JackRecorder.h"
#include "JackServer.h"
#include "PrivateMount.h"
#include "SignalAnalysis.h"
#include "StandaloneFixture.h"

using namespace std::chrono_literals;

namespace {

void ignoreAlsa(const char*, int, const char*, int, const char*, ...) {}

// Corvane takes MIDI from the ALSA sequencer when it opens, else from JACK;
// the test's keyboards use the same.
RtMidi::Api midiApi() {
    snd_lib_error_set_handler(&ignoreAlsa);
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0)
        return RtMidi::UNIX_JACK;
    snd_seq_close(seq);
    return RtMidi::LINUX_ALSA;
}

// The name under which Corvane lists a keyboard's port (ALSA adds numbers).
std::string listedName(RtMidi::Api api, const std::string& client) {
    RtMidiIn probe(api, "corvane-test-lister");
    for (unsigned i = 0; i < probe.getPortCount(); ++i) {
        const std::string name = probe.getPortName(i);
        if (name.rfind(client + ":", 0) == 0) return name;
    }
    return {};
}

// Keyboards whose JACK server has quit: closing their clients would crash in
// libjack, so they are kept here, never closed.
void abandon(std::unique_ptr<RtMidiOut> keyboard) {
    static auto* const graveyard = new std::vector<std::unique_ptr<RtMidiOut>>;
    graveyard->push_back(std::move(keyboard));
}

const std::string kJackSettings = "[audio]\ndriver=1\nindev=system\noutdev=system\n"
                                  "buffer=256\nsr=48000\n[midi]\nindev=off\noutdev=off\n";

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

// Faults around the running program: its JACK server quits, the settings
// cannot be written, its MIDI port goes away, two starts at once.
class StandaloneFaults : public StandaloneFixture {
protected:
    void TearDown() override {
        apps_.clear(); // corvane first, while its server may still run
        keys_.clear();
        recorder_.reset();
        jack_.reset();
        if (!mountedAt_.empty()) private_mount::unmount(mountedAt_);
        StandaloneFixture::TearDown();
    }

    void startJack() {
        jack_ = std::make_unique<JackServer>(root_);
        ASSERT_TRUE(jack_->start()) << "jackd did not start";
        useJackServer(jack_->name());
    }

    ChildProcess& startCorvane(const std::string& log = "corvane.log") {
        return startApp(jack_ ? jack_->name() : "corvane-no-server-" + std::to_string(::getpid()),
                        log);
    }

    // A new recorder on Corvane's left output (Corvane may still be starting).
    void listen() {
        recorder_.reset();
        recorder_ = std::make_unique<JackRecorder>("corvane-test-recorder", 20.0);
        ASSERT_TRUE(recorder_->ok());
        bool connected = false;
        for (int i = 0; i < 100 && !connected; ++i) {
            connected = recorder_->connectFrom("Corvane:outport 0");
            if (!connected) std::this_thread::sleep_for(50ms);
        }
        ASSERT_TRUE(connected) << "no port Corvane:outport 0";
    }

    // The default pattern: a note every sixteenth at 120 bpm, about 12 in
    // the 1.6 s judged from the first sound on.
    void expectThePatternPlays(const char* when) {
        if (!jack_listening::waitForSound(*recorder_, 20s)) {
            ADD_FAILURE() << "nothing is heard " << when;
            return;
        }
        const unsigned xrunsBefore = recorder_->xruns();
        const auto audio = jack_listening::record(*recorder_, 1600ms);
        EXPECT_GE(signal_analysis::onsets(audio, 120).size(), 9u)
            << "the default pattern is not heard " << when << " ("
            << recorder_->xruns() - xrunsBefore << " xruns while listening)";
    }

    // The window's picture in the test's folder (kept when the test fails),
    // so that a failure shows which box came, not only its title.
    void keepPicture(const XSession::Window& window, const std::string& name) {
        const auto pixels = x_->capture(window.x, window.y, window.width, window.height);
        if (pixels.empty()) return;
        std::ofstream out(root_ / name, std::ios::binary);
        out << "P6\n" << window.width << ' ' << window.height << "\n255\n";
        for (const uint32_t p : pixels) {
            const char rgb[3] = {char(p >> 16), char(p >> 8), char(p)};
            out.write(rgb, 3);
        }
    }

    // Presses a key in the window with this title.
    void press(const XSession::Window& window, const std::string& key) {
        ASSERT_EQ(xdotool({"windowfocus", "--sync", std::to_string(window.id), "key", key}), 0);
    }

    void dismiss(const std::string& title, std::chrono::milliseconds timeout) {
        const auto box = x_->find(title, timeout);
        ASSERT_TRUE(box) << "no box \"" << title << "\"";
        keepPicture(*box, "box-" + std::to_string(++boxes_) + ".ppm");
        press(*box, "Return");
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (x_->find(title, 0ms) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(50ms);
    }

    // Preferences from the main window. Keyboard focus starts on its first
    // list ("Driver Type"); Shift+Tab goes round backwards to Cancel, Apply,
    // OK, then the MIDI lists from the last one, whatever the audio part holds.
    XSession::Window openPreferences(const XSession::Window& window) {
        press(window, "ctrl+comma");
        const auto prefs = x_->find("Preferences", 10s);
        EXPECT_TRUE(prefs) << "Ctrl+, did not open Preferences";
        return prefs.value_or(XSession::Window{});
    }
    void backwards(const XSession::Window& prefs, int steps, const std::string& key) {
        move(prefs, "shift+Tab", steps, key);
    }
    void move(const XSession::Window& prefs, const std::string& step, int steps,
              const std::string& key) {
        std::vector<std::string> args{"windowfocus", "--sync", std::to_string(prefs.id), "key"};
        for (int i = 0; i < steps; ++i)
            args.push_back(step);
        args.push_back(key);
        ASSERT_EQ(xdotool(args), 0);
    }
    void pressApply(const XSession::Window& prefs) { backwards(prefs, 2, "Return"); }
    // steps back from the first list 3; from Apply, where Apply leaves the
    // focus, 1; forward from the MIDI input list -2.
    void pressOk(const XSession::Window& prefs, int steps = 3) {
        if (steps >= 0)
            backwards(prefs, steps, "Return");
        else
            move(prefs, "Tab", -steps, "Return");
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (x_->find("Preferences", 0ms) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(50ms);
        ASSERT_FALSE(x_->find("Preferences", 0ms)) << "OK did not close Preferences";
    }
    // Moves the MIDI input list one entry down.
    // (Cancel, Apply, OK, "Input Channel", then "Input Device".)
    void chooseNextMidiInput(const XSession::Window& prefs) { backwards(prefs, 5, "Down"); }
    void preferencesOk(const XSession::Window& window) {
        const auto prefs = openPreferences(window);
        if (prefs.id != 0) pressOk(prefs);
    }

    std::string log(const std::string& name = "corvane.log") const {
        std::ifstream in(root_ / name);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    void closeAndExpectStatus0(ChildProcess& app, const XSession::Window& window) {
        x_->requestClose(window);
        EXPECT_EQ(app.wait(20s), 0);
    }

    // The settings folder on a tmpfs of its own; skips when mounting is not allowed.
    bool mountSettingsFolder() {
        const std::string error = private_mount::enterOwnNamespace();
        if (!error.empty()) return false;
        const auto folder = settingsFile().parent_path();
        if (!private_mount::mountTmpfs(folder, 64 * 1024).empty()) return false;
        mountedAt_ = folder;
        return true;
    }

    // The settings cannot be written (full or read-only file system): a box
    // says so at start and again after OK, the file keeps its old contents,
    // the program plays on and closes normally.
    void expectSettingsFaultSurvived(const std::string& reason) {
        const std::string before = readSettings();
        ChildProcess& app = startCorvane();
        dismiss("Settings not saved", 30s);
        if (HasFatalFailure()) return;
        const auto window = x_->find("Corvane", 20s);
        ASSERT_TRUE(window) << "no main window after the box";
        EXPECT_FALSE(x_->find("Settings not saved", 500ms)) << "told more than once at start";
        listen();
        if (HasFatalFailure()) return;
        expectThePatternPlays("after the failed write");

        preferencesOk(*window);
        if (HasFatalFailure()) return;
        dismiss("Settings not saved", 10s);
        EXPECT_TRUE(app.running());
        EXPECT_EQ(readSettings(), before);
        const std::string out = log();
        EXPECT_NE(out.find(settingsFile().string()), std::string::npos) << out;
        EXPECT_NE(out.find(reason), std::string::npos) << out;
        // No temporary file left behind.
        for (const auto& entry : std::filesystem::directory_iterator(settingsFile().parent_path()))
            EXPECT_EQ(entry.path().filename().string().find(".settings.ini"), std::string::npos)
                << entry.path();
        closeAndExpectStatus0(app, *window);
    }

    // "Midi Play", once the window shows it, then G2 from the keyboard: about 98 Hz.
    void expectNoteFrom(RtMidiOut& keyboard, const XSession::Window& window) {
        ASSERT_TRUE(switchToMidiPlay(window)) << "the window did not show \"Midi Play\"";
        EXPECT_NEAR(jack_listening::heldNotePitch(*recorder_, keyboard, 43), 98.0, 98.0 * 0.02);
    }

    std::unique_ptr<JackServer> jack_;
    std::unique_ptr<JackRecorder> recorder_;
    std::vector<std::unique_ptr<RtMidiOut>> keys_;
    std::filesystem::path mountedAt_;
    int boxes_ = 0;
};

TEST_F(StandaloneFaults, JackServerQuitsTellsOnceAndOkRestartsAudioWhenItIsBack) {
    startJack();
    // Where MIDI goes through JACK too, a keyboard on the server shows that
    // MIDI comes back with it.
    const bool jackMidi = midiApi() == RtMidi::UNIX_JACK;
    auto newKeyboard = [&] {
        if (!keys_.empty()) abandon(std::move(keys_.back()));
        keys_.clear();
        if (!jackMidi) return;
        keys_.push_back(std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "corvane-test-keys"));
        keys_.back()->openVirtualPort("out");
    };
    newKeyboard();
    writeSettings(std::string(kJackSettings)
                      .replace(kJackSettings.find("indev=off"), 9, "indev=corvane-test-keys:out"));
    ChildProcess& app = startCorvane();
    const auto window = x_->find("Corvane", 30s);
    ASSERT_TRUE(window) << "no main window";
    listen();
    expectThePatternPlays("at start");

    recorder_.reset();
    jack_->stop();
    dismiss("Error", 10s);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(x_->find("Error", 1500ms)) << "told more than once";
    EXPECT_TRUE(app.running());
    EXPECT_EQ(count(log(), "audio stopped"), 1u) << log();

    // Back: Apply starts audio with the dialog still open.
    ASSERT_TRUE(jack_->start()) << "jackd did not start again";
    newKeyboard();
    const auto prefs = openPreferences(*window);
    ASSERT_NE(prefs.id, 0u);
    pressApply(prefs);
    listen();
    expectThePatternPlays("after Apply in Preferences");
    pressOk(prefs, 1);
    ASSERT_FALSE(HasFatalFailure());
    expectThePatternPlays("after OK in Preferences");

    // Once more with OK alone.
    recorder_.reset();
    jack_->stop();
    dismiss("Error", 10s);
    ASSERT_TRUE(jack_->start()) << "jackd did not start a third time";
    newKeyboard();
    preferencesOk(*window);
    ASSERT_FALSE(HasFatalFailure());
    listen();
    expectThePatternPlays("after OK in Preferences");
    EXPECT_EQ(count(log(), "audio stopped"), 2u) << log();
    if (jackMidi) expectNoteFrom(*keys_.back(), *window);
    closeAndExpectStatus0(app, *window);
}

// Closing after the server has gone, and closing just as it goes.
TEST_F(StandaloneFaults, ClosesCleanlyWithoutItsJackServer) {
    startJack();
    writeSettings(kJackSettings);
    {
        ChildProcess& app = startCorvane("first.log");
        const auto window = x_->find("Corvane", 30s);
        ASSERT_TRUE(window) << "no main window";
        jack_->stop();
        dismiss("Error", 10s);
        ASSERT_FALSE(HasFatalFailure());
        closeAndExpectStatus0(app, *window);
    }
    apps_.clear();
    ASSERT_TRUE(jack_->start());
    ChildProcess& app = startCorvane("second.log");
    const auto window = x_->find("Corvane", 30s);
    ASSERT_TRUE(window) << "no main window";
    listen();
    recorder_.reset();
    // The close request comes while RtAudio is still closing the stream of
    // the server that just quit. (The very same moment is not tested: a stop
    // that reaches the server just as it quits can still meet that closing.)
    jack_->stop();
    x_->requestClose(*window);
    // The lost stream may be noticed before the close request: then the box
    // comes first, the toolkit drops a close request while it shows (as for
    // any modal box), and the window is closed again once it is dismissed.
    auto status = app.wait(3s);
    if (!status && x_->find("Error", 0ms)) {
        dismiss("Error", 1s);
        x_->requestClose(*window);
        status = app.wait(20s);
    }
    EXPECT_EQ(status, 0);
}

TEST_F(StandaloneFaults, FullDiskKeepsTheSettingsFileAndTheProgramPlaysOn) {
    if (!mountSettingsFolder()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    startJack();
    writeSettings(kJackSettings);
    ASSERT_EQ(private_mount::fill(settingsFile().parent_path()), "");
    expectSettingsFaultSurvived("No space left on device");
}

TEST_F(StandaloneFaults, ReadOnlySettingsFolderKeepsTheFileAndTheProgramPlaysOn) {
    if (!mountSettingsFolder()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    startJack();
    writeSettings(kJackSettings);
    ASSERT_EQ(private_mount::remountReadOnly(settingsFile().parent_path()), "");
    expectSettingsFaultSurvived("Read-only file system");
}

TEST_F(StandaloneFaults, MidiPortGoesAwayAudioGoesOnAndAnotherPortCanBeChosen) {
    startJack();
    const RtMidi::Api api = midiApi();
    for (const char* name : {"corvane-test-keys", "corvane-test-keys2"}) {
        keys_.push_back(std::make_unique<RtMidiOut>(api, name));
        keys_.back()->openVirtualPort("out");
    }
    const std::string first = listedName(api, "corvane-test-keys");
    const std::string second = listedName(api, "corvane-test-keys2");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    writeSettings("[audio]\ndriver=1\nindev=system\noutdev=system\nbuffer=256\nsr=48000\n"
                  "[midi]\nindev=" +
                  first + "\noutdev=off\n");
    ChildProcess& app = startCorvane();
    const auto window = x_->find("Corvane", 30s);
    ASSERT_TRUE(window) << "no main window";
    listen();
    expectThePatternPlays("at start");

    keys_.front().reset(); // the open port disappears
    expectThePatternPlays("after the port went away");
    ASSERT_TRUE(app.running());

    // Preferences lists "off" (the gone port was replaced) and the other
    // keyboard; Down picks the keyboard, OK keeps it.
    const auto prefs = openPreferences(*window);
    ASSERT_NE(prefs.id, 0u);
    chooseNextMidiInput(prefs);
    pressOk(prefs, -2); // past "Input Channel" to OK
    ASSERT_FALSE(HasFatalFailure());
    // OK restarts audio, then writes the file.
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (readSettings().find("[midi]\nindev=" + second + "\n") == std::string::npos &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(50ms);
    EXPECT_NE(readSettings().find("[midi]\nindev=" + second + "\n"), std::string::npos)
        << readSettings();
    // The record differs from the one audio ran with, so OK restarted audio.
    listen();

    expectNoteFrom(*keys_.back(), *window);
    closeAndExpectStatus0(app, *window);
}

// Two starts at almost the same moment, a few times over; the first round
// also finds a lock file left by an earlier run that names a live process.
TEST_F(StandaloneFaults, TwoStartsAtOnceLeaveExactlyOneRunning) {
    std::filesystem::create_directories(settingsFile().parent_path());
    const auto lockFile = settingsFile().parent_path() / "corvane.lock";
    std::ofstream(lockFile) << "1\n";
    std::filesystem::permissions(lockFile, std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_write);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        writeSettings(kJackSettings); // no server: the Error box comes first
        ChildProcess& a = startCorvane("a" + std::to_string(round) + ".log");
        ChildProcess& b = startCorvane("b" + std::to_string(round) + ".log");
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (a.running() && b.running() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(20ms);
        ChildProcess& left = a.running() ? b : a;
        ChildProcess& runner = a.running() ? a : b;
        EXPECT_EQ(left.wait(0ms), 0) << "the second start leaves with status 0";
        dismiss("Error", 30s);
        ASSERT_FALSE(HasFatalFailure());
        const auto window = x_->find("Corvane", 20s);
        ASSERT_TRUE(window) << "nobody runs";
        ASSERT_TRUE(runner.running());
        closeAndExpectStatus0(runner, *window);
        apps_.clear();
    }
}
