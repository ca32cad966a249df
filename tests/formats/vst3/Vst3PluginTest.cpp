// corvane.vst3 loaded from the build tree by a small host of its own: the
// processor and controller made apart and connected, compared sample for
// sample with corvane-render and with the instrument driven directly.

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include <cmath>
#include <string>
#include <vector>

#include "Corvane.h"
#include "FormatScenario.h"
#include "HostSyncReference.h"
#include "HostSyncScenario.h"
#include "ParameterIds.h"
#include "ReferenceRender.h"
#include "Vst3CallInput.h"
#include "Vst3Conversions.h"
#include "Vst3TestHost.h"

namespace {

using vst3_input::normalizedOf;

// Calls the plug-in over frames [0, total) with call lengths taken in turn
// from sizes, each call carrying the notes and parameter points of its
// frames; the transport (null: none) gives the process context at a call's start.
void playThrough(Vst3TestHost& host, int64_t total, const std::vector<int32_t>& sizes,
                 const std::vector<Note>& notes, const std::vector<ParamChange>& changes,
                 const std::vector<TransportSegment>* transport, double rate,
                 std::vector<float>& left, std::vector<float>& right) {
    // A fatal failure in this helper ends only playThrough; the calling test goes on to its own
    // comparisons. The lambda's false result, a process call the plug-in refused, is what makes
    // playInCalls report failure.
    ASSERT_TRUE(playInCalls(total, sizes, notes, changes, [&](const Call& call) {
        v3_process_context context{};
        // The context describes the call's first frame only. A call that ran across a transport
        // change would carry the old segment to its end, so a caller with several segments has to
        // cut its calls at the changes.
        if (transport != nullptr) context = vst3_input::contextAt(*transport, call.start, rate);
        return host.process(static_cast<int32_t>(call.frames), vst3_input::notesOf(call),
                            vst3_input::pointsOf(call), transport != nullptr ? &context : nullptr,
                            left, right);
    }));
}

// GoogleTest builds a new fixture for each test, so no state, activation or output points carry
// over. The plug-in is only loaded here; a test that wants audio loads its state and activates the
// host itself.
class Vst3Plugin : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the host
    // without checking the load again.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(host.load(CORVANE_VST3_BUNDLE, error)) << error;
    }
    Vst3TestHost host;
};

// One run of the renderer comparison. The call sizes are used in turn and start over at the end of
// the list; doublePrecision chooses the sample size the host activates the plug-in with.
struct MidiPlayCase {
    double rate;
    std::vector<int32_t> callSizes;
    bool doublePrecision;
};

class Vst3MidiPlay : public ::testing::TestWithParam<MidiPlayCase> {};

// The same state text, notes and changes go two ways: through the plug-in in calls of the given
// sizes, and through the renderer program as a job. The two outputs are then compared, the
// plug-in's being late by its latency.
TEST_P(Vst3MidiPlay, PlaysNotesAndParameterPointsAsTheRendererDoes) {
    const MidiPlayCase& c = GetParam();
    const auto frames = static_cast<int64_t>(c.rate); // one second
    // Times are in seconds so that the scene keeps its shape at each rate; the added frames then
    // move an event off the round position. At 8000 Hz the first note falls on frame 80 + 5 = 85.
    const auto at = [&](double seconds) { return static_cast<int64_t>(seconds * c.rate); };
    // A note inside a block and one on a block's first frame, a legato
    // overlap, parameter points while a note sounds (two in one call).
    const std::vector<Note> notes = {
        {at(0.01) + 5, 36, 100, false}, {at(0.2), 36, 0, false},  {at(0.25), 43, 127, false},
        {at(0.4) + 1, 48, 60, false},   {at(0.45), 43, 0, false}, {at(0.7), 48, 0, false},
        {at(0.8) + 63, 40, 90, false},  {at(0.95), 40, 0, false},
    };
    // The first two points are 23 frames apart. At 192000 Hz with calls of 4096 they are frames
    // 57617 and 57640, both in the call starting at 57344, at offsets 273 and 296. With calls of
    // one frame they can never share a call.
    const std::vector<ParamChange> changes = {{at(0.3) + 17, param::kCutOff, 1400.0},
                                              {at(0.3) + 40, param::kVolume, -16.9},
                                              {at(0.5), param::kResonance, 85.0},
                                              {at(0.85), param::kVolume, -9.5}};
    const std::string state =
        stateWith({{param::kMidiPlay, 1.0}, {param::kWaveform, 1.0}, {param::kDrive, 12.0}});

    // This suite's fixture is empty, so the test loads a host of its own. The state goes in before
    // activation, so the settings are in place when the first call is processed.
    Vst3TestHost host;
    std::string error;
    ASSERT_TRUE(host.load(CORVANE_VST3_BUNDLE, error)) << error;
    ASSERT_TRUE(host.loadState(state));
    ASSERT_TRUE(host.activate(c.rate, c.doublePrecision));
    std::vector<float> left, right;
    // The run is kLatency frames longer than the renderer's, because the plug-in's output starts
    // that much later and its last frames would otherwise be missing.
    playThrough(host, frames + kLatency, c.callSizes, notes, changes, nullptr, c.rate, left, right);

    // The frames before the delayed output begins must be exactly zero, not merely quiet.
    for (int i = 0; i < kLatency; ++i)
        ASSERT_EQ(left[static_cast<std::size_t>(i)], 0.0f) << "latency frame " << i;
    // The job's length leaves the latency out, while left and right are handed over whole, with
    // the latency frames still at their start. The 64-bit runs also arrive in float vectors, so
    // one comparison serves both sample sizes.
    ReferenceRenderJob job;
    job.sampleRate = c.rate;
    job.frames = frames;
    job.stateText = state;
    job.eventsText = eventsFileText(notes, changes);
    expectPlayedLikeTheRenderer(left, right, CORVANE_RENDER_EXE, job);
}

// The sizes cover single frames, an even 64, the longest call of 4096 and uneven mixes. In the
// 8000 Hz case the calls start at frames 0, 37, 4133, 4134 and 4234, so event offsets and call
// borders keep shifting against each other.
INSTANTIATE_TEST_SUITE_P(RatesCallSizesAndSampleSizes, Vst3MidiPlay,
                         ::testing::Values(MidiPlayCase{44100.0, {64}, false},
                                           MidiPlayCase{48000.0, {1}, false},
                                           MidiPlayCase{8000.0, {37, 4096, 1, 100}, false},
                                           MidiPlayCase{192000.0, {4096}, true},
                                           MidiPlayCase{96000.0, {4095, 63, 65, 2}, true}),
                         [](const ::testing::TestParamInfo<MidiPlayCase>& info) {
                             return rateAndCallSizesName(info.param.rate, info.param.callSizes) +
                                    (info.param.doublePrecision ? "_64bit" : "_32bit");
                         });

// Each transport segment is played by its own playThrough on one host that stays active, so the
// instrument carries its state over every change. The collected output is checked as one stream at
// the end.
TEST_F(Vst3Plugin, HostSyncFollowsTheTransportRollingStoppedAfterAJumpAndAtANewTempo) {
    const std::vector<TransportSegment> segments = host_sync::transport();
    const std::string state = host_sync::state();
    ASSERT_TRUE(host.loadState(state));
    ASSERT_TRUE(host.activate(host_sync::kRate));
    std::vector<float> left, right;
    const int64_t total = host_sync::kFrames + kLatency;
    // Irregular calls, cut at the transport changes.
    for (std::size_t seg = 0; seg < segments.size(); ++seg) {
        const int64_t from = segments[seg].startFrame;
        // The last segment has no successor and runs to the total, which includes the extra
        // latency frames.
        const int64_t to = seg + 1 < segments.size() ? segments[seg + 1].startFrame : total;
        // playThrough counts its frames from 0 each time, so the whole transport is moved until
        // this segment starts at 0. With starts at 0, 1000 and 3000, the second pass sees -1000, 0
        // and 2000 and plays 2000 frames.
        std::vector<TransportSegment> shifted = segments;
        for (auto& s : shifted)
            s.startFrame -= from;
        playThrough(host, to - from, {300, 1, 555, 64, 4096, 17}, {}, {}, &shifted,
                    host_sync::kRate, left, right);
    }
    host_sync::expectPlayedLikeTheInstrument(left, right, state);
}

TEST_F(Vst3Plugin, StateRestoresIntoANewInstanceAndPlaysAlike) {
    const std::string state = stateWith({{param::kHostSync, 1.0},
                                         {param::kCutOff, 1234.0},
                                         {param::kDecay, 900.0},
                                         {param::kAccent, 80.0}});
    // The text must come back character for character, so whatever saveState writes has to match
    // what stateWith produces, order and number format included.
    ASSERT_TRUE(host.loadState(state));
    std::string saved;
    ASSERT_TRUE(host.saveState(saved));
    EXPECT_EQ(saved, state); // the same document the other formats and .corvane files hold

    Vst3TestHost second;
    std::string error;
    ASSERT_TRUE(second.load(CORVANE_VST3_BUNDLE, error)) << error;
    ASSERT_TRUE(second.loadState(saved));
    std::string again;
    ASSERT_TRUE(second.saveState(again));
    EXPECT_EQ(again, saved);
    // The controller followed the component's state.
    const auto* controller = reinterpret_cast<const v3_edit_controller_cpp*>(*second.controller());
    // The component and the controller are separate objects with their own values. Reading the
    // controller shows that the loaded state reached it as well.
    EXPECT_DOUBLE_EQ(controller->ctrl.get_parameter_normalised(second.controller(), param::kCutOff),
                     normalizedOf(param::kCutOff, 1234.0));

    const std::vector<TransportSegment> rolling = {{0, true, 0.0, 133.0}};
    std::vector<float> l1, r1, l2, r2;
    ASSERT_TRUE(host.activate(44100.0));
    // The two instances differ in sample size and in call length, 512 against 333 frames, yet the
    // outputs must be equal sample for sample. The sound may therefore depend on neither.
    ASSERT_TRUE(second.activate(44100.0, true));
    playThrough(host, 44100, {512}, {}, {}, &rolling, 44100.0, l1, r1);
    playThrough(second, 44100, {333}, {}, {}, &rolling, 44100.0, l2, r2);
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(r1, r2);
    // Two silent outputs would also be equal, so this makes sure that something was played.
    EXPECT_GT(peak(l1, 0, l1.size()), 0.01);
}

TEST_F(Vst3Plugin, RefusesAMalformedStateAndKeepsItsOwn) {
    ASSERT_TRUE(host.loadState(stateWith({{param::kCutOff, 777.0}})));
    std::string before;
    ASSERT_TRUE(host.saveState(before));
    const auto* controller = reinterpret_cast<const v3_edit_controller_cpp*>(*host.controller());
    // The damaged texts are tried one after another on the same instance, so its state has to
    // survive each refusal and not just the first. Component and controller are both checked,
    // since either could have taken part of a refused state.
    for (const std::string& bytes : damagedStates(before)) {
        EXPECT_FALSE(host.loadState(bytes)) << bytes.substr(0, 40);
        std::string after;
        ASSERT_TRUE(host.saveState(after));
        EXPECT_EQ(after, before);
        EXPECT_DOUBLE_EQ(
            controller->ctrl.get_parameter_normalised(host.controller(), param::kCutOff),
            normalizedOf(param::kCutOff, 777.0));
    }
}

TEST_F(Vst3Plugin, ListsTheAutomatableParametersWithTheClapIdsTitlesUnitsStepsAndTexts) {
    Corvane table;
    // A parameter's id is its index in the table, while its place in the host's list counts only
    // the automatable ones. If index 2 were not automatable, place 2 would hold id 3.
    std::vector<int> expected;
    for (int i = 0; i < table.paramCount(); ++i)
        if (table.param(i)->canAutomate()) expected.push_back(i);
    const auto* c = reinterpret_cast<const v3_edit_controller_cpp*>(*host.controller());
    v3_edit_controller** self = host.controller();
    // The automatable parameters, then the hidden ones MIDI controllers map
    // to: 0..119 (for MIDI learn), 120 and 123.
    ASSERT_EQ(c->ctrl.get_parameter_count(self), static_cast<int32_t>(expected.size() + 122));
    for (std::size_t k = 0; k < expected.size(); ++k) {
        v3_param_info info{};
        ASSERT_EQ(c->ctrl.get_parameter_info(self, static_cast<int32_t>(k), &info), V3_OK);
        const IParam& p = *table.param(expected[k]);
        EXPECT_EQ(info.param_id, static_cast<v3_param_id>(expected[k]));
        EXPECT_EQ(vst3::fromUtf16(info.title, 128), p.displayName());
        EXPECT_EQ(vst3::fromUtf16(info.units, 128), p.label());
        // The flags are compared as a whole, so an extra one, such as hidden, fails too.
        EXPECT_EQ(info.flags, V3_PARAM_CAN_AUTOMATE);
        // VST3 counts the steps between values, not the values: a switch has 1, an integer from 1
        // to 16 has 15, and 0 means continuous.
        const int32_t steps = p.kind() == IParam::Kind::Switch ? 1
                              : p.kind() == IParam::Kind::Integer
                                  ? static_cast<int32_t>(p.max() - p.min())
                                  : 0;
        EXPECT_EQ(info.step_count, steps) << p.name();
        EXPECT_DOUBLE_EQ(info.default_normalised_value, p.toNormalized(p.defaultValue()));
    }
    for (int32_t k = 0; k < 122; ++k) {
        v3_param_info info{};
        ASSERT_EQ(
            c->ctrl.get_parameter_info(self, static_cast<int32_t>(expected.size()) + k, &info),
            V3_OK);
        EXPECT_NE(info.flags & V3_PARAM_IS_HIDDEN, 0);
        EXPECT_EQ(info.flags & V3_PARAM_CAN_AUTOMATE, 0);
        // The first 121 hidden parameters carry controllers 0 to 120 in order. The last, k = 121,
        // skips to 123, which gives the 122 added to the count above.
        EXPECT_EQ(info.param_id, vst3::kControllerParamBase + (k < 121 ? k : 123));
    }

    // Texts both ways, as the editor's readouts show them.
    struct TextCase {
        int index;
        double plain;
        const char* shown;
    };
    for (const TextCase& t :
         {TextCase{param::kCutOff, 1400.0, "1400 Hz"}, TextCase{param::kVolume, -16.9, "-16.9 dB"},
          TextCase{param::kHostSync, 1.0, "on"}, TextCase{param::kWaveform, 0.0, "off"},
          TextCase{param::kLoopSize, 7.0, "7"},
          // Values whose trip through 0..1 misses them by a last bit
          // (7.000000000000001, -54.099999999999994, 94.99999999999999).
          TextCase{param::kResonance, 7.0, "7 %"}, TextCase{param::kVolume, -54.1, "-54.1 dB"},
          TextCase{param::kTempo, 95.0, "95 bpm"}}) {
        const auto id = static_cast<v3_param_id>(t.index);
        const double n = normalizedOf(t.index, t.plain);
        v3_str_128 text{};
        ASSERT_EQ(c->ctrl.get_parameter_string_for_value(self, id, n, text), V3_OK);
        EXPECT_EQ(vst3::fromUtf16(text, 128), t.shown);
        // The start value lies outside 0..1, so a call that reports success without writing a
        // result is noticed. The text parsed is the one just shown, unit included.
        double back = -1.0;
        ASSERT_EQ(c->ctrl.get_parameter_value_for_string(self, id, text, &back), V3_OK);
        EXPECT_DOUBLE_EQ(back, n) << t.shown;
        // The plain value a host shows is the one a user would type.
        EXPECT_EQ(c->ctrl.normalised_parameter_to_plain(self, id, n), t.plain) << t.shown;
    }
    v3_str_128 junk{};
    vst3::copyUtf16(junk, 128, "loud");
    double ignored = 0.0;
    EXPECT_NE(c->ctrl.get_parameter_value_for_string(self, param::kCutOff, junk, &ignored), V3_OK);
    // Grid cells are state, not host parameters.
    v3_str_128 text{};
    // The grid cell has an index in the instrument's table like the other parameters, but the
    // controller must refuse that index as an id, for reading its text and for setting it.
    EXPECT_NE(c->ctrl.get_parameter_string_for_value(self, param::kGridCell0, 1.0, text), V3_OK);
    EXPECT_NE(c->ctrl.set_parameter_normalised(self, param::kGridCell0, 1.0), V3_OK);
}

// A song whose Cut off learnt controller 74: the host passes the controller
// as its mapped parameter, and the knob follows it (applied by the
// instrument's idle call on the plug-in's service thread, no window open),
// and the host hears the knob's new value as an output parameter change.
TEST_F(Vst3Plugin, ALearntControllerReachesItsKnobThroughItsMappedParameter) {
    Corvane song;
    song.parameterReset();
    // The pairing is made in a separate instrument and reaches the plug-in only inside the saved
    // state.
    song.midiLearn().assign(74, param::kCutOff);
    ASSERT_TRUE(host.loadState(song.saveState()));
    ASSERT_TRUE(host.activate(44100.0));
    std::vector<float> left, right;
    ASSERT_TRUE(
        host.process(64, {}, {{0, vst3::kControllerParamBase + 74, 1.0}}, nullptr, left, right));
    // The knob moves on another thread in real time, so the test polls. The deadline turns a
    // change that never comes into failed expectations instead of an endless loop.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    double cutoff = 0.0;
    while (std::chrono::steady_clock::now() < end) {
        ASSERT_TRUE(host.process(64, {}, {}, nullptr, left, right));
        std::string state;
        ASSERT_TRUE(host.saveState(state));
        // The state is loaded into a second instrument to read the knob's plain value, which tests
        // the component itself and not the controller's copy.
        Corvane copy;
        std::string reason;
        ASSERT_TRUE(copy.loadState(state, reason)) << reason;
        cutoff = copy.param(param::kCutOff)->value();
        // Both conditions are needed: the saved state can show the new value before a process call
        // has delivered the output point.
        if (cutoff == 2394.0 && !host.outputPoints().empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(cutoff, 2394.0) << "the controller's top is the knob's";
    ASSERT_EQ(host.outputPoints().size(), 1u);
    EXPECT_EQ(host.outputPoints()[0].id, static_cast<v3_param_id>(param::kCutOff));
    EXPECT_EQ(host.outputPoints()[0].normalized, 1.0);
    // The point sits on the last frame of a 64-frame call, offsets running from 0 to 63.
    EXPECT_EQ(host.outputPoints()[0].frame, 63);
}

TEST_F(Vst3Plugin, MapsControllers0To120And123AndDescribesItsBusesAndLatency) {
    // The query hands out a reference of its own, which is given back by the release once the
    // mapping checks are done.
    auto** mapping = vst3::query<v3_midi_mapping>(host.controller(), v3_midi_mapping_iid);
    ASSERT_NE(mapping, nullptr);
    v3_param_id id = 0;
    EXPECT_EQ(vst3::methods(mapping).get_midi_controller_assignment(mapping, 0, 0, 120, &id),
              V3_OK);
    EXPECT_EQ(id, vst3::kAllSoundOffParam);
    // Asking on channel 5 instead of 0 shows that the mapping also answers for a channel other
    // than the first.
    EXPECT_EQ(vst3::methods(mapping).get_midi_controller_assignment(mapping, 0, 5, 123, &id),
              V3_OK);
    EXPECT_EQ(id, vst3::kAllNotesOffParam);
    // Every controller MIDI learn may pair has its parameter too; the other
    // channel mode messages have none.
    EXPECT_EQ(vst3::methods(mapping).get_midi_controller_assignment(mapping, 0, 0, 7, &id), V3_OK);
    EXPECT_EQ(id, vst3::kControllerParamBase + 7);
    // 128 is VST3's number for channel aftertouch, just past the MIDI controllers, and -1 lies
    // below them; neither may get a parameter.
    for (const int16_t none : {121, 122, 124, 127, 128, -1})
        EXPECT_NE(vst3::methods(mapping).get_midi_controller_assignment(mapping, 0, 0, none, &id),
                  V3_OK)
            << none;
    vst3::release(mapping);

    const auto* comp = reinterpret_cast<const v3_component_cpp*>(*host.component());
    v3_component** self = host.component();
    EXPECT_EQ(comp->comp.get_bus_count(self, V3_AUDIO, V3_OUTPUT), 1);
    EXPECT_EQ(comp->comp.get_bus_count(self, V3_AUDIO, V3_INPUT), 0);
    EXPECT_EQ(comp->comp.get_bus_count(self, V3_EVENT, V3_INPUT), 1);
    EXPECT_EQ(comp->comp.get_bus_count(self, V3_EVENT, V3_OUTPUT), 0);
    v3_bus_info info{};
    ASSERT_EQ(comp->comp.get_bus_info(self, V3_AUDIO, V3_OUTPUT, 0, &info), V3_OK);
    EXPECT_EQ(info.channel_count, 2);
    // The output is stereo only, so a host that proposes one mono output must be told no.
    v3_speaker_arrangement mono = V3_SPEAKER_M;
    EXPECT_NE(vst3::methods(host.processor())
                  .set_bus_arrangements(host.processor(), nullptr, 0, &mono, 1),
              V3_OK);
    EXPECT_EQ(vst3::methods(host.processor()).get_latency_samples(host.processor()), 64u);

    // The factory: one instrument and its controller.
    v3_plugin_factory** factory = host.factory();
    auto** factory2 = vst3::query<v3_plugin_factory_2>(factory, v3_plugin_factory_2_iid);
    ASSERT_NE(factory2, nullptr);
    const auto* f2 = reinterpret_cast<const v3_plugin_factory_cpp*>(*factory2);
    ASSERT_EQ(f2->v1.num_classes(factory2), 2);
    v3_class_info_2 c0{};
    ASSERT_EQ(f2->v2.get_class_info_2(factory2, 0, &c0), V3_OK);
    // Hosts recognise the playable class by this category, and the factory lists it first; the
    // second class is the controller.
    EXPECT_STREQ(c0.category, "Audio Module Class");
    EXPECT_STREQ(c0.sub_categories, "Instrument|Synth");
    EXPECT_STREQ(c0.name, "Corvane");
    vst3::release(factory2);
}

// Each field of the process context reaches the host time only when the
// host marks it valid.
TEST(Vst3Context, TakesEachFieldOnlyWhenItsFlagIsSet) {
    v3_process_context c{};
    // The fields are filled before any flag is set, with values unlike the defaults. The frame
    // count of 333333 also differs from the 336000 that 10.5 beats give at 90 bpm (60 / 90 * 48000
    // = 32000 frames each), so the result shows which source was used.
    c.bpm = 90.0;
    c.project_time_quarters = 10.5;
    c.bar_position_quarters = 8.0;
    c.project_time_in_samples = 333333;
    c.time_sig_numerator = 7;
    c.time_sig_denom = 8;
    const double rate = 48000.0;

    // The same object takes all the conversions, so each must overwrite what the one before left:
    // the last has to bring the tempo back from 90 to 120.
    HostTimeInfo t;
    c.state = 0;
    ASSERT_TRUE(vst3::convertContext(&c, rate, t));
    EXPECT_EQ(t.tempo, 120.0);
    EXPECT_FALSE(t.transportRunning);
    EXPECT_FALSE(t.hasBeatPosition);
    EXPECT_FALSE(t.hasBarStart);
    EXPECT_EQ(t.beatsPerBar, 4);
    EXPECT_EQ(t.beatUnit, 4);
    EXPECT_EQ(t.samplePosition, 333333.0); // the frame count, always there

    c.state = V3_PROCESS_CTX_PLAYING | V3_PROCESS_CTX_TEMPO_VALID |
              V3_PROCESS_CTX_PROJECT_TIME_VALID | V3_PROCESS_CTX_BAR_POSITION_VALID |
              V3_PROCESS_CTX_TIME_SIG_VALID;
    ASSERT_TRUE(vst3::convertContext(&c, rate, t));
    EXPECT_EQ(t.tempo, 90.0);
    EXPECT_TRUE(t.transportRunning);
    EXPECT_TRUE(t.hasBeatPosition);
    EXPECT_EQ(t.beatPosition, 10.5);
    EXPECT_TRUE(t.hasBarStart);
    EXPECT_EQ(t.barStartBeats, 8.0);
    EXPECT_EQ(t.beatsPerBar, 7);
    EXPECT_EQ(t.beatUnit, 8);
    // From the musical position at the current tempo: 10.5 beats of 32000 frames.
    EXPECT_EQ(t.samplePosition, 336000.0);

    // Nonsense is not taken: no tempo, no signature, no position before the start.
    c.bpm = 0.0;
    c.time_sig_denom = 0;
    c.project_time_quarters = -2.0;
    c.project_time_in_samples = -100;
    // The valid flags are still set from the pass before, so these values must be turned down for
    // what they are.
    ASSERT_TRUE(vst3::convertContext(&c, rate, t));
    EXPECT_EQ(t.tempo, 120.0);
    EXPECT_EQ(t.beatsPerBar, 4);
    // With both the beat position and the frame count negative, -1 stands for an unknown position;
    // the -100 is not passed on.
    EXPECT_EQ(t.samplePosition, -1.0);
    EXPECT_FALSE(vst3::convertContext(nullptr, rate, t));
}

} // namespace
