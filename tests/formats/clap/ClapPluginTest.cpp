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
    std::size_t nextNote = 0;
    std::size_t nextChange = 0;
    std::size_t call = 0;
    for (int64_t start = 0; start < total; ++call) {
        const auto frames =
            static_cast<uint32_t>(std::min<int64_t>(sizes[call % sizes.size()], total - start));
        const int64_t end = start + frames;
        std::vector<ClapTestHost::Event> events;
        // Parameter changes first at a shared frame, as corvane-render applies
        // them before the block's MIDI.
        while (true) {
            const bool change = nextChange < changes.size() && changes[nextChange].frame < end;
            const bool note = nextNote < notes.size() && notes[nextNote].frame < end;
            if (change && (!note || changes[nextChange].frame <= notes[nextNote].frame)) {
                const ParamChange& c = changes[nextChange++];
                events.push_back(ClapTestHost::paramValue(static_cast<uint32_t>(c.frame - start),
                                                          static_cast<clap_id>(c.index), c.value));
            } else if (note) {
                const Note& n = notes[nextNote++];
                const auto at = static_cast<uint32_t>(n.frame - start);
                if (n.midiDialect)
                    events.push_back(ClapTestHost::midi(at, n.velocity > 0 ? 0x90 : 0x80,
                                                        static_cast<uint8_t>(n.key),
                                                        static_cast<uint8_t>(n.velocity)));
                else if (n.velocity > 0)
                    events.push_back(ClapTestHost::noteOn(at, n.key, n.velocity / 127.0));
                else
                    events.push_back(ClapTestHost::noteOff(at, n.key));
            } else {
                break;
            }
        }
        clap_event_transport_t transport{};
        const bool hasTransport = transportAt(start, transport);
        ASSERT_TRUE(host.process(frames, events, hasTransport ? &transport : nullptr, left, right));
        host.serviceCallbacks();
        start = end;
    }
}

bool noTransport(int64_t, clap_event_transport_t&) {
    return false;
}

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
    const MidiPlayCase& c = GetParam();
    const auto frames = static_cast<int64_t>(c.rate); // one second
    const auto at = [&](double seconds) { return static_cast<int64_t>(seconds * c.rate); };
    // Notes in both dialects, one inside a block and one on a block's first
    // frame, a legato overlap and a parameter change while a note sounds.
    const std::vector<Note> notes = {
        {at(0.01) + 5, 36, 100, false}, {at(0.2), 36, 0, false},      {256, 0, 0, true},
        {at(0.25), 43, 127, true},      {at(0.4) + 1, 48, 60, false}, {at(0.45), 43, 0, true},
        {at(0.7), 48, 0, false},        {at(0.8) + 63, 40, 90, true}, {at(0.95), 40, 0, true},
    };
    std::vector<Note> sorted = notes;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Note& a, const Note& b) { return a.frame < b.frame; });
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
    playThrough(host, frames + kLatency, c.callSizes, sorted, changes, noTransport, left, right);

    ReferenceRenderJob job;
    job.sampleRate = c.rate;
    job.frames = frames;
    job.settings = {"Midi Play=1", "Waveform=1", "Drive=12"};
    job.eventsText = eventsFileText(sorted, changes);
    const StereoSignal reference = renderReference(CORVANE_RENDER_EXE, job);
    ASSERT_TRUE(reference.error.empty()) << reference.error;
    ASSERT_EQ(static_cast<int64_t>(reference.left.size()), frames);

    for (int i = 0; i < kLatency; ++i)
        ASSERT_EQ(left[static_cast<std::size_t>(i)], 0.0f) << "latency frame " << i;
    int64_t first = -1;
    EXPECT_EQ(mismatches(left, right, reference, frames, first), 0) << "first at frame " << first;
    EXPECT_GT(peak(left, 0, left.size()), 0.01); // the notes sound
}

INSTANTIATE_TEST_SUITE_P(RatesAndCallSizes, ClapMidiPlay,
                         ::testing::Values(MidiPlayCase{44100.0, {64}}, MidiPlayCase{48000.0, {1}},
                                           MidiPlayCase{8000.0, {37, 4096, 1, 100}},
                                           MidiPlayCase{192000.0, {4096}},
                                           MidiPlayCase{96000.0, {4095, 63, 65, 2}}),
                         [](const ::testing::TestParamInfo<MidiPlayCase>& info) {
                             std::string name =
                                 std::to_string(static_cast<int>(info.param.rate)) + "Hz";
                             for (const uint32_t size : info.param.callSizes)
                                 name += "_" + std::to_string(size);
                             return name;
                         });

// A pattern state in "Host Sync" (the cleared patterns' steps are all gated).
std::string hostSyncState() {
    Corvane c;
    c.parameterReset();
    c.setParameterFromUser(param::kHostSync, 1.0);
    c.setParameterFromUser(param::kCutOff, 900.0);
    return c.saveState();
}

TEST_F(ClapPlugin, HostSyncFollowsTheTransportRollingStoppedAfterAJumpAndAtANewTempo) {
    constexpr double kRate = 48000.0;
    constexpr int64_t kFrames = 48000 * 3;
    // 100 bpm: a beat of 28800 frames, a step (a sixteenth) of 0.15 s. The
    // transport changes at block boundaries, where a host call starts.
    const std::vector<TransportSegment> segments = {
        {0, true, 0.0, 100.0},          // rolling from the song's start
        {64 * 1000, false, 0.0, 100.0}, // stopped (position set below)
        {64 * 1500, true, 37.5, 100.0}, // rolling again after a jump
        {64 * 1800, true, 0.0, 150.0},  // on at 150 bpm (beats set below)
    };
    std::vector<TransportSegment> withStop = segments;
    withStop[1].startBeat = beatAt(segments, 64 * 1000, kRate);
    // Where the jumped transport stands at the tempo change: 37.5 beats and
    // 19200 frames of 28800 a beat.
    withStop[3].startBeat = 37.5 + 2.0 / 3.0;

    const std::string state = hostSyncState();
    ASSERT_TRUE(host.loadState(state));
    ASSERT_TRUE(host.activate(kRate));
    std::vector<float> left, right;
    // Irregular calls, cut at the transport changes.
    std::vector<uint32_t> sizes = {300, 1, 555, 64, 4096, 17};
    auto transportAt = [&](int64_t frame, clap_event_transport_t& t) {
        const TransportSegment& s = segmentAt(withStop, frame);
        t.header.size = sizeof t;
        t.header.type = CLAP_EVENT_TRANSPORT;
        t.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
                  (s.running ? CLAP_TRANSPORT_IS_PLAYING : 0);
        t.tempo = s.tempo;
        t.song_pos_beats = static_cast<clap_beattime>(std::llround(
            beatAt(withStop, frame, kRate) * static_cast<double>(CLAP_BEATTIME_FACTOR)));
        return true;
    };
    const int64_t total = kFrames + kLatency;
    for (std::size_t seg = 0; seg < withStop.size(); ++seg) {
        const int64_t from = withStop[seg].startFrame;
        const int64_t to = seg + 1 < withStop.size() ? withStop[seg + 1].startFrame : total;
        std::vector<float> l, r;
        playThrough(
            host, to - from, sizes, {}, {},
            [&](int64_t frame, clap_event_transport_t& t) { return transportAt(from + frame, t); },
            l, r);
        left.insert(left.end(), l.begin(), l.end());
        right.insert(right.end(), r.begin(), r.end());
    }

    const StereoSignal reference = renderWithTransport(state, kRate, kFrames, withStop);
    ASSERT_TRUE(reference.error.empty()) << reference.error;
    int64_t first = -1;
    EXPECT_EQ(mismatches(left, right, reference, kFrames, first), 0) << "first at frame " << first;

    // What the reference shows of the transport: sound while rolling, exact
    // silence while stopped once the stop's fade of 5 ms (240 frames) is over.
    const auto out = [](int64_t frame) { return static_cast<std::size_t>(frame + kLatency); };
    EXPECT_GT(peak(left, out(0), out(64 * 1000)), 0.01);
    EXPECT_EQ(peak(left, out(64 * 1000 + 240), out(64 * 1500)), 0.0);
    EXPECT_GT(peak(left, out(64 * 1500), out(kFrames)), 0.01);
}

TEST_F(ClapPlugin, StateRestoresIntoANewInstanceAndPlaysAlike) {
    host.flushParams({ClapTestHost::paramValue(0, param::kCutOff, 1234.0),
                      ClapTestHost::paramValue(0, param::kDecay, 900.0)});
    ASSERT_TRUE(host.loadState(hostSyncState()));
    host.flushParams({ClapTestHost::paramValue(0, param::kAccent, 80.0)});
    std::string saved;
    ASSERT_TRUE(host.saveState(saved));

    ClapTestHost second;
    std::string error;
    ASSERT_TRUE(second.load(CORVANE_CLAP_FILE, error)) << error;
    ASSERT_TRUE(second.loadState(saved));
    std::string again;
    ASSERT_TRUE(second.saveState(again));
    EXPECT_EQ(again, saved);

    const std::vector<TransportSegment> rolling = {{0, true, 0.0, 133.0}};
    auto transportAt = [&](int64_t frame, clap_event_transport_t& t) {
        t.header.size = sizeof t;
        t.header.type = CLAP_EVENT_TRANSPORT;
        t.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
                  CLAP_TRANSPORT_IS_PLAYING;
        t.tempo = 133.0;
        t.song_pos_beats = static_cast<clap_beattime>(std::llround(
            beatAt(rolling, frame, 44100.0) * static_cast<double>(CLAP_BEATTIME_FACTOR)));
        return true;
    };
    std::vector<float> l1, r1, l2, r2;
    ASSERT_TRUE(host.activate(44100.0));
    ASSERT_TRUE(second.activate(44100.0));
    playThrough(host, 44100, {512}, {}, {}, transportAt, l1, r1);
    playThrough(second, 44100, {333}, {}, {}, transportAt, l2, r2);
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(r1, r2);
    EXPECT_GT(peak(l1, 0, l1.size()), 0.01);
}

TEST_F(ClapPlugin, RefusesAMalformedStateAndKeepsItsOwn) {
    host.flushParams({ClapTestHost::paramValue(0, param::kCutOff, 777.0)});
    std::string before;
    ASSERT_TRUE(host.saveState(before));
    const std::vector<std::string> damaged = {
        "", "not a state", before.substr(0, before.size() / 2),
        std::string(before).replace(before.find("Corvane"), 7, "Forvane"),
        std::string(100000, '{')};
    for (const auto& bytes : damaged) {
        EXPECT_FALSE(host.loadState(bytes)) << bytes.substr(0, 40);
        std::string after;
        ASSERT_TRUE(host.saveState(after));
        EXPECT_EQ(after, before);
    }
}

TEST_F(ClapPlugin, ListsTheAutomatableParametersWithStableIdsAndFlushesWhileInactive) {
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
    EXPECT_FALSE(params->get_info(host.plugin(), static_cast<uint32_t>(expected.size()), &info));

    // Flushed while inactive: clamped and snapped as an edit, read back at once.
    host.flushParams({ClapTestHost::paramValue(0, param::kCutOff, 5000.0),
                      ClapTestHost::paramValue(0, param::kVolume, -12.34),
                      ClapTestHost::paramValue(0, param::kGridCell0, 1.0)});
    double value = 0.0;
    ASSERT_TRUE(params->get_value(host.plugin(), param::kCutOff, &value));
    EXPECT_EQ(value, 2394.0);
    ASSERT_TRUE(params->get_value(host.plugin(), param::kVolume, &value));
    EXPECT_NEAR(value, -12.3, 1e-9);
    // A grid cell is state, not a host parameter.
    EXPECT_FALSE(params->get_value(host.plugin(), param::kGridCell0, &value));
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
    Corvane learnt;
    learnt.parameterReset();
    ASSERT_TRUE(learnt.midiLearn().assign(74, param::kCutOff));
    ASSERT_TRUE(host.loadState(learnt.saveState()));
    ASSERT_TRUE(host.activate(48000.0));
    std::vector<float> left, right;
    const auto cutoff = static_cast<clap_id>(param::kCutOff);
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
    while (!ended() && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(host.process(1024, {}, nullptr, left, right));
        host.serviceCallbacks();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    double after = 0.0;
    ASSERT_TRUE(host.params()->get_value(host.plugin(), cutoff, &after));
    EXPECT_EQ(after, 2394.0) << "the controller's top is the knob's";
    std::vector<ClapTestHost::OutputEvent> heard = host.output();
    ASSERT_GE(heard.size(), 3u);
    EXPECT_EQ(heard.front(),
              (ClapTestHost::OutputEvent{CLAP_EVENT_PARAM_GESTURE_BEGIN, cutoff, 0.0}));
    EXPECT_EQ(heard.back(), (ClapTestHost::OutputEvent{CLAP_EVENT_PARAM_GESTURE_END, cutoff, 0.0}));
    EXPECT_EQ(heard[heard.size() - 2],
              (ClapTestHost::OutputEvent{CLAP_EVENT_PARAM_VALUE, cutoff, after}));
    for (std::size_t i = 1; i + 1 < heard.size(); ++i)
        EXPECT_EQ(heard[i].type, CLAP_EVENT_PARAM_VALUE) << i;
}
