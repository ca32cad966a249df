#include <RtMidi.h>
#include <algorithm>
#include <alsa/asoundlib.h>
#include <cmath>
#include <jack/jack.h>
#include <thread>

#include "JackListening.h"
#include "JackRecorder.h"
#include "SignalAnalysis.h"
#include "StandaloneJackFixture.h"

using namespace std::chrono_literals;

// The whole program against a JACK server with the dummy driver: the default
// pattern sounds, a MIDI note plays in "Midi Play", the settings hold the
// resolved devices, a second start leaves, closing the window ends cleanly.
class StandaloneWithJack : public StandaloneJackFixture {
protected:
    void TearDown() override {
        apps_.clear(); // corvane first, while its server still runs
        keys_.reset();
        recorder_.reset();
        StandaloneJackFixture::TearDown();
    }

    std::unique_ptr<JackRecorder> recorder_;
    std::unique_ptr<RtMidiOut> keys_;
};

TEST_F(StandaloneWithJack, PlaysFollowsMidiStaysSingleAndClosesCleanly) {
    // A MIDI keyboard for corvane to open by name.
    keys_ = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "corvane-test-keys");
    keys_->openVirtualPort("out");
    writeSettings("[audio]\ndriver=1\nindev=Default Device\noutdev=Default Device\n"
                  "buffer=256\nsr=48000\n[midi]\nindev=corvane-test-keys:out\noutdev=off\n");

    ChildProcess& app = startApp(server_, "corvane.log");
    const auto window = x_->find("Corvane", 30s);
    ASSERT_TRUE(window) << "no main window";

    recorder_ = std::make_unique<JackRecorder>("corvane-test-recorder", 45.0);
    ASSERT_TRUE(recorder_->ok());
    ASSERT_EQ(recorder_->sampleRate(), 48000);
    bool connected = false;
    for (int i = 0; i < 100 && !connected; ++i) {
        connected = recorder_->connectFrom("Corvane:outport 0");
        if (!connected) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(connected) << "no port Corvane:outport 0";

    // The default pattern: key 36 on every sixteenth at 120 bpm. The
    // instrument's own clock (a sixteenth, 6000 frames at 48 kHz, through the
    // device callback) is checked without a server in BlockAdapterTest;
    // here the audio path: gaps heard without an xrun near them are that
    // clock to the frame. On a loaded machine the server
    // reports xruns, and a period lost or repeated there shortens or
    // lengthens the gap it falls into: those gaps are not judged.
    {
        const auto heard = jack_listening::listenToPattern(*recorder_, 4, 30s);
        ASSERT_GE(heard.notes, 9u) << "the default pattern is not heard";
        EXPECT_NEAR(signal_analysis::median(heard.pitches), 65.41, 65.41 * 0.02);
        for (double gap : heard.cleanGaps)
            EXPECT_NEAR(gap, 6000.0, 2.0)
                << "gaps without an xrun near them: " << ::testing::PrintToString(heard.cleanGaps);
        RecordProperty("xruns_while_listening", std::to_string(heard.xruns));
        RecordProperty("gaps_judged", std::to_string(heard.cleanGaps.size()));
        std::cerr << "timing judged on " << heard.cleanGaps.size()
                  << " gaps without an xrun near them; the server reported " << heard.xruns
                  << " xruns while the pattern was heard (gaps near them: "
                  << ::testing::PrintToString(heard.damagedGaps) << ")\n";
    }

    // The file now names the devices the defaults resolved to.
    const std::string settings = readSettings();
    EXPECT_NE(settings.find("[audio]\ndriver=1\nindev=system\noutdev=system\n"), std::string::npos)
        << settings;
    EXPECT_NE(settings.find("[midi]\nindev=corvane-test-keys:out\n"), std::string::npos)
        << settings;

    // "Midi Play", once the window shows it, then a note from the keyboard:
    // G2, about 98 Hz.
    if (alsaSequencerOpens()) {
        std::cerr << "corvane uses the ALSA sequencer here; the JACK MIDI part is skipped\n";
    } else {
        ASSERT_TRUE(switchToMidiPlay(*window)) << "the window did not show \"Midi Play\"";
        EXPECT_NEAR(jack_listening::heldNotePitch(*recorder_, *keys_, 43), 98.0, 98.0 * 0.02);
    }

    // A second start raises the first and leaves.
    ChildProcess& second = startApp(server_, "second.log");
    EXPECT_EQ(second.wait(20s), 0);
    EXPECT_TRUE(app.running());

    // Closing the window ends the program with status 0.
    x_->requestClose(*window);
    EXPECT_EQ(app.wait(20s), 0);
}

// With both MIDI ports "off" the program adds no MIDI client to the JACK graph:
// jack_lsp shows Corvane's audio ports beside the server's own, and no client
// of the MIDI names exists, not even one without ports.
TEST_F(StandaloneWithJack, MidiOffMakesNoMidiClients) {
    writeSettings("[audio]\ndriver=1\nindev=Default Device\noutdev=Default Device\n"
                  "buffer=256\nsr=48000\n[midi]\nindev=off\noutdev=off\n");
    ChildProcess& app = startApp(server_, "corvane.log");
    const auto window = x_->find("Corvane", 30s);
    ASSERT_TRUE(window) << "no main window";

    jack_status_t status;
    jack_client_t* probe =
        jack_client_open("corvane-test-lister", JackOptions(JackNoStartServer | JackServerName),
                         &status, server_.c_str());
    ASSERT_NE(probe, nullptr);
    bool audio = false;
    for (int i = 0; i < 100 && !audio; ++i) {
        audio = jack_port_by_name(probe, "Corvane:outport 0") != nullptr;
        if (!audio) std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(audio) << "no port Corvane:outport 0";
    for (const char* name : {"Corvane MIDI in", "Corvane MIDI out"}) {
        char* uuid = jack_get_uuid_for_client_name(probe, name);
        EXPECT_EQ(uuid, nullptr) << "a client " << name << " exists with MIDI off";
        if (uuid != nullptr) jack_free(uuid);
    }
    jack_client_close(probe);

    const auto listing = root_ / "jack_lsp.txt";
    ChildProcess lsp({"jack_lsp", "-s", server_}, {}, listing.string());
    ASSERT_EQ(lsp.wait(10s), 0);
    std::ifstream in(listing);
    std::vector<std::string> ports;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) ports.push_back(line);
    ASSERT_FALSE(ports.empty());
    for (const std::string& port : ports)
        EXPECT_TRUE(port.starts_with("Corvane:") || port.starts_with("system:")) << port;

    x_->requestClose(*window);
    EXPECT_EQ(app.wait(20s), 0);
}
