// The CLAP plug-in loaded from the build tree by a small host of its own,
// compared sample for sample with corvane-render and with the instrument
// driven directly.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "ClapTestHost.h"
#include "Corvane.h"
#include "FormatScenario.h"
#include "HostSyncReference.h"
#include "HostSyncScenario.h"
#include "ParameterIds.h"
#include "ReferenceRender.h"

namespace {

// Calls the plug-in over frames [0, total) with call lengths taken in turn
// from sizes, each call carrying the notes and parameter changes of its
// frames; transportAt (may be empty) gives the transport at a call's start.
template <class TransportAt>
void playThrough(ClapTestHost& host, int64_t total, const std::vector<uint32_t>& sizes,
                 const std::vector<Note>& notes, const std::vector<ParamChange>& changes,
                 TransportAt&& transportAt, std::vector<float>& left, std::vector<float>& right) {
    // The same two vectors go into each process call, so a caller finds the whole run in them
    // afterwards. A refused call makes the lambda return false and fails the assertion, which
    // leaves this helper but not the test that called it.
    ASSERT_TRUE(playInCalls(total, sizes, notes, changes, [&](const Call& call) {
        // Zeroed anew for each call, because transportOf fills in just the fields it needs and
        // relies on the rest being zero.
        clap_event_transport_t transport{};
        const bool hasTransport = transportAt(call.start, transport);
        if (!host.process(static_cast<uint32_t>(call.frames), ClapTestHost::eventsOf(call),
                          hasTransport ? &transport : nullptr, left, right))
            return false;
        // Main-thread requests are served between two audio calls on this one thread, so they fall
        // at the same place in the call sequence on each run.
        host.serviceCallbacks();
        return true;
    }));
}

// Returning false makes playThrough pass a null transport, as a host without a timeline would; the
// struct is left as it was.
bool noTransport(int64_t, clap_event_transport_t&) {
    return false;
}

// The transport of a host following the segments, at a call's first frame.
bool transportOf(const std::vector<TransportSegment>& segments, int64_t frame, double rate,
                 clap_event_transport_t& t) {
    const TransportSegment& s = segmentAt(segments, frame);
    t.header.size = sizeof t;
    t.header.type = CLAP_EVENT_TRANSPORT;
    // Tempo and beat position are declared valid while stopped too; the playing flag alone tells a
    // rolling transport from a stopped one.
    t.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
              (s.running ? CLAP_TRANSPORT_IS_PLAYING : 0);
    t.tempo = s.tempo;
    // CLAP carries beats as fixed-point integers with 2^31 units to the beat, so beat 0.5 becomes
    // 1073741824. Rounding matters because a plain cast would cut a product just below a whole
    // unit down to the one beneath.
    t.song_pos_beats = static_cast<clap_beattime>(
        std::llround(beatAt(segments, frame, rate) * static_cast<double>(CLAP_BEATTIME_FACTOR)));
    return true;
}

// Loads the plug-in but leaves it inactive, so that each test can set parameters or state first
// and activate at the rate it needs. GoogleTest builds a new fixture for each test, hence a new
// host, and a fatal failure in SetUp keeps the test body from running.
class ClapPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(host.load(CORVANE_CLAP_FILE, error)) << error;
    }
    ClapTestHost host;
};

struct MidiPlayCase {
    double rate;
    std::vector<uint32_t> callSizes;
};

class ClapMidiPlay : public ::testing::TestWithParam<MidiPlayCase> {};

TEST_P(ClapMidiPlay, PlaysNotesAsTheRendererDoes) {
    // The plug-in and the renderer get the same notes, changes and settings by different routes:
    // events and flushed parameters here, an events text and named settings there. Both sides must
    // be edited together.
    const MidiPlayCase& c = GetParam();
    const auto frames = static_cast<int64_t>(c.rate); // one second
    // Turns seconds into a frame at the case's rate, dropping any fraction: 0.5 s is frame 22050
    // at 44100 Hz and 4000 at 8000 Hz.
    const auto at = [&](double seconds) { return static_cast<int64_t>(seconds * c.rate); };
    // Notes in both dialects, one inside a block and one on a block's first
    // frame, a legato overlap and a parameter change while a note sounds.
    const std::vector<Note> notes = {
        {at(0.01) + 5, 36, 100, false}, {at(0.2), 36, 0, false},      {256, 0, 0, true},
        {at(0.25), 43, 127, true},      {at(0.4) + 1, 48, 60, false}, {at(0.45), 43, 0, true},
        {at(0.7), 48, 0, false},        {at(0.8) + 63, 40, 90, true}, {at(0.95), 40, 0, true},
    };
    // The list is not in time order, and its order depends on the rate: the fixed frame 256 comes
    // before the first note at 44100 Hz (frame 446) but after it at 8000 Hz (frame 85). Sorting
    // puts the notes in frame order at each rate.
    std::vector<Note> sorted = notes;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Note& a, const Note& b) { return a.frame < b.frame; });
    // Each change falls while a key is held: 43 at 0.3 s, 48 at 0.5 s and 40 at 0.85 s. The odd 17
    // frames move the first one off a round position.
    const std::vector<ParamChange> changes = {{at(0.3) + 17, param::kCutOff, 1400.0},
                                              {at(0.5), param::kResonance, 85.0},
                                              {at(0.85), param::kVolume, -9.5}};

    ClapTestHost host;
    std::string error;
    ASSERT_TRUE(host.load(CORVANE_CLAP_FILE, error)) << error;
    // Set before activation, as a host restoring a session does.
    host.flushParams({ClapTestHost::paramValue(0, param::kMidiPlay, 1.0),
                      ClapTestHost::paramValue(0, param::kWaveform, 1.0),
                      ClapTestHost::paramValue(0, param::kDrive, 12.0)});
    ASSERT_TRUE(host.activate(c.rate));
    std::vector<float> left, right;
    // The output comes kLatency frames late, so that many more are played to get the full second
    // the renderer writes.
    playThrough(host, frames + kLatency, c.callSizes, sorted, changes, noTransport, left, right);

    // The delay must be exact silence, not merely quiet, before the rest is compared with the
    // render.
    for (int i = 0; i < kLatency; ++i)
        ASSERT_EQ(left[static_cast<std::size_t>(i)], 0.0f) << "latency frame " << i;
    ReferenceRenderJob job;
    job.sampleRate = c.rate;
    job.frames = frames;
    // The same three values as flushed into the plug-in above, here by name.
    job.settings = {"Midi Play=1", "Waveform=1", "Drive=12"};
    job.eventsText = eventsFileText(sorted, changes);
    expectPlayedLikeTheRenderer(left, right, CORVANE_RENDER_EXE, job);
}

// The sizes run from single frames to 4096, with 63 and 65 on either side of 64. In the 8000 Hz
// case the second call covers frames 37 to 4132 and so holds six notes and two parameter changes,
// each of which must keep its own offset within the call.
INSTANTIATE_TEST_SUITE_P(RatesAndCallSizes, ClapMidiPlay,
                         ::testing::Values(MidiPlayCase{44100.0, {64}}, MidiPlayCase{48000.0, {1}},
                                           MidiPlayCase{8000.0, {37, 4096, 1, 100}},
                                           MidiPlayCase{192000.0, {4096}},
                                           MidiPlayCase{96000.0, {4095, 63, 65, 2}}),
                         [](const ::testing::TestParamInfo<MidiPlayCase>& info) {
                             // GoogleTest needs a distinct name for each case in the suite; rate
                             // and call sizes together provide it.
                             return rateAndCallSizesName(info.param.rate, info.param.callSizes);
                         });

TEST_F(ClapPlugin, HostSyncFollowsTheTransportRollingStoppedAfterAJumpAndAtANewTempo) {
    const std::vector<TransportSegment> segments = host_sync::transport();
    const std::string state = host_sync::state();
    ASSERT_TRUE(host.loadState(state));
    ASSERT_TRUE(host.activate(host_sync::kRate));
    std::vector<float> left, right;
    // Irregular calls, cut at the transport changes.
    std::vector<uint32_t> sizes = {300, 1, 555, 64, 4096, 17};
    // The extra frames bring out the end of the scene, which the latency holds back.
    const int64_t total = host_sync::kFrames + kLatency;
    for (std::size_t seg = 0; seg < segments.size(); ++seg) {
        const int64_t from = segments[seg].startFrame;
        // A segment ends where the next one starts, and the last runs to the end of the latency
        // tail. Since each segment is played by its own playThrough, no call spans a transport
        // change.
        const int64_t to = seg + 1 < segments.size() ? segments[seg + 1].startFrame : total;
        std::vector<float> l, r;
        playThrough(
            host, to - from, sizes, {}, {},
            [&](int64_t frame, clap_event_transport_t& t) {
                // playThrough counts from 0 within the segment, while the segment list uses frames
                // of the whole scene, so the start is added back.
                return transportOf(segments, from + frame, host_sync::kRate, t);
            },
            l, r);
        left.insert(left.end(), l.begin(), l.end());
        right.insert(right.end(), r.begin(), r.end());
    }
    host_sync::expectPlayedLikeTheInstrument(left, right, state);
}

TEST_F(ClapPlugin, StateRestoresIntoANewInstanceAndPlaysAlike) {
    host.flushParams({ClapTestHost::paramValue(0, param::kCutOff, 1234.0),
                      ClapTestHost::paramValue(0, param::kDecay, 900.0)});
    ASSERT_TRUE(host.loadState(host_sync::state()));
    // An edit on top of the loaded state, so the saved text has to carry both.
    host.flushParams({ClapTestHost::paramValue(0, param::kAccent, 80.0)});
    std::string saved;
    ASSERT_TRUE(host.saveState(saved));

    ClapTestHost second;
    std::string error;
    ASSERT_TRUE(second.load(CORVANE_CLAP_FILE, error)) << error;
    ASSERT_TRUE(second.loadState(saved));
    std::string again;
    ASSERT_TRUE(second.saveState(again));
    // Saving what was just loaded must give the same text, so nothing is lost or altered on the
    // way through.
    EXPECT_EQ(again, saved);

    const std::vector<TransportSegment> rolling = {{0, true, 0.0, 133.0}};
    auto transportAt = [&](int64_t frame, clap_event_transport_t& t) {
        return transportOf(rolling, frame, 44100.0, t);
    };
    std::vector<float> l1, r1, l2, r2;
    ASSERT_TRUE(host.activate(44100.0));
    ASSERT_TRUE(second.activate(44100.0));
    // The two instances are called with 512 and 333 frames at a time, so equal output also shows
    // that the sound does not depend on how the host cuts its calls.
    playThrough(host, 44100, {512}, {}, {}, transportAt, l1, r1);
    playThrough(second, 44100, {333}, {}, {}, transportAt, l2, r2);
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(r1, r2);
    // Two silent outputs would be equal as well; this makes sure something was played.
    EXPECT_GT(peak(l1, 0, l1.size()), 0.01);
}

TEST_F(ClapPlugin, RefusesAMalformedStateAndKeepsItsOwn) {
    host.flushParams({ClapTestHost::paramValue(0, param::kCutOff, 777.0)});
    std::string before;
    ASSERT_TRUE(host.saveState(before));
    // The whole saved text is compared after each refusal, so a load that had taken over some
    // values before finding the damage would be noticed.
    for (const std::string& bytes : damagedStates(before)) {
        EXPECT_FALSE(host.loadState(bytes)) << bytes.substr(0, 40);
        std::string after;
        ASSERT_TRUE(host.saveState(after));
        EXPECT_EQ(after, before);
    }
}

TEST_F(ClapPlugin, ListsTheAutomatableParametersWithStableIdsAndFlushesWhileInactive) {
    // An instrument of the test's own, used as the reference for names, ranges and defaults.
    Corvane table;
    const clap_plugin_params_t* params = host.params();
    // The sound, mode and pattern switches by their indices; "Pattern copy"
    // (334) does nothing and is not offered.
    std::vector<int> expected;
    for (int i = param::kCutOff; i <= param::kLoopSize; ++i)
        expected.push_back(i);
    expected.push_back(param::kPatternClear);
    expected.push_back(param::kPatternRandomize);
    ASSERT_EQ(params->count(host.plugin()), expected.size());
    for (uint32_t k = 0; k < expected.size(); ++k) {
        clap_param_info_t info{};
        ASSERT_TRUE(params->get_info(host.plugin(), k, &info));
        const IParam& p = *table.param(expected[k]);
        EXPECT_EQ(info.id, static_cast<clap_id>(expected[k]));
        EXPECT_EQ(std::string(info.name), p.displayName()); // "Resonance", not "Resonace"
        EXPECT_EQ(info.min_value, p.min());
        EXPECT_EQ(info.max_value, p.max());
        EXPECT_EQ(info.default_value, p.defaultValue());
        EXPECT_EQ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, p.kind() != IParam::Kind::Continuous);
        EXPECT_NE(info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
    }
    clap_param_info_t info{};
    // The index equal to the count is the first one past the end and must be refused.
    EXPECT_FALSE(params->get_info(host.plugin(), static_cast<uint32_t>(expected.size()), &info));

    // Flushed while inactive: clamped and snapped as an edit, read back at once.
    host.flushParams({ClapTestHost::paramValue(0, param::kCutOff, 5000.0),
                      ClapTestHost::paramValue(0, param::kVolume, -12.34),
                      ClapTestHost::paramValue(0, param::kGridCell0, 1.0)});
    double value = 0.0;
    ASSERT_TRUE(params->get_value(host.plugin(), param::kCutOff, &value));
    // 5000 is beyond the knob's range and is held at its top, 2394. The volume of -12.34 snaps to
    // -12.3, checked with a tolerance since tenths have no exact binary form.
    EXPECT_EQ(value, 2394.0);
    ASSERT_TRUE(params->get_value(host.plugin(), param::kVolume, &value));
    EXPECT_NEAR(value, -12.3, 1e-9);
    // A grid cell is state, not a host parameter.
    EXPECT_FALSE(params->get_value(host.plugin(), param::kGridCell0, &value));
    // The cell cannot be read through the parameter extension, so the saved state is loaded into a
    // bare instrument to see that the flushed 1.0 did not reach it.
    std::string saved;
    ASSERT_TRUE(host.saveState(saved));
    Corvane check;
    std::string reason;
    ASSERT_TRUE(check.loadState(saved, reason)) << reason;
    EXPECT_EQ(check.param(param::kGridCell0)->value(), 0.0);
    EXPECT_EQ(check.param(param::kCutOff)->value(), 2394.0);
}

} // namespace

// With no editor open, a learnt controller's run of moves still reaches the
// host as one gesture: begin, the values, and the end once the controller
// has rested.
TEST_F(ClapPlugin, TheHostHearsALearntControllersMovesAsOneGestureWithTheEditorClosed) {
    // The assignment of controller 74 is made in a separate instrument and reaches the plug-in
    // inside its state.
    Corvane learnt;
    learnt.parameterReset();
    ASSERT_TRUE(learnt.midiLearn().assign(74, param::kCutOff));
    ASSERT_TRUE(host.loadState(learnt.saveState()));
    ASSERT_TRUE(host.activate(48000.0));
    std::vector<float> left, right;
    const auto cutoff = static_cast<clap_id>(param::kCutOff);
    // Two moves in successive calls, about 21 ms of audio apart, must end up in the same gesture.
    for (const uint8_t value : {64, 127}) {
        ASSERT_TRUE(
            host.process(1024, {ClapTestHost::midi(0, 0xB0, 74, value)}, nullptr, left, right));
        host.serviceCallbacks();
    }
    // Blocks go on until the controller's rest ends the gesture.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto ended = [&] {
        return !host.output().empty() && host.output().back().type == CLAP_EVENT_PARAM_GESTURE_END;
    };
    // The deadline keeps a gesture that never ends from hanging the test; the checks below then
    // fail on the last event.
    while (!ended() && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(host.process(1024, {}, nullptr, left, right));
        host.serviceCallbacks();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    double after = 0.0;
    ASSERT_TRUE(host.params()->get_value(host.plugin(), cutoff, &after));
    EXPECT_EQ(after, 2394.0) << "the controller's top is the knob's";
    std::vector<ClapTestHost::OutputEvent> heard = host.output();
    // A begin, at least one value and an end. This also makes the access to the last but one event
    // valid.
    ASSERT_GE(heard.size(), 3u);
    EXPECT_EQ(heard.front(),
              (ClapTestHost::OutputEvent{CLAP_EVENT_PARAM_GESTURE_BEGIN, cutoff, 0.0}));
    EXPECT_EQ(heard.back(), (ClapTestHost::OutputEvent{CLAP_EVENT_PARAM_GESTURE_END, cutoff, 0.0}));
    EXPECT_EQ(heard[heard.size() - 2],
              (ClapTestHost::OutputEvent{CLAP_EVENT_PARAM_VALUE, cutoff, after}));
    // Anything but a value between the first and last event would mean a second gesture. How many
    // values arrive is left open; with four events, indices 1 and 2 are checked.
    for (std::size_t i = 1; i + 1 < heard.size(); ++i)
        EXPECT_EQ(heard[i].type, CLAP_EVENT_PARAM_VALUE) << i;
}
