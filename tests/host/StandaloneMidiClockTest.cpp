#include <alsa/asoundlib.h>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <thread>

#include "StandaloneJackFixture.h"
#include "StepTraceLog.h"

using namespace std::chrono_literals;

namespace {

// A JACK MIDI sender of clock, each message written on its exact frame: clock
// at 120 bpm (1000 frames apart at 48 kHz) from the start, Start when asked,
// 32 sixteenths at 120 bpm, then 150 bpm (800 frames), and Stop after 64.
class ClockSender {
public:
    static constexpr int kSixteenthsAt120 = 32;
    static constexpr int kSixteenths = 64;

    ClockSender() {
        jack_status_t status;
        client_ = jack_client_open("corvane-test-clock", JackNoStartServer, &status);
        if (client_ == nullptr) return;
        port_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        ok_ = port_ != nullptr &&
              jack_set_process_callback(client_, &ClockSender::process, this) == 0 &&
              jack_activate(client_) == 0;
    }
    ~ClockSender() {
        if (client_ != nullptr) jack_client_close(client_);
    }
    bool ok() const { return ok_; }
    bool connected() const { return port_ != nullptr && jack_port_connected(port_) > 0; }
    void start() { startWanted_.store(true); }
    bool stopped() const { return stopped_.load(); }

private:
    static int process(jack_nframes_t frames, void* self) {
        static_cast<ClockSender*>(self)->run(frames);
        return 0;
    }
    void run(jack_nframes_t frames) {
        void* buffer = jack_port_get_buffer(port_, frames);
        jack_midi_clear_buffer(buffer);
        const double end = cycle_ + frames;
        if (!started_ && startWanted_.load() && nextClock_ < end) {
            started_ = true;
            put(buffer, nextClock_, 0xFA);
        }
        while (nextClock_ < end && !stopped_.load()) {
            if (started_ && clocks_ == 6 * kSixteenths) {
                put(buffer, nextClock_, 0xFC);
                stopped_.store(true);
                break;
            }
            put(buffer, nextClock_, 0xF8);
            const bool faster = started_ && clocks_ >= 6 * kSixteenthsAt120;
            if (started_) ++clocks_;
            nextClock_ += faster ? 800.0 : 1000.0;
        }
        cycle_ = end;
    }
    void put(void* buffer, double frame, unsigned char status) {
        jack_midi_event_write(buffer, static_cast<jack_nframes_t>(frame - cycle_), &status, 1);
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    bool ok_ = false;
    std::atomic<bool> startWanted_{false};
    std::atomic<bool> stopped_{false};
    // Process thread only.
    double cycle_ = 0.0;
    double nextClock_ = 0.0;
    bool started_ = false;
    int clocks_ = 0;
};

} // namespace

// The whole program in "Host Sync" driven by MIDI clock through JACK MIDI:
// one step on each of the sender's sixteenths, in order, at its spacing.
class StandaloneWithMidiClock : public StandaloneJackFixture {
protected:
    void TearDown() override {
        apps_.clear(); // corvane first, while its server still runs
        sender_.reset();
        StandaloneJackFixture::TearDown();
    }

    std::unique_ptr<ClockSender> sender_;
};

TEST_F(StandaloneWithMidiClock, HostSyncPlaysOneStepOnEachSixteenthOfTheClock) {
    if (alsaSequencerOpens()) GTEST_SKIP() << "corvane uses the ALSA sequencer here, not JACK MIDI";
    sender_ = std::make_unique<ClockSender>();
    ASSERT_TRUE(sender_->ok()) << "the test's clock sender did not start";
    writeSettings("[audio]\ndriver=1\nindev=Default Device\noutdev=Default Device\n"
                  "buffer=256\nsr=48000\n[midi]\nindev=corvane-test-clock:out\noutdev=off\n");
    startApp(server_, "corvane.log", {{"CORVANE_STEP_TRACE", "1"}});
    const auto window = x_->find("Corvane", 30s);
    ASSERT_TRUE(window) << "no main window";
    ASSERT_TRUE(waitUntil([&] { return sender_->connected(); }, 30s))
        << "corvane did not open the clock's port";

    // How many steps the trace holds once it has stood still for `still`
    // (0 when it never did within the generous time).
    const auto settledSteps = [&](std::chrono::milliseconds still) -> std::size_t {
        std::size_t count = tracedSteps(root_ / "corvane.log").size();
        auto lastChange = std::chrono::steady_clock::now();
        const bool settled = waitUntil(
            [&] {
                const std::size_t n = tracedSteps(root_ / "corvane.log").size();
                const auto now = std::chrono::steady_clock::now();
                if (n != count) {
                    count = n;
                    lastChange = now;
                }
                return now - lastChange >= still;
            },
            30s);
        return settled ? count : 0;
    };

    // "Host Sync", waited for on screen: the default pattern stops, as the
    // clock stands. Its last steps reach the trace a little later: the count
    // is taken once the trace stands still for longer than a step lasts.
    ASSERT_TRUE(switchToHostSync(*window));
    const std::size_t beforeStart = settledSteps(300ms);
    ASSERT_GT(beforeStart, 0u) << "the trace did not stand still after Host Sync";

    sender_->start();
    ASSERT_TRUE(waitUntil([&] { return sender_->stopped(); }, 60s)) << "the sender never stopped";
    // The trace is printed from the window's thread: wait until all is in.
    ASSERT_TRUE(waitUntil(
        [&] {
            return tracedSteps(root_ / "corvane.log").size() >=
                   beforeStart + ClockSender::kSixteenths;
        },
        30s));
    settledSteps(500ms); // and nothing more comes
    const auto all = tracedSteps(root_ / "corvane.log");
    const std::vector<TracedStep> run(all.begin() + static_cast<long>(beforeStart), all.end());
    ASSERT_EQ(run.size(), static_cast<std::size_t>(ClockSender::kSixteenths));
    // Steps 1 to 16 over and over, and the spacing of the sixteenths: 6000
    // frames at 120 bpm, 4800 at 150. The run's first step comes on the block
    // the run starts in, which knows no frame yet.
    // RtMidi hands corvane a JACK cycle's MIDI at once, stamped alike, so a
    // step lands on the period (256 frames) its clock came in: each gap is
    // judged to two periods (a late wake-up on a busy machine), their mean
    // over each tempo, which only the run's ends move, to 20 frames.
    double worst = 0.0;
    double sum[2] = {0.0, 0.0};
    int count[2] = {0, 0};
    for (std::size_t k = 0; k < run.size(); ++k) {
        EXPECT_EQ(run[k].step, static_cast<int>(k % 16)) << "step " << k;
        if (k < 2) continue;
        ASSERT_GE(run[k].frame, 0) << "step " << k;
        const double gap = static_cast<double>(run[k].frame - run[k - 1].frame);
        const int faster = k <= ClockSender::kSixteenthsAt120 ? 0 : 1;
        const double expected = faster == 0 ? 6000.0 : 4800.0;
        worst = std::max(worst, std::fabs(gap - expected));
        sum[faster] += gap;
        ++count[faster];
        EXPECT_NEAR(gap, expected, 2 * 256.0) << "step " << k;
    }
    EXPECT_NEAR(sum[0] / count[0], 6000.0, 20.0) << "mean gap at 120 bpm";
    EXPECT_NEAR(sum[1] / count[1], 4800.0, 20.0) << "mean gap at 150 bpm";
    RecordProperty("worst_gap_error_frames", std::to_string(worst));
    std::cerr << "worst gap error " << worst << " frames, mean gaps " << sum[0] / count[0]
              << " and " << sum[1] / count[1] << "\n";
}
