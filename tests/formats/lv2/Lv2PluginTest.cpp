// The LV2 bundle loaded from the build tree through lilv, compared sample for
// sample with corvane-render and with the instrument driven directly.

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Corvane.h"
#include "FormatScenario.h"
#include "HostSyncReference.h"
#include "HostSyncScenario.h"
#include "Lv2TestHost.h"
#include "ParameterExport.h"
#include "ParameterIds.h"
#include "ReferenceRender.h"

namespace {

// Looks the name up in a fresh instrument's parameter table and turns it into a port symbol, so
// callers can use the same parameter ids for the plug-in and for the renderer.
std::string symbolOf(int index) {
    Corvane names;
    return parameterSymbol(names.param(index)->name());
}

// Runs the plug-in over [0, total) in calls of the given lengths in turn.
// A parameter change is made on its port before the call holding its frame
// (LV2 controls change per call), so its frame is moved to the call's start;
// `applied` gets the changes with the frames they took effect at.
void playThrough(Lv2TestHost& host, int64_t total, const std::vector<uint32_t>& sizes,
                 const std::vector<Note>& notes, const std::vector<ParamChange>& changes,
                 std::vector<ParamChange>& applied, std::vector<float>& left,
                 std::vector<float>& right) {
    // A port that cannot be set makes the callback return false, which ends the play and fails the
    // assertion instead of leaving the change out unnoticed.
    ASSERT_TRUE(playInCalls(total, sizes, notes, changes, [&](const Call& call) {
        for (const ParamChange& c : call.changes) {
            if (!host.setControl(symbolOf(c.index), static_cast<float>(c.value))) return false;
            // The port carries a float, so the value is recorded after the same rounding; the
            // renderer then gets exactly what the plug-in got, not the more precise double.
            applied.push_back(
                {call.start, c.index, static_cast<double>(static_cast<float>(c.value))});
        }
        // MIDI events are stamped relative to their call: a note at frame 100 in a call starting
        // at 64 is queued at 36. Velocity 0 marks a release in the note list and is sent as a real
        // note-off (0x80).
        for (const Note& n : call.notes)
            host.queueMidi(static_cast<uint32_t>(n.frame - call.start),
                           n.velocity > 0 ? 0x90 : 0x80, static_cast<uint8_t>(n.key),
                           static_cast<uint8_t>(n.velocity));
        host.run(static_cast<uint32_t>(call.frames), left, right);
        return true;
    }));
}

// One run of the test below: the sample rate, and the call lengths that are used in turn until the
// play is over.
struct MidiPlayCase {
    double rate;
    std::vector<uint32_t> callSizes;
};

class Lv2MidiPlay : public ::testing::TestWithParam<MidiPlayCase> {};

// Plays one second of notes and port changes through the plug-in, then renders the same second
// with the reference program and compares the two. The order matters: the reference's events are
// built from the applied list, which is filled only while the plug-in plays.
TEST_P(Lv2MidiPlay, PlaysNotesAsTheRendererDoes) {
    const MidiPlayCase& c = GetParam();
    const auto frames = static_cast<int64_t>(c.rate);
    const auto at = [&](double seconds) { return static_cast<int64_t>(seconds * c.rate); };
    // The notes at keys 43 and 48 overlap between 0.4 s and 0.45 s, which covers a new note while
    // another is held. The small offsets move notes off the 64-frame grid: at 48000 Hz, 0.8 s is
    // frame 38400, or 600 x 64, and adding 63 puts the note on the last frame of that stretch.
    const std::vector<Note> notes = {
        {256, 33, 100, true},         {at(0.2), 33, 0, true},  {at(0.25), 43, 127, true},
        {at(0.4) + 1, 48, 60, true},  {at(0.45), 43, 0, true}, {at(0.7), 48, 0, true},
        {at(0.8) + 63, 40, 90, true}, {at(0.95), 40, 0, true},
    };
    // These are the wished frames. With calls of 64 at 44100 Hz, the Cut off change at 13230 + 17
    // = 13247 takes effect at 13184, the start of its call; with calls of one frame it stays where
    // it is.
    const std::vector<ParamChange> changes = {{at(0.3) + 17, param::kCutOff, 1400.0},
                                              {at(0.5), param::kResonance, 85.0},
                                              {at(0.85), param::kVolume, -9.5}};

    Lv2TestHost host(CORVANE_LV2_BUNDLE);
    std::string error;
    // Set before activation, as a host restoring a session does.
    ASSERT_TRUE(host.instantiate(c.rate, error,
                                 {{"midi_play", 1.0f}, {"waveform", 1.0f}, {"drive", 12.0f}}))
        << error;
    std::vector<float> left, right;
    std::vector<ParamChange> applied;
    // The output is late by kLatency frames, so the play runs that much longer to bring out the
    // last frame the reference has.
    playThrough(host, frames + kLatency, c.callSizes, notes, changes, applied, left, right);
    EXPECT_EQ(host.latency(), static_cast<float>(kLatency));

    ReferenceRenderJob job;
    job.sampleRate = c.rate;
    job.frames = frames;
    // The same three values as given to the ports above, here under the parameters' stored names
    // instead of their symbols.
    job.settings = {"Midi Play=1", "Waveform=1", "Drive=12"};
    job.eventsText = eventsFileText(notes, applied);
    expectPlayedLikeTheRenderer(left, right, CORVANE_RENDER_EXE, job);
}

// The cases pair the lowest and highest rates with calls of a single frame, of exactly 64, of 4096
// and of mixed lengths, since the sound must not depend on how the host divides time.
INSTANTIATE_TEST_SUITE_P(RatesAndCallSizes, Lv2MidiPlay,
                         ::testing::Values(MidiPlayCase{44100.0, {64}}, MidiPlayCase{48000.0, {1}},
                                           MidiPlayCase{8000.0, {37, 4096, 1, 100}},
                                           MidiPlayCase{192000.0, {4096}}),
                         [](const ::testing::TestParamInfo<MidiPlayCase>& info) {
                             return rateAndCallSizesName(info.param.rate, info.param.callSizes);
                         });

// Loads a state through the plug-in's state interface, as a host restoring a
// session would; returns the interface's status.
LV2_State_Status restoreText(Lv2TestHost& host, const std::string& text, uint32_t type) {
    // The retrieve callback is a plain C function pointer and so cannot capture anything; the text
    // and its type travel through the handle instead. This object and the text stay alive until
    // restore returns, which covers the plug-in's use of the pointer.
    struct Source {
        const std::string* text;
        uint32_t type;
    } source{&text, type};
    const auto* iface = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(host.instance(), LV2_STATE__interface));
    // Answers with the same value whichever key is asked for. The size counts the terminating
    // null, as an LV2 string's size does, so even an empty text is reported as 1 byte.
    auto retrieve = [](LV2_State_Handle handle, uint32_t, size_t* size, uint32_t* t,
                       uint32_t* flags) -> const void* {
        const auto* s = static_cast<const Source*>(handle);
        *size = s->text->size() + 1;
        *t = s->type;
        *flags = LV2_STATE_IS_POD;
        return s->text->c_str();
    };
    return iface->restore(lilv_instance_get_handle(host.instance()), retrieve, &source, 0, nullptr);
}

// Restores the pattern state, then plays it while the transport starts, stops, jumps and changes
// tempo. The loop hands over each segment once, at the start of a call, and the finished output is
// compared with the directly driven instrument.
TEST(Lv2Plugin, HostSyncFollowsTimePositionRollingStoppedAfterAJumpAndAtANewTempo) {
    constexpr double kRate = host_sync::kRate;
    // Positions are sent only when the transport changes, as hosts do; the
    // plug-in counts on in between.
    const std::vector<TransportSegment> segments = host_sync::transport();

    Lv2TestHost host(CORVANE_LV2_BUNDLE);
    std::string error;
    ASSERT_TRUE(host.instantiate(kRate, error)) << error;
    const std::string state = host_sync::state();
    ASSERT_EQ(restoreText(host, state, host.map(LV2_ATOM__String)), LV2_STATE_SUCCESS);

    std::vector<float> left, right;
    const std::vector<uint32_t> sizes = {300, 1, 555, 64, 4096, 17};
    const int64_t total = host_sync::kFrames + kLatency;
    std::size_t call = 0;
    std::size_t nextSegment = 0;
    // A shortened call still uses up its turn in the list of lengths, because the counter moves on
    // with each pass.
    for (int64_t start = 0; start < total; ++call) {
        int64_t end = std::min<int64_t>(start + sizes[call % sizes.size()], total);
        // Reports at their frames, inside calls.
        while (nextSegment < segments.size() && segments[nextSegment].startFrame < end) {
            const TransportSegment& s = segments[nextSegment];
            // For example, the stop at 64000 falls in the 4096-frame call starting at 61316. That
            // call is cut to 2684 frames, and the next pass starts at 64000, where the report is
            // queued at offset 0.
            if (s.startFrame != start) {
                // Cut the call at the change so the report lands on a call start.
                end = s.startFrame;
                break;
            }
            Lv2TestHost::TransportReport report;
            // The report gives the place in the song as a frame count, converted from beats as if
            // the present tempo had held from the start. Beat 37.5 at 100 bpm gives 37.5 x 60 /
            // 100 x 48000 = 1080000; the later change to 150 bpm gives 732800, a smaller number
            // although the song has moved on.
            report.frame = static_cast<int64_t>(
                std::llround(beatAt(segments, s.startFrame, kRate) * 60.0 / s.tempo * kRate));
            report.rolling = s.running;
            report.tempo = s.tempo;
            host.queueTransport(0, report);
            ++nextSegment;
        }
        host.run(static_cast<uint32_t>(end - start), left, right);
        start = end;
    }
    host_sync::expectPlayedLikeTheInstrument(left, right, state);
}

// As Ardour runs an instrument: the mode chosen by the host_sync port while
// internal_sync stays on, a pre-roll at speed 0 with negative frames, then
// rolling at 140 bpm with the bar and beat in every position it sends.
TEST(Lv2Plugin, HostSyncAfterAPrerollAsArdourSendsIt) {
    constexpr double kRate = 48000.0;
    // 5120 frames are ten calls of 512, so rolling begins exactly on a call's start and no call
    // has to be cut.
    constexpr int64_t kPreroll = 64 * 80;
    constexpr int64_t kFrames = 48000 * 2;
    Lv2TestHost host(CORVANE_LV2_BUNDLE);
    std::string error;
    ASSERT_TRUE(host.instantiate(kRate, error, {{"host_sync", 1.0f}})) << error;
    ASSERT_EQ(host.control("internal_sync"), 1.0f);

    std::vector<float> left, right;
    const int64_t total = kFrames + kLatency;
    // Each call is a full 512 frames, so the last may run past the total; the comparison below
    // looks at kFrames only.
    for (int64_t start = 0; start < total; start += 512) {
        Lv2TestHost::TransportReport report;
        report.tempo = 140.0;
        report.musical = true;
        report.rolling = start >= kPreroll;
        report.frame = start - kPreroll;
        const double beat = static_cast<double>(start - kPreroll) / kRate * 140.0 / 60.0;
        // Rounding down, not towards zero, keeps the beat within the bar positive during the
        // pre-roll. At the first call the beat is about -0.249, which gives bar -1 and beat 3.751
        // in it.
        report.bar = static_cast<int64_t>(std::floor(beat / 4.0));
        report.barBeat = beat - 4.0 * static_cast<double>(report.bar);
        host.queueTransport(0, report);
        host.run(512, left, right);
    }
    // The expectation needs no negative positions: the transport stands at beat 0 for the pre-roll
    // and then rolls from beat 0.
    const std::vector<TransportSegment> segments = {{0, false, 0.0, 140.0},
                                                    {kPreroll, true, 0.0, 140.0}};
    Corvane c;
    c.parameterReset();
    c.setParameterFromUser(param::kHostSync, 1.0);
    const StereoSignal reference = renderWithTransport(c.saveState(), kRate, kFrames, segments);
    ASSERT_TRUE(reference.error.empty()) << reference.error;
    int64_t first = -1;
    EXPECT_EQ(mismatches(left, right, reference, kFrames, first), 0) << "first at frame " << first;
    // Both bounds are shifted by the latency, so the first covers the pre-roll as heard and the
    // second begins where the pattern may first sound.
    EXPECT_LT(peak(left, 0, static_cast<std::size_t>(kPreroll + kLatency)), 1e-9);
    EXPECT_GT(peak(left, static_cast<std::size_t>(kPreroll + kLatency), left.size()), 0.01);
}

// Saves a session from one instance, restores it into another and plays both. The call lengths
// differ, 512 against 333, so equal samples also show that the division into calls leaves no
// trace.
TEST(Lv2Plugin, StateSavedToAFileRestoresIntoANewInstanceAndPlaysAlike) {
    ScratchFolder scratch;
    const std::string file = scratch.file("session.ttl");
    std::vector<float> l1, r1, l2, r2;
    {
        Lv2TestHost host(CORVANE_LV2_BUNDLE);
        std::string error;
        ASSERT_TRUE(host.instantiate(44100.0, error)) << error;
        ASSERT_EQ(restoreText(host, host_sync::state(), host.map(LV2_ATOM__String)),
                  LV2_STATE_SUCCESS);
        // Edits made on the ports after the restore must be in the saved state too, not only what
        // the restored text held.
        ASSERT_TRUE(host.setControl("decay", 900.0f));
        ASSERT_TRUE(host.setControl("accent", 80.0f));
        std::vector<ParamChange> applied;
        host.run(64, l1, r1); // the port edits reach the instrument
        ASSERT_TRUE(writeTextFile(file, host.saveState()));
        // The transport starts after the save, at frame 64 of this instance's output. The second
        // instance also runs 64 frames before its report, which lines the two outputs up.
        host.queueTransport(0, {0, true, 133.0});
        playThrough(host, 44100, {512}, {}, {}, applied, l1, r1);
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_NE(text.str().find("Corvane"), std::string::npos);

    Lv2TestHost second(CORVANE_LV2_BUNDLE);
    std::string error;
    ASSERT_TRUE(second.instantiate(44100.0, error)) << error;
    ASSERT_TRUE(second.restoreState(text.str()));
    // The restore has to bring back the control port's value as well; this is read before the
    // second instance has run at all.
    EXPECT_EQ(second.control("decay"), 900.0f);
    std::vector<ParamChange> applied;
    second.run(64, l2, r2);
    second.queueTransport(0, {0, true, 133.0});
    playThrough(second, 44100, {333}, {}, {}, applied, l2, r2);
    // Equal lengths must be settled first, as std::equal below takes its length from the first
    // instance's output alone.
    ASSERT_EQ(l1.size(), l2.size());
    // The first instance played its first 64 frames before the save: compare after them.
    EXPECT_TRUE(std::equal(l1.begin() + 64, l1.end(), l2.begin() + 64));
    EXPECT_TRUE(std::equal(r1.begin() + 64, r1.end(), r2.begin() + 64));
    EXPECT_GT(peak(l2, 0, l2.size()), 0.01);
}

// Feeds the plug-in damaged states one after another and checks after each that it reports an
// error and that its saved state has not changed.
TEST(Lv2Plugin, RefusesAMalformedStateAndKeepsItsOwn) {
    Lv2TestHost host(CORVANE_LV2_BUNDLE);
    std::string error;
    ASSERT_TRUE(host.instantiate(44100.0, error)) << error;
    ASSERT_EQ(restoreText(host, host_sync::state(), host.map(LV2_ATOM__String)), LV2_STATE_SUCCESS);
    // Taken after a good restore, so the state to be kept is the host sync one and a fall back to
    // the defaults would show.
    const std::string before = host.saveState();
    const std::string good = host_sync::state();
    const uint32_t text = host.map(LV2_ATOM__String);
    struct Case {
        std::string bytes;
        uint32_t type;
    };
    // Empty text, text of another kind, a state cut in half, very deep nesting that would strain a
    // recursive reader, and a good state under the wrong type: the last must be refused for its
    // type alone.
    const std::vector<Case> damaged = {{"", text},
                                       {"not a state", text},
                                       {good.substr(0, good.size() / 2), text},
                                       {std::string(100000, '['), text},
                                       {good, host.map(LV2_ATOM__Chunk)}};
    for (const auto& c : damaged) {
        EXPECT_NE(restoreText(host, c.bytes, c.type), LV2_STATE_SUCCESS) << c.bytes.substr(0, 40);
        EXPECT_EQ(host.saveState(), before);
    }
}

// Checks the bundle's port descriptions against the instrument's own parameter table, so a
// parameter added, moved or given a new range on one side only is noticed. The parameter at place
// k in the automatable list belongs to port 4 + k.
TEST(Lv2Plugin, PortsCarryTheAutomatableParametersOfTheTable) {
    Lv2TestHost host(CORVANE_LV2_BUNDLE);
    std::string error;
    ASSERT_TRUE(host.instantiate(44100.0, error)) << error;
    Corvane table;
    const std::vector<int> expected = automatableParameters(table);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), param::kPatternCopy), 0);
    const LilvPlugin* plugin = host.plugin();
    // Events, two audio outputs, latency, the parameters, then the notify port.
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin), 5 + expected.size());
    EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(
                     plugin, lilv_plugin_get_port_by_index(
                                 plugin, static_cast<uint32_t>(4 + expected.size())))),
                 "notify");
    LilvNode* toggled = lilv_new_uri(host.world(), LV2_CORE__toggled);
    LilvNode* integer = lilv_new_uri(host.world(), LV2_CORE__integer);
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const IParam& p = *table.param(expected[k]);
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, static_cast<uint32_t>(4 + k));
        EXPECT_EQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)),
                  parameterSymbol(p.name()));
        // The symbol keeps the stored name ("resonace"); people read the display name.
        LilvNode* name = lilv_port_get_name(plugin, port);
        // lilv hands over the name node, and the three range nodes below, to the caller, so they
        // are freed in each pass; the symbol node stays with the plug-in and must not be freed.
        EXPECT_EQ(lilv_node_as_string(name), p.displayName());
        lilv_node_free(name);
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(plugin, port, &def, &min, &max);
        EXPECT_FLOAT_EQ(lilv_node_as_float(def), static_cast<float>(p.defaultValue())) << p.name();
        EXPECT_FLOAT_EQ(lilv_node_as_float(min), static_cast<float>(p.min()));
        EXPECT_FLOAT_EQ(lilv_node_as_float(max), static_cast<float>(p.max()));
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);
        // Equality checks both directions: a switch must be marked as toggled, and a port that is
        // not a switch must not be.
        EXPECT_EQ(lilv_port_has_property(plugin, port, toggled), p.kind() == IParam::Kind::Switch);
        EXPECT_EQ(lilv_port_has_property(plugin, port, integer), p.kind() == IParam::Kind::Integer);
    }
    lilv_node_free(toggled);
    lilv_node_free(integer);
    // The symbols named in the parameter table's own terms.
    for (const char* symbol : {"cut_off", "midi_play", "env_mode", "resonace", "host_sync"})
        EXPECT_GE(host.control(symbol), 0.0f) << symbol;
}

// An LV2 symbol may not begin with a digit, hence the underscore put before "9 lives". A run at
// the end is kept as an underscore too, so "x!" becomes "x_", and the five characters between A
// and b shrink to one.
TEST(ParameterSymbol, LowerCaseWithRunsOfOtherCharactersAsOneUnderscore) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Cut off", "cut_off"},   {"Midi Play", "midi_play"},
        {"Env mode", "env_mode"}, {"Resonace", "resonace"},
        {"A  -- b", "a_b"},       {"Octav 2", "octav_2"},
        {"9 lives", "_9_lives"},  {"x!", "x_"}};
    for (const auto& [name, symbol] : cases)
        EXPECT_EQ(parameterSymbol(name), symbol) << name;
}

} // namespace
