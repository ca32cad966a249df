/*
 * Runs the real device session and Preferences logic against scripted audio drivers, MIDI ports
 * and a temporary settings folder. A test edits the scripts or the settings file, runs the
 * start-up sequence, then compares the session's record in memory, the file on disk, the calls
 * noted by the live backend and the error boxes shown. Plug-in and drivers write to one shared
 * log, so the order of stop, reset and start can be checked across them. Backends are copied from
 * the scripts when the session asks for one, so script edits must come before that. The dialog
 * tests build on the same fixture with audio already running.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

#include "BlockAdapter.h"
#include "DeviceSetup.h"
#include "Drivers.h"
#include "FakeDevices.h"
#include "IniDocument.h"
#include "MidiInputQueue.h"
#include "OwnMidiPorts.h"
#include "PreferencesIds.h"
#include "PreferencesModel.h"
#include "SettingsFile.h"
#include "TransportSource.h"

namespace fs = std::filesystem;

namespace {

// Describes one scripted sound device. The defaults suit a plain card. With probed false and no
// rates it stands for a device the driver names but could not open, which the Preferences lists
// must leave out.
AudioDeviceInfo dev(std::string name, int in, int out, std::vector<int> rates = {44100, 48000},
                    bool probed = true) {
    AudioDeviceInfo d;
    d.name = std::move(name);
    d.inputChannels = in;
    d.outputChannels = out;
    d.sampleRates = std::move(rates);
    d.probed = probed;
    return d;
}

// A session with two scripted drivers: ALSA with a few cards, JACK with one
// client that serves both directions.
class Session : public ::testing::Test {
protected:
    // Builds the scripts first and the session last. The session receives a pointer to the store,
    // so the store must exist by then and must outlive it.
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/corvane-session-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        store_.emplace(root_ / "Corvane");
        plugin_.log = &log_;
        // The cards differ on purpose. hw:Mic,0 has no outputs and hw:Out,0 no inputs, so each may
        // appear in one direction's list. Their rates share just 48000 with hw:Card,0, which gives
        // the rate tests a real intersection to compute.
        alsa_.list = {dev("hw:Card,0", 2, 2, {44100, 48000}), dev("hw:Mic,0", 4, 0, {48000, 96000}),
                      dev("hw:Out,0", 0, 8, {48000, 96000}), dev("hw:Broken", 2, 2, {}, false)};
        alsa_.defaultIn = "hw:Card,0";
        alsa_.defaultOut = "hw:Card,0";
        jack_.list = {dev("system", 2, 2, {48000})};
        jack_.defaultIn = "system";
        jack_.defaultOut = "system";
        midi_.ins = {"Keys:port 0", "Pads:port 0"};
        midi_.outs = {"Synth:in"};
        // One log for plug-in and drivers: separate logs could not show that a reset falls between
        // a stop and a start.
        alsa_.log = jack_.log = &log_;
        session_ = std::make_unique<DeviceSetup>(
            plugin_, adapter_, [this](int driver) { return makeBackend(driver); }, midi_, &*store_,
            [this](const std::string& m, const std::string& c) { boxes_.push_back(c + ": " + m); });
    }
    // Ends the session while the store, plug-in, adapter and MIDI fake it uses are still alive,
    // and before its settings folder is deleted.
    void TearDown() override {
        session_.reset();
        fs::remove_all(root_);
    }

    // The session owns its backend; hand out a copy of the script and keep a
    // pointer to the live one.
    std::unique_ptr<AudioBackend> makeBackend(int driver) {
        // Counts the drivers opened, so a test can prove that an action did not reopen one.
        ++backendsMade_;
        auto b = std::make_unique<FakeAudioBackend>(driver == drivers::kLowLatency ? jack_ : alsa_);
        // Not owning: the pointer is good until the session drops this backend, and the next call
        // here replaces it. Tests read the recorded starts through it, because the scripts alsa_
        // and jack_ never see them.
        current_ = b.get();
        return b;
    }

    // Replaces the whole file, so keys left out of the text fall back to their defaults. The
    // stream is a temporary that closes at the end of the statement, so the text is on disk before
    // the session reads it.
    void writeFile(const std::string& text) {
        fs::create_directories(store_->folder());
        std::ofstream(store_->filePath()) << text;
    }
    // Parses what is on disk now, apart from the session's record in memory. That difference is
    // how tests tell an edit from a saved edit.
    HostSettings fileSettings() const {
        std::ifstream in(store_->filePath());
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        return settings_file::read(IniDocument::parse(text));
    }
    // Start-up steps 4 to 9.
    void startUp() {
        // The settings come first because they name the driver, the ports and the device that the
        // later steps open.
        session_->loadSettings();
        session_->createAudioBackend();
        session_->openMidiInput();
        session_->openMidiOutput();
        session_->startAudio();
    }

    // Declaration order matters: the adapter binds to the plug-in and queue, so they stand above
    // it, and the session stands last because it refers to nearly everything before it.
    fs::path root_;
    std::optional<SettingsStore> store_;
    std::vector<std::string> log_;
    std::vector<std::string> boxes_;
    RecordingPlugin plugin_;
    MidiInputQueue queue_;
    BlockAdapter adapter_{plugin_, queue_};
    FakeAudioBackend alsa_, jack_;
    FakeAudioBackend* current_ = nullptr;
    int backendsMade_ = 0;
    FakeMidi midi_;
    std::unique_ptr<DeviceSetup> session_;
};

} // namespace

// With no settings file and no first-start chooser set, the session uses ALSA at 44100 Hz with 512
// frames. The empty device names are resolved to the driver's defaults and saved, so the next
// start finds them by name.
TEST_F(Session, FirstRunResolvesDefaultDevicesAndWritesTheirNames) {
    startUp();
    EXPECT_TRUE(session_->audioRunning());
    EXPECT_TRUE(boxes_.empty());
    const HostSettings f = fileSettings();
    EXPECT_EQ(f.inputDevice, "hw:Card,0");
    EXPECT_EQ(f.outputDevice, "hw:Card,0");
    EXPECT_EQ(f.midiInput, "off");
    EXPECT_EQ(f.midiOutput, "off");
    ASSERT_EQ(current_->starts.size(), 1u);
    EXPECT_EQ(current_->starts[0].device, "hw:Card,0");
    EXPECT_EQ(current_->starts[0].rate, 44100);
    EXPECT_EQ(current_->starts[0].buffer, 512);
    EXPECT_EQ(session_->runningSettings(), session_->settings());
}

// The plug-in must know the new rate before the first callback can arrive. A second start on a
// running stream must also stop the old one before the reset, so that no callback runs during it.
TEST_F(Session, ResetRunsAfterTheRateIsSetAndBeforeTheStreamStarts) {
    writeFile("[audio]\nsr=48000\n");
    startUp();
    EXPECT_EQ(log_, (std::vector<std::string>{"reset at 48000", "start hw:Card,0"}));
    log_.clear();
    session_->startAudio();
    EXPECT_EQ(log_, (std::vector<std::string>{"stop", "reset at 48000", "start hw:Card,0"}));
}

// The driver's transport reaches the plug-in as its host time; a driver
// without one leaves no host time behind.
TEST_F(Session, TheDriversTransportIsThePluginsHostTimeAndGoesWithTheDriver) {
    // A transport that is permanently rolling at frame 4096, a value that could not come from the
    // plug-in's own counting after one block.
    struct Rolling final : TransportSource {
        bool read(TransportReading& r) override {
            r = TransportReading{};
            r.rolling = true;
            r.frame = 4096;
            return true;
        }
    } rolling;
    jack_.transportSource = &rolling;
    writeFile("[audio]\ndriver=1\n");
    startUp();
    std::vector<float> out(128);
    // 64 frames are one whole block, so this makes the adapter run the plug-in once and refresh
    // its host time. The 128 floats hold those frames for two channels.
    adapter_.render(out.data(), 64, 2);
    EXPECT_TRUE(plugin_.timeInfo().transportRunning);
    EXPECT_EQ(plugin_.timeInfo().samplePosition, 4096.0);

    session_->settings().driver = drivers::kValues[0]; // ALSA
    session_->createAudioBackend();
    ASSERT_TRUE(session_->startAudio());
    // Again a full block: the earlier call left no frames over, so the plug-in runs and its host
    // time is updated without a transport.
    adapter_.render(out.data(), 64, 2);
    EXPECT_FALSE(plugin_.timeInfo().transportRunning);
    // A negative position is how the plug-in sees that there is no host time; zero would be a
    // valid position.
    EXPECT_LT(plugin_.timeInfo().samplePosition, 0.0);
}

// Neither name is a default of the driver, so seeing them in use proves that the stored names were
// matched and not replaced.
TEST_F(Session, KnownDevicesAreKeptAndNotRewritten) {
    writeFile("[audio]\nindev=hw:Mic,0\noutdev=hw:Out,0\n[midi]\nindev=off\noutdev=off\n");
    startUp();
    const auto writtenAt = fs::last_write_time(store_->filePath());
    EXPECT_EQ(session_->settings().inputDevice, "hw:Mic,0");
    EXPECT_EQ(current_->starts.at(0).device, "hw:Out,0");
    EXPECT_EQ(fs::last_write_time(store_->filePath()), writtenAt);
}

// The driver really lists a device under the full 150-character name. The stored copy is shortened
// on reading, so it equals no listed name and the default output takes its place.
TEST_F(Session, LongNameIsCutFailsToMatchAndFallsBack) {
    const std::string longName(150, 'n');
    writeFile("[audio]\noutdev=" + longName + "\n");
    alsa_.list.push_back(dev(longName, 0, 2));
    startUp();
    EXPECT_EQ(fileSettings().outputDevice, "hw:Card,0");
}

TEST_F(Session, MissingDeviceWithoutDefaultShowsTheErrorBoxAndLeavesAudioOff) {
    // Without a default there is nothing to fall back to once "gone" is not found. This must be
    // set before startUp, which copies the script.
    alsa_.defaultOut.reset();
    writeFile("[audio]\nindev=hw:Card,0\noutdev=gone\n");
    startUp();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "Error: Corvane tried ALSA, but the driver lists no usable sound device. "
                         "Choose a driver and device in Preferences; until then Corvane runs "
                         "without sound.");
    EXPECT_FALSE(session_->audioRunning());
    // The failure is found while looking up the device, so the driver is never asked to start a
    // stream.
    EXPECT_TRUE(current_->starts.empty());
}

// A first start (no settings file) takes JACK when a server answers, else
// ALSA; a later start keeps what the file says, whatever runs.
TEST_F(Session, FirstStartTakesJackWhenAServerAnswersElseAlsa) {
    struct Case {
        bool serverAnswers;
        int driver;
        const char* device;
    };
    for (const Case c : {Case{true, 1, "system"}, Case{false, 0, "hw:Card,0"}}) {
        SCOPED_TRACE(c.serverAnswers);
        // Removing the folder makes this round a first start again, although the same session
        // object is used for both cases.
        fs::remove_all(store_->folder());
        int asked = 0;
        // The chooser is set anew in each round because it captures that round's counter by
        // reference.
        session_->setFirstStartDriver([&] {
            ++asked;
            return c.serverAnswers ? drivers::kLowLatency : drivers::kValues[0];
        });
        startUp();
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(session_->firstStart());
        EXPECT_EQ(fileSettings().driver, c.driver);
        ASSERT_TRUE(session_->audioRunning());
        EXPECT_EQ(current_->starts.back().device, c.device);
        // The next start reads the file and asks nothing.
        session_->loadSettings();
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(session_->firstStart());
    }
}

// Under a JACK server the stream runs at the server's rate and period, and
// Preferences shows them as fixed facts instead of choices.
TEST_F(Session, JackServersRateAndPeriodAreShownAsFixedFacts) {
    // The server's clock contradicts both stored values below: 44100 becomes 48000 and 512 becomes
    // 256, for the stream and in the file.
    jack_.clock = AudioBackend::ServerClock{48000, 256};
    writeFile("[audio]\ndriver=1\nbuffer=512\nsr=44100\n");
    startUp();
    ASSERT_TRUE(session_->audioRunning());
    EXPECT_EQ(current_->starts.back().rate, 48000);
    EXPECT_EQ(current_->starts.back().buffer, 256);
    EXPECT_EQ(fileSettings().buffer, 256);
    PreferencesModel m(*session_);
    EXPECT_EQ(m.items(prefs::kBuffer), std::vector<std::string>{"256"});
    EXPECT_EQ(m.items(prefs::kSampleRate), std::vector<std::string>{"48000"});
    EXPECT_EQ(m.selection(prefs::kBuffer), 0);
    EXPECT_EQ(m.selection(prefs::kSampleRate), 0);
    EXPECT_FALSE(m.enabled(prefs::kBuffer));
    EXPECT_FALSE(m.enabled(prefs::kSampleRate));
    const size_t starts = current_->starts.size();
    m.cancel(); // nothing was edited: the stream is left alone
    EXPECT_EQ(current_->starts.size(), starts);
    // ALSA has no such facts: its lists are choices again.
    PreferencesModel alsa(*session_);
    // Opens a new backend from the ALSA script, which has no server clock, so the fixed values
    // must not linger from the driver before.
    alsa.choose(prefs::kDriver, 0);
    EXPECT_TRUE(alsa.enabled(prefs::kBuffer));
    EXPECT_GT(alsa.items(prefs::kBuffer).size(), 1u);
}

// Own MIDI ports are never offered: playing into them would be a loop.
TEST(OwnMidiPorts, AreLeftOutOfEveryList) {
    // Covers both naming styles: one client called "Corvane" with several ports, and one client
    // per direction. "Corvane Bass Keys" must stay, so testing whether a name begins with
    // "Corvane" would be too broad.
    EXPECT_EQ(
        own_midi_ports::without({"Midi Through:Midi Through Port-0 14:0", "Corvane:MIDI in 128:0",
                                 "Keys:port 0", "Corvane MIDI in:MIDI in",
                                 "Corvane MIDI out:MIDI out", "Corvane Bass Keys:port 0"}),
        (std::vector<std::string>{"Midi Through:Midi Through Port-0 14:0", "Keys:port 0",
                                  "Corvane Bass Keys:port 0"}));
}

// Input and output are both missing here, yet the user gets a single box, not one per direction.
TEST_F(Session, NoDevicesAtAllShowsTheErrorBox) {
    alsa_.list.clear();
    alsa_.defaultIn.reset();
    alsa_.defaultOut.reset();
    startUp();
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_FALSE(session_->audioRunning());
}

TEST_F(Session, RefusedStreamIsShownWithTheReasonAndLeavesAudioOff) {
    // The device is found this time and the start itself fails, so the box can quote device, rate,
    // buffer and the driver's own reason.
    alsa_.refuseWith = "rate not supported";
    startUp();
    ASSERT_EQ(boxes_.size(), 1u);
    // What was tried, the driver's reason and what to do.
    EXPECT_EQ(boxes_[0], "Error: Corvane tried ALSA device \"hw:Card,0\" at 44100 Hz with a "
                         "buffer of 512 frames, but it refused: rate not supported. Choose another "
                         "device, rate or buffer size in Preferences; until then Corvane runs "
                         "without sound.");
    EXPECT_FALSE(session_->audioRunning());
    // Empty after a refused start, so the attempted settings are not mistaken for those of a live
    // stream.
    EXPECT_FALSE(session_->runningSettings());
}

// A JACK server runs at one rate: the stored rate (44100 from a first run)
// becomes the server's, the file keeps it, and audio plays.
TEST_F(Session, LowLatencyDriverTakesTheServersRate) {
    // The cases are no stored rate, a lower one and a higher one. The server's device lists just
    // 48000, so each must end there.
    for (const char* stored : {"", "sr=44100\n", "sr=96000\n"}) {
        SCOPED_TRACE(stored);
        writeFile(std::string("[audio]\ndriver=1\noutdev=system\n") + stored);
        startUp();
        EXPECT_TRUE(session_->audioRunning());
        EXPECT_TRUE(boxes_.empty());
        ASSERT_FALSE(current_->starts.empty());
        EXPECT_EQ(current_->starts.back().rate, 48000);
        EXPECT_EQ(fileSettings().sampleRate, 48000);
        // Lets the next round start from a stopped stream with a newly written file.
        session_->stopAudio();
    }
    // ALSA keeps the stored rate: a card may offer several.
    writeFile("[audio]\ndriver=0\nsr=44100\n");
    session_->loadSettings();
    session_->createAudioBackend();
    session_->startAudio();
    EXPECT_EQ(current_->starts.back().rate, 44100);
}

// The unknown input name is neither replaced by a default nor reported as an error, so it is still
// there if the user returns to ALSA.
TEST_F(Session, LowLatencyDriverLooksUpTheOutputDeviceForBothDirections) {
    // The input name is irrelevant under JACK: only the output name is looked up.
    writeFile("[audio]\ndriver=1\nindev=nothing\noutdev=system\nsr=48000\n");
    startUp();
    EXPECT_TRUE(session_->audioRunning());
    EXPECT_EQ(session_->settings().inputDevice, "nothing");
    EXPECT_EQ(current_->starts.at(0).device, "system");
}

TEST_F(Session, MidiPortsOpenByNameAndUnknownNamesBecomeOff) {
    struct Case {
        std::string stored;
        std::string expectStored;
        std::string expectOpen;
    };
    // The order of cases counts: the first leaves Pads open, so the "off" case after it also
    // proves that the old port is closed. Names not in the port list are saved as "off".
    for (const Case& c : {Case{"Pads:port 0", "Pads:port 0", "Pads:port 0"}, Case{"off", "off", ""},
                          Case{"no input", "off", ""}, Case{"Unplugged", "off", ""}}) {
        writeFile("[midi]\nindev=" + c.stored + "\n");
        session_->loadSettings();
        session_->openMidiInput();
        EXPECT_EQ(session_->settings().midiInput, c.expectStored) << c.stored;
        EXPECT_EQ(fileSettings().midiInput, c.expectStored) << c.stored;
        EXPECT_EQ(midi_.openIn, c.expectOpen) << c.stored;
    }
    session_->settings().midiOutput = "no output";
    session_->openMidiOutput();
    EXPECT_EQ(fileSettings().midiOutput, "off");
    session_->settings().midiOutput = "Synth:in";
    session_->openMidiOutput();
    EXPECT_EQ(midi_.openOut, "Synth:in");
}

// Starts each dialog test with audio running on hw:Card,0 at 44100 Hz and 512 frames, and with
// that record saved. Clearing the log leaves just what the dialog itself causes.
class Preferences : public Session {
protected:
    void SetUp() override {
        Session::SetUp();
        startUp();
        log_.clear();
    }
};

// hw:Broken has two inputs and two outputs but was not probed, so it is missing from both device
// lists.
TEST_F(Preferences, ListsShowProbedDevicesByDirection) {
    PreferencesModel m(*session_);
    EXPECT_EQ(m.items(prefs::kDriver), (std::vector<std::string>{"ALSA", "JACK"}));
    EXPECT_EQ(m.items(prefs::kInputDevice), (std::vector<std::string>{"hw:Card,0", "hw:Mic,0"}));
    EXPECT_EQ(m.items(prefs::kOutputDevice), (std::vector<std::string>{"hw:Card,0", "hw:Out,0"}));
    EXPECT_EQ(m.items(prefs::kBuffer).size(), 11u);
    EXPECT_EQ(m.items(prefs::kBuffer).front(), "32");
    EXPECT_EQ(m.items(prefs::kBuffer).back(), "8192");
    EXPECT_EQ(m.selection(prefs::kBuffer), 6); // 512
    EXPECT_EQ(m.items(prefs::kMidiInput),
              (std::vector<std::string>{"off", "Keys:port 0", "Pads:port 0"}));
    // "all" plus 16 channels. Index and channel number therefore agree, with 0 meaning all.
    EXPECT_EQ(m.items(prefs::kMidiInputChannel).size(), 17u);
    EXPECT_EQ(m.items(prefs::kMidiInputChannel)[0], "all");
    EXPECT_EQ(m.items(prefs::kMidiOutputChannel)[16], "16");
    // The first channel of a pair needs a neighbour above it, so a device with n channels offers n
    // - 1 choices: two inputs give just "1". The second list shows every channel.
    EXPECT_EQ(m.items(prefs::kInput1), (std::vector<std::string>{"1"}));
    EXPECT_EQ(m.items(prefs::kInput2), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(m.selection(prefs::kInput2), 1);
}

TEST_F(Preferences, SampleRatesAreThoseBothDevicesSupport) {
    PreferencesModel m(*session_);
    m.choose(prefs::kInputDevice, 1);  // hw:Mic,0: 48000, 96000
    m.choose(prefs::kOutputDevice, 1); // hw:Out,0: 48000, 96000
    EXPECT_EQ(m.items(prefs::kSampleRate), (std::vector<std::string>{"48000", "96000"}));
    // {48000, 96000} from the input and {44100, 48000} from the output leave 48000 alone.
    m.choose(prefs::kOutputDevice, 0); // hw:Card,0: 44100, 48000
    EXPECT_EQ(m.items(prefs::kSampleRate), (std::vector<std::string>{"48000"}));
    EXPECT_EQ(m.selection(prefs::kSampleRate), -1); // 44100 is stored but not offered
    // A choice goes straight into the session's record; OK and Apply decide about the stream and
    // the file later.
    m.choose(prefs::kSampleRate, 0);
    EXPECT_EQ(session_->settings().sampleRate, 48000);
}

// A JACK server runs at one rate: that is all the dialog offers, and it is
// the rate shown as chosen once audio started.
TEST_F(Preferences, UnderJackOnlyTheServersRateIsOffered) {
    PreferencesModel m(*session_);
    m.choose(prefs::kDriver, 1);
    EXPECT_EQ(m.items(prefs::kSampleRate), (std::vector<std::string>{"48000"}));
    // Until here the record still holds 44100. Starting the stream adopts the server's rate, after
    // which the list's single entry counts as selected.
    m.apply();
    EXPECT_EQ(session_->settings().sampleRate, 48000);
    EXPECT_EQ(m.selection(prefs::kSampleRate), 0);
}

TEST_F(Preferences, FirstChannelSetsThePairAndTheSecondRefusesItsOwnChoice) {
    PreferencesModel m(*session_);
    m.choose(prefs::kInputDevice, 1); // four inputs
    EXPECT_EQ(m.items(prefs::kInput1), (std::vector<std::string>{"1", "2", "3"}));
    // Index 2 is channel 3, and the second channel follows as 3 + 1 = 4. Choosing another second
    // channel below is ignored, and the selection stays on index 3, channel 4.
    m.choose(prefs::kInput1, 2);
    EXPECT_EQ(session_->settings().input1, 3);
    EXPECT_EQ(session_->settings().input2, 4);
    m.choose(prefs::kInput2, 0);
    EXPECT_EQ(session_->settings().input2, 4);
    EXPECT_EQ(m.selection(prefs::kInput2), 3);

    m.choose(prefs::kOutputDevice, 1); // eight outputs
    m.choose(prefs::kOutput1, 6);
    EXPECT_EQ(session_->settings().output1, 7);
    EXPECT_EQ(session_->settings().output2, 8);
    m.choose(prefs::kOutput2, 1);
    EXPECT_EQ(session_->settings().output2, 8);

    // A new device puts its channels back to 1/2.
    m.choose(prefs::kInputDevice, 0);
    EXPECT_EQ(session_->settings().input1, 1);
    EXPECT_EQ(session_->settings().input2, 2);
    m.choose(prefs::kOutputDevice, 0);
    EXPECT_EQ(session_->settings().output1, 1);
    EXPECT_EQ(session_->settings().output2, 2);
}

TEST_F(Preferences, DriverSwitchClosesTheStreamAndRefillsTheListsAtOnce) {
    PreferencesModel m(*session_);
    m.choose(prefs::kInputDevice, 1);
    m.choose(prefs::kInput1, 1);
    m.choose(prefs::kOutputDevice, 1);
    m.choose(prefs::kOutput1, 3);
    log_.clear();
    m.choose(prefs::kDriver, drivers::kLowLatency);
    // Just a stop: the new driver is opened for its lists, but no stream starts until the user
    // applies or confirms.
    EXPECT_EQ(log_, (std::vector<std::string>{"stop"}));
    EXPECT_FALSE(session_->audioRunning());
    const HostSettings& s = session_->settings();
    EXPECT_EQ(s.driver, 1);
    EXPECT_EQ(s.inputDevice, "system");
    EXPECT_EQ(s.outputDevice, "system");
    EXPECT_EQ(s.output1, 1);
    EXPECT_EQ(s.output2, 2);
    EXPECT_EQ(s.input1, 2); // only the output pair is reset
    EXPECT_EQ(m.items(prefs::kOutputDevice), (std::vector<std::string>{"system"}));
    EXPECT_EQ(m.items(prefs::kSampleRate), (std::vector<std::string>{"48000"}));
    // Under JACK the input list is disabled and shows the output device.
    EXPECT_FALSE(m.enabled(prefs::kInputDevice));
    EXPECT_EQ(m.items(prefs::kInputDevice)[static_cast<size_t>(m.selection(prefs::kInputDevice))],
              "system");
    // Choosing the same driver again changes nothing.
    const int made = backendsMade_;
    m.choose(prefs::kDriver, drivers::kLowLatency);
    EXPECT_EQ(backendsMade_, made);
}

TEST_F(Preferences, ConfigButtonNeedsTheLowLatencyDriverWithAPanel) {
    {
        // The choice of JACK stays in the session's record when this dialog object goes away
        // without OK or Cancel, so the backend created after the block is JACK again.
        PreferencesModel m(*session_);
        EXPECT_FALSE(m.enabled(prefs::kConfig));
        m.choose(prefs::kDriver, 1);
        EXPECT_FALSE(m.enabled(prefs::kConfig)); // JACK has no panel of its own
    }
    // Changes the script, not the live backend, so a new backend has to be created before the
    // panel can be seen.
    jack_.panel = true;
    session_->createAudioBackend();
    PreferencesModel m(*session_);
    EXPECT_TRUE(m.enabled(prefs::kConfig));
    m.pressConfig(); // no stream runs: nothing opens
    EXPECT_EQ(current_->panelShown, 0);
    session_->settings().sampleRate = 48000;
    session_->startAudio();
    m.pressConfig();
    EXPECT_EQ(current_->panelShown, 1);
}

TEST_F(Preferences, OkRestartsOnlyWhenTheRecordDiffersAndThenWrites) {
    {
        PreferencesModel m(*session_);
        m.ok();
        EXPECT_TRUE(log_.empty());
    }
    {
        PreferencesModel m(*session_);
        m.choose(prefs::kBuffer, 0);
        // The record in memory already says 32 at this point; the file must still show the old
        // value.
        EXPECT_EQ(fileSettings().buffer, 512); // not written before OK
        m.ok();
        EXPECT_EQ(log_, (std::vector<std::string>{"stop", "reset at 44100", "start hw:Card,0"}));
        EXPECT_EQ(fileSettings().buffer, 32);
        EXPECT_EQ(current_->starts.back().buffer, 32);
    }
}

// No field has changed, so comparing records alone would do nothing. OK must also notice that no
// stream is running.
TEST_F(Preferences, OkAfterAFailedStartTriesAgain) {
    session_->stopAudio();
    PreferencesModel m(*session_);
    m.ok();
    EXPECT_TRUE(session_->audioRunning());
}

// After Apply the running stream and the file differ on purpose: the edit is heard but would not
// survive a restart of the program.
TEST_F(Preferences, ApplyRestartsWithTheEditsAndWritesNothing) {
    PreferencesModel m(*session_);
    m.choose(prefs::kOutputDevice, 1);
    m.apply();
    EXPECT_EQ(current_->starts.back().device, "hw:Out,0");
    EXPECT_EQ(fileSettings().outputDevice, "hw:Card,0");
    EXPECT_EQ(session_->runningSettings()->outputDevice, "hw:Out,0");
}

// Applying JACK changes the driver, devices and buffer and also moves the rate to 48000. Cancel
// must therefore bring back the whole record, reopen ALSA and restart at 44100. The file was never
// touched, so it still equals the old record.
TEST_F(Preferences, CancelRestoresTheSnapshotAndRestartsAudio) {
    const HostSettings before = session_->settings();
    PreferencesModel m(*session_);
    m.choose(prefs::kDriver, 1);
    m.choose(prefs::kBuffer, 1);
    m.apply();
    log_.clear();
    m.cancel();
    EXPECT_EQ(session_->settings(), before);
    EXPECT_EQ(log_, (std::vector<std::string>{"stop", "reset at 44100", "start hw:Card,0"}));
    EXPECT_EQ(session_->runningSettings(), before);
    EXPECT_EQ(fileSettings(), before);
}

TEST_F(Preferences, CancelWithoutChangesDoesNothing) {
    PreferencesModel m(*session_);
    // Picking the entry already selected must not count as an edit, or Cancel would interrupt the
    // sound for nothing.
    m.choose(prefs::kBuffer, m.selection(prefs::kBuffer));
    const int made = backendsMade_;
    m.cancel();
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(backendsMade_, made);
}

TEST_F(Preferences, CancelAfterSwitchingDriverAndBackRestartsTheClosedStream) {
    PreferencesModel m(*session_);
    m.choose(prefs::kDriver, 1);
    m.choose(prefs::kDriver, 0);
    // Makes the record equal to the snapshot, so a comparison of fields finds no change. The
    // stream closed by the driver switch must be reason enough to restart.
    session_->settings() = m.snapshot(); // the same fields as at opening
    m.cancel();
    EXPECT_TRUE(session_->audioRunning());
}

TEST_F(Preferences, MidiChoiceReopensAtOnceAndCancelLeavesThePortOpen) {
    PreferencesModel m(*session_);
    // Index 2 is the second port, since index 0 is "off".
    m.choose(prefs::kMidiInput, 2);
    EXPECT_EQ(midi_.openIn, "Pads:port 0");
    m.choose(prefs::kMidiInputChannel, 10);
    EXPECT_EQ(session_->settings().midiInputChannel, 10);
    m.cancel();
    EXPECT_EQ(session_->settings().midiInput, "off");
    EXPECT_EQ(midi_.openIn, "Pads:port 0");
    // The record already says "off" after Cancel while the port is still open. The choice must act
    // on the port even though the stored value does not change.
    m.choose(prefs::kMidiInput, 0);
    EXPECT_EQ(midi_.openIn, "");
}

TEST_F(Preferences, UnlistedMidiPortBecomesOffWhenTheDialogOpens) {
    session_->settings().midiOutput = "Synth:in";
    session_->saveSettings();
    // The session works on this MIDI object directly, not on a copy, so the port vanishes for it
    // at once. Opening the dialog then corrects the record and saves it.
    midi_.outs.clear();
    PreferencesModel m(*session_);
    EXPECT_EQ(session_->settings().midiOutput, "off");
    EXPECT_EQ(m.selection(prefs::kMidiOutput), 0);
    EXPECT_EQ(fileSettings().midiOutput, "off");
}

// A stored driver this build does not have (ASIO in the Windows build) opens
// the first listed driver instead, and the file is rewritten to say so.
TEST_F(Session, ADriverTheBuildLacksFallsBackToTheFirstAndTheFileIsRewritten) {
    writeFile("[audio]\ndriver=0\n");
    session_->loadSettings();
    // One above the highest known value, so it matches no driver in any build. It is set in memory
    // after loading, while the file still holds a valid driver.
    session_->settings().driver = drivers::kMaxValue + 1;
    session_->createAudioBackend();
    EXPECT_EQ(session_->settings().driver, drivers::kValues[0]);
    EXPECT_EQ(fileSettings().driver, drivers::kValues[0]);
    // The ALSA script lists four devices and the JACK script one, so the list size tells which
    // backend was opened.
    EXPECT_EQ(current_->list.size(), alsa_.list.size()) << "not the everyday driver's backend";
    PreferencesModel model(*session_);
    EXPECT_EQ(model.selection(prefs::kDriver), 0);
    EXPECT_TRUE(boxes_.empty());
}
