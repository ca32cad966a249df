#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <jack/jack.h>
#include <jack/transport.h>
#include <mutex>
#include <sstream>
#include <thread>

#include "../formats/common/HostTransportModel.h"
#include "StandaloneJackFixture.h"
#include "StepTraceLog.h"
#include "TimebaseReading.h"

using namespace std::chrono_literals;

namespace {

constexpr double kRate = 48000.0;
constexpr int64_t kTempoChangeFrame = 192000; // bar 3 at 120 bpm
constexpr double kLocateBeat = 37.3;

// A JACK timebase master of the test's own: 120 bpm from the song's start,
// 150 from bar 3, 4/4, whole ticks (1920 to the beat) as the common masters
// give them. It also starts, locates and stops the transport.
class TimebaseMaster {
public:
    explicit TimebaseMaster(const HostTransportModel& model) : model_(model) {
        jack_status_t status;
        client_ = jack_client_open("corvane-test-master", JackNoStartServer, &status);
        if (client_ == nullptr) return;
        ok_ = jack_set_timebase_callback(client_, 0, &TimebaseMaster::fill, this) == 0 &&
              jack_set_xrun_callback(client_, &TimebaseMaster::xrun, this) == 0 &&
              jack_activate(client_) == 0;
    }
    ~TimebaseMaster() {
        if (client_ == nullptr) return;
        jack_transport_stop(client_);
        jack_release_timebase(client_);
        jack_client_close(client_);
    }
    bool ok() const { return ok_; }
    jack_client_t* client() { return client_; }

    bool clientListed(const char* name) {
        char* uuid = jack_get_uuid_for_client_name(client_, name);
        if (uuid == nullptr) return false;
        jack_free(uuid);
        return true;
    }
    // The transport frame on which the master's timeline reaches `beat`.
    int64_t frameOfBeat(double beat) const {
        double lo = 0.0, hi = 1e9;
        for (int i = 0; i < 100; ++i) {
            const double mid = 0.5 * (lo + hi);
            (model_.at(static_cast<int64_t>(mid)).beat < beat ? lo : hi) = mid;
        }
        return static_cast<int64_t>(std::ceil(hi));
    }
    jack_nframes_t frame() { return jack_get_current_transport_frame(client_); }
    // Transport frames at which the server reported an xrun.
    std::vector<int64_t> xruns() {
        const std::lock_guard<std::mutex> lock(xrunsLock_);
        return xruns_;
    }

private:
    static int xrun(void* self) {
        auto* master = static_cast<TimebaseMaster*>(self);
        const std::lock_guard<std::mutex> lock(master->xrunsLock_);
        master->xruns_.push_back(jack_get_current_transport_frame(master->client_));
        return 0;
    }

    static void fill(jack_transport_state_t, jack_nframes_t, jack_position_t* pos, int,
                     void* self) {
        const auto& model = static_cast<TimebaseMaster*>(self)->model_;
        const TransportReading r =
            timebaseReading(model.at(static_cast<int64_t>(pos->frame)), pos->frame);
        pos->valid = JackPositionBBT;
        pos->bar = r.bar;
        pos->beat = r.beat;
        pos->tick = r.tick;
        pos->bar_start_tick = 0.0;
        pos->beats_per_bar = static_cast<float>(r.beatsPerBar);
        pos->beat_type = static_cast<float>(r.beatType);
        pos->ticks_per_beat = r.ticksPerBeat;
        pos->beats_per_minute = r.beatsPerMinute;
    }

    const HostTransportModel& model_;
    jack_client_t* client_ = nullptr;
    bool ok_ = false;
    std::mutex xrunsLock_;
    std::vector<int64_t> xruns_;
};

} // namespace

// The whole program in "Host Sync" under JACK with a timebase master: its
// steps, as its own clock played them (CORVANE_STEP_TRACE), land on the
// master's sixteenths across a tempo change and a locate.
class StandaloneWithTransport : public StandaloneJackFixture {
protected:
    void TearDown() override {
        apps_.clear(); // corvane first, while its server still runs
        master_.reset();
        StandaloneJackFixture::TearDown();
    }

    // Waits until the trace holds a step on a transport frame at or past `frame`.
    bool waitForStepAt(int64_t frame, std::chrono::seconds timeout) {
        return waitUntil(
            [&] {
                const auto steps = framedSteps(root_ / "corvane.log");
                return !steps.empty() && steps.back().frame >= frame;
            },
            timeout);
    }

    std::unique_ptr<TimebaseMaster> master_;
};

TEST_F(StandaloneWithTransport,
       HostSyncStepsLandOnTheMastersSixteenthsAcrossATempoChangeAndALocate) {
    const HostTransportModel model(kRate,
                                   {{0, true, 0.0, 120.0}, {kTempoChangeFrame, true, 8.0, 150.0}});
    master_ = std::make_unique<TimebaseMaster>(model);
    ASSERT_TRUE(master_->ok()) << "the test's timebase master did not start";
    jack_transport_stop(master_->client());
    jack_transport_locate(master_->client(), 0);

    writeSettings("[audio]\ndriver=1\nindev=Default Device\noutdev=Default Device\n"
                  "buffer=256\nsr=48000\n[midi]\nindev=off\noutdev=off\n");
    startApp(server_, "corvane.log", {{"CORVANE_STEP_TRACE", "1"}});
    const auto window = x_->find("Corvane", 30s);
    ASSERT_TRUE(window) << "no main window";
    ASSERT_TRUE(waitUntil([&] { return master_->clientListed("Corvane transport"); }, 30s))
        << "Corvane opened no transport client";

    // "Host Sync", waited for on screen.
    ASSERT_TRUE(switchToHostSync(*window));

    // Rolling from the song's start over the tempo change, then a locate.
    jack_transport_start(master_->client());
    const int64_t beforeLocate = kTempoChangeFrame + 96000; // one second at 150
    ASSERT_TRUE(waitForStepAt(beforeLocate, 60s)) << "no step past frame " << beforeLocate;
    const int64_t locateFrame = master_->frameOfBeat(kLocateBeat);
    jack_transport_locate(master_->client(), static_cast<jack_nframes_t>(locateFrame));
    ASSERT_TRUE(waitForStepAt(locateFrame + 96000, 60s)) << "no step after the locate";
    jack_transport_stop(master_->client());

    const auto steps = framedSteps(root_ / "corvane.log");
    // Before and after the locate, judged against the master's own lines.
    std::vector<TracedStep> first, second;
    for (const TracedStep& s : steps)
        (s.frame >= locateFrame ? second : first).push_back(s);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    const auto lines = model.lines(locateFrame + 10 * 96000);
    // Half a tick at 120 bpm, and the frame: right after a start, a tempo
    // change or a locate; within a frame once the master's ticks have
    // narrowed the position down (half a second later). An xrun on the
    // loaded machine can cost the master more than one cycle, after which
    // the position is narrowed down afresh: lines in the half second after
    // one count as just after a change.
    const std::vector<int64_t> xruns = master_->xruns();
    RecordProperty("xruns", std::to_string(xruns.size()));
    auto nearXrun = [&](double frame) {
        return std::any_of(xruns.begin(), xruns.end(), [&](int64_t x) {
            return frame >= static_cast<double>(x) - 512.0 &&
                   frame - static_cast<double>(x) < 24000.0;
        });
    };
    const double fresh = 0.5 * kRate * 60.0 / 120.0 / 1920.0 + 1.0;
    auto judge = [&](const std::vector<TracedStep>& run, int64_t runStart, const char* what) {
        // Every line from where the run starts to its last step has its
        // step: on the song's start (a line) the first step sounds at once.
        std::vector<HostTransportModel::Line> expected;
        for (const auto& l : lines)
            if (l.frame >= static_cast<double>(runStart) &&
                l.frame <= static_cast<double>(run.back().frame) + fresh)
                expected.push_back(l);
        ASSERT_EQ(run.size(), expected.size()) << what;
        for (std::size_t k = 0; k < run.size(); ++k) {
            const double off = std::fabs(static_cast<double>(run[k].frame) - expected[k].frame);
            const bool settled = !nearXrun(expected[k].frame) &&
                                 expected[k].frame - static_cast<double>(runStart) >= 24000.0 &&
                                 std::fabs(expected[k].frame - kTempoChangeFrame) >= 1.0 &&
                                 (expected[k].frame < kTempoChangeFrame ||
                                  expected[k].frame - kTempoChangeFrame >= 24000.0);
            EXPECT_LE(off, settled ? 1.0 + 1e-6 : fresh)
                << what << ": step " << k << " at " << run[k].frame << ", line at "
                << expected[k].frame;
            EXPECT_EQ(run[k].step, expected[k].step) << what << ": step " << k;
        }
        RecordProperty(std::string(what) + "_steps", std::to_string(run.size()));
    };
    judge(first, 0, "from the start over the tempo change");
    judge(second, locateFrame, "after the locate");
    // The first run reaches over the tempo change.
    EXPECT_GT(first.back().frame, kTempoChangeFrame);
}
