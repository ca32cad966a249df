// "Host Sync" against a host's own timeline: tempo constant, stepped and
// ramped, 4/4 and 3/4, locates on and between sixteenths, loops, stops and
// restarts, at several call lengths. The expectation comes from the host's
// timeline alone (HostTransportModel): one step on every sixteenth line the
// host passes while playing, within a frame of the line, and the step that
// the line's place in the host's bar names. The instrument is driven as the
// CLAP, VST3 and LV2 plug-ins drive it: the host's report converted by the
// format's own code and fed through HostCallFeeder to CorvaneProcessor.

#include <gtest/gtest.h>

#include <lv2/atom/forge.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ClapEvents.h"
#include "CorvaneProcessor.h"
#include "HostCallFeeder.h"
#include "HostTransportModel.h"
#include "Lv2Position.h"
#include "ParameterIds.h"
#include "Vst3Conversions.h"

namespace {

constexpr double kRate = 48000.0;
using Stretch = HostTransportModel::Stretch;

class UridMap {
public:
    LV2_URID_Map* map() { return &map_; }

private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri) {
        auto& ids = static_cast<UridMap*>(handle)->ids_;
        const auto found = ids.find(uri);
        if (found != ids.end()) return found->second;
        const auto id = static_cast<LV2_URID>(ids.size() + 1);
        ids.emplace(uri, id);
        return id;
    }
    std::map<std::string, LV2_URID> ids_;
    LV2_URID_Map map_{this, &UridMap::mapUri};
};

enum class Format { Clap, Vst3, Lv2, Lv2FramesOnly };

const char* name(Format f) {
    switch (f) {
    case Format::Clap:
        return "CLAP";
    case Format::Vst3:
        return "VST3";
    case Format::Lv2:
        return "LV2";
    default:
        return "LV2 (frames only)";
    }
}

// One plug-in instance in "Host Sync" and a host driving it call by call.
class Host {
public:
    Host(Format format, const HostTransportModel& model)
        : format_(format), model_(model), uris_(urids_.map()) {
        processor_.setParameter(param::kHostSync, 1.0);
        processor_.activate(kRate);
    }

    // Plays frames [0, total) in calls of callFrames; returns the steps the
    // instrument played, by stream frame.
    std::vector<StepLog::Entry> play(int64_t total, int callFrames) {
        std::vector<float> left(static_cast<std::size_t>(callFrames));
        std::vector<float> right(left.size());
        std::vector<StepLog::Entry> steps;
        uint64_t seen = 0;
        for (int64_t h = 0; h < total; h += callFrames) {
            const int n = static_cast<int>(std::min<int64_t>(callFrames, total - h));
            if (format_ == Format::Clap)
                clapCall(h, n, left.data(), right.data());
            else if (format_ == Format::Vst3)
                vst3Call(h, n, left.data(), right.data());
            else
                lv2Call(h, n, left.data(), right.data());
            const StepLog& log = processor_.plugin().stepLog();
            EXPECT_LE(log.count() - seen, StepLog::kSize);
            for (; seen < log.count(); ++seen)
                steps.push_back(log.at(seen));
        }
        return steps;
    }

private:
    // Frames where a new stretch of the timeline starts in [h, h + n).
    std::vector<int64_t> changesIn(int64_t h, int n) const {
        std::vector<int64_t> frames;
        for (const Stretch& s : model_.stretches())
            if (s.startFrame >= h && s.startFrame < h + n) frames.push_back(s.startFrame);
        return frames;
    }

    // CLAP: the transport of the call's first frame, and transport events
    // where the host's transport changes inside the call.
    void clapCall(int64_t h, int n, float* left, float* right) {
        HostTimeInfo info;
        clap_event_transport_t t = clapTransport(model_.at(h));
        ASSERT_TRUE(convertClapTransport(&t, kRate, info));
        feeder_.begin(left, right, n, &info);
        for (const int64_t f : changesIn(h, n)) {
            t = clapTransport(model_.at(f));
            ASSERT_TRUE(convertClapTransport(&t, kRate, info));
            feeder_.transport(static_cast<int>(f - h), info);
        }
        feeder_.end();
    }

    static clap_event_transport_t clapTransport(const HostTransportModel::Position& p) {
        clap_event_transport_t t{};
        t.header.size = sizeof t;
        t.header.type = CLAP_EVENT_TRANSPORT;
        t.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
                  CLAP_TRANSPORT_HAS_TIME_SIGNATURE | (p.playing ? CLAP_TRANSPORT_IS_PLAYING : 0);
        const auto factor = static_cast<double>(CLAP_BEATTIME_FACTOR);
        t.song_pos_beats = std::llround(p.beat * factor);
        t.bar_start = std::llround(p.barStart * factor);
        t.tempo = p.tempo;
        t.tempo_inc = p.tempoPerFrame;
        t.tsig_num = static_cast<uint16_t>(p.beatsPerBar);
        t.tsig_denom = static_cast<uint16_t>(p.beatUnit);
        return t;
    }

    // VST3: the process context of the call's first frame; a host cuts its
    // calls where its transport changes (the feeder's pieces stand for that).
    void vst3Call(int64_t h, int n, float* left, float* right) {
        HostTimeInfo info;
        v3_process_context context = vst3Context(model_.at(h));
        ASSERT_TRUE(vst3::convertContext(&context, kRate, info));
        feeder_.begin(left, right, n, &info);
        for (const int64_t f : changesIn(h, n)) {
            if (f == h) continue;
            context = vst3Context(model_.at(f));
            ASSERT_TRUE(vst3::convertContext(&context, kRate, info));
            feeder_.transport(static_cast<int>(f - h), info);
        }
        feeder_.end();
    }

    static v3_process_context vst3Context(const HostTransportModel::Position& p) {
        v3_process_context c{};
        c.state = V3_PROCESS_CTX_TEMPO_VALID | V3_PROCESS_CTX_PROJECT_TIME_VALID |
                  V3_PROCESS_CTX_BAR_POSITION_VALID | V3_PROCESS_CTX_TIME_SIG_VALID |
                  (p.playing ? V3_PROCESS_CTX_PLAYING : 0);
        c.sample_rate = kRate;
        c.bpm = p.tempo;
        c.project_time_quarters = p.beat;
        c.bar_position_quarters = p.barStart;
        c.time_sig_numerator = p.beatsPerBar;
        c.time_sig_denom = p.beatUnit;
        return c;
    }

    // LV2 as Ardour does it: a time:Position whenever the host's own
    // prediction breaks (the first call, a change of the timeline, every
    // call of a tempo ramp), at its frame in the call.
    void lv2Call(int64_t h, int n, float* left, float* right) {
        feeder_.begin(left, right, n, transport_.atCallStart());
        const std::vector<int64_t> changes = changesIn(h, n);
        const bool changeAtStart = !changes.empty() && changes.front() == h;
        if (!changeAtStart && model_.at(h).tempoPerFrame != 0.0) sendPosition(h, 0);
        for (const int64_t f : changes)
            sendPosition(f, static_cast<int>(f - h));
        feeder_.end();
        transport_.endCall(feeder_);
    }

    void sendPosition(int64_t frame, int frameInCall) {
        const HostTransportModel::Position p = model_.at(frame);
        std::array<uint8_t, 512> buffer{};
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, urids_.map());
        lv2_atom_forge_set_buffer(&forge, buffer.data(), buffer.size());
        LV2_Atom_Forge_Frame object;
        LV2_URID_Map* m = urids_.map();
        const auto id = [m](const char* uri) { return m->map(m->handle, uri); };
        lv2_atom_forge_object(&forge, &object, 0, id(LV2_TIME__Position));
        // The song position in frames (its tempo constant from the song's
        // start: the frames-only scenes).
        lv2_atom_forge_key(&forge, id(LV2_TIME__frame));
        lv2_atom_forge_long(&forge, std::llround(p.beat * 60.0 / p.tempo * kRate));
        lv2_atom_forge_key(&forge, id(LV2_TIME__speed));
        lv2_atom_forge_float(&forge, p.playing ? 1.0f : 0.0f);
        // In LV2 the signature's unit counts the beats and the tempo.
        const double unitsPerQuarter = p.beatUnit / 4.0;
        lv2_atom_forge_key(&forge, id(LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float(&forge, static_cast<float>(p.tempo * unitsPerQuarter));
        if (format_ == Format::Lv2) {
            const double bar = 4.0 * p.beatsPerBar / p.beatUnit;
            lv2_atom_forge_key(&forge, id(LV2_TIME__bar));
            lv2_atom_forge_long(&forge, std::llround(p.barStart / bar));
            lv2_atom_forge_key(&forge, id(LV2_TIME__barBeat));
            lv2_atom_forge_float(&forge,
                                 static_cast<float>((p.beat - p.barStart) * unitsPerQuarter));
            lv2_atom_forge_key(&forge, id(LV2_TIME__beatUnit));
            lv2_atom_forge_int(&forge, p.beatUnit);
            lv2_atom_forge_key(&forge, id(LV2_TIME__beatsPerBar));
            lv2_atom_forge_float(&forge, static_cast<float>(p.beatsPerBar));
        }
        lv2_atom_forge_pop(&forge, &object);
        const auto* atom = reinterpret_cast<const LV2_Atom_Object*>(buffer.data());
        transport_.take(*atom, uris_, frameInCall, feeder_);
    }

    Format format_;
    const HostTransportModel& model_;
    UridMap urids_;
    Lv2TimeUris uris_;
    CorvaneProcessor processor_;
    HostCallFeeder feeder_{processor_};
    Lv2Transport transport_;
};

struct Scene {
    const char* what;
    double seconds;
    std::vector<Stretch> stretches;
};

int64_t at(double seconds) {
    return static_cast<int64_t>(std::llround(seconds * kRate));
}

// The beat a stretch reaches at a frame (the scenes' stretches that follow
// one another without a jump start where the one before ends).
double beatAt(const Stretch& s, int64_t frame) {
    const double d = static_cast<double>(frame - s.startFrame);
    return s.startBeat + (s.tempo * d + 0.5 * s.tempoPerFrame * d * d) / (60.0 * kRate);
}

std::vector<Scene> scenes() {
    std::vector<Scene> list;
    list.push_back({"constant 120 bpm", 6.0, {{0, true, 0.0, 120.0}}});
    {
        const Stretch first{0, true, 0.0, 120.0};
        list.push_back({"120 -> 126 bpm at 5.03 s",
                        8.0,
                        {first, {at(5.03), true, beatAt(first, at(5.03)), 126.0}}});
    }
    list.push_back({"ramp 120 -> 132 bpm", 8.0, {{0, true, 0.0, 120.0, 12.0 / at(8.0)}}});
    list.push_back({"3/4 at 100 bpm", 6.0, {{0, true, 0.0, 100.0, 0.0, 3, 4}}});
    list.push_back({"6/8 at 90 bpm, from beat 1.75", 5.0, {{0, true, 1.75, 90.0, 0.0, 6, 8}}});
    list.push_back({"locates between and on sixteenths",
                    6.0,
                    {{0, true, 0.0, 120.0},
                     {at(2.0), true, 37.3, 120.0},
                     {at(3.5), true, 16.25, 120.0},
                     {at(4.7), true, 7.99, 120.0}}});
    list.push_back(
        {"a loop of four beats from 5.5",
         5.0,
         {{0, true, 5.5, 120.0}, {at(2.0), true, 5.5, 120.0}, {at(4.0), true, 5.5, 120.0}}});
    {
        const Stretch first{0, true, 0.0, 120.0};
        const double stop = beatAt(first, at(3.0));
        list.push_back({"stop, restart where it stopped, stop, restart elsewhere",
                        7.0,
                        {first,
                         {at(3.0), false, stop, 120.0},
                         {at(3.5), true, stop, 120.0},
                         {at(5.0), false, stop + 3.0, 120.0},
                         {at(5.5), true, 33.37, 120.0}}});
    }
    {
        // Two bars at 120, then 100 bpm, then a locate to bar 5.
        list.push_back(
            {"tempo change, then a locate to bar 5",
             7.0,
             {{0, true, 0.0, 120.0}, {at(4.0), true, 8.0, 100.0}, {at(5.3), true, 16.0, 100.0}}});
    }
    return list;
}

void expectOnTheHostsGrid(Format format, const Scene& scene, int callFrames) {
    const HostTransportModel model(kRate, scene.stretches);
    Host host(format, model);
    const int64_t total = at(scene.seconds);
    const std::vector<StepLog::Entry> steps = host.play(total, callFrames);
    // The last block of the stream waits for the next call: lines before it.
    std::vector<HostTransportModel::Line> lines = model.lines(total - 2 * 64);
    const std::string where =
        std::string(name(format)) + ", " + scene.what + ", calls of " + std::to_string(callFrames);
    std::size_t played = 0;
    while (played < steps.size() && steps[played].frame < total - 2 * 64)
        ++played;
    ASSERT_EQ(played, lines.size()) << where;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        EXPECT_LE(std::fabs(static_cast<double>(steps[k].frame) - lines[k].frame), 1.0)
            << where << ": line " << k << " at frame " << lines[k].frame;
        EXPECT_EQ(steps[k].step, lines[k].step)
            << where << ": line " << k << " at frame " << lines[k].frame;
        if (::testing::Test::HasFailure()) return; // one report per case is enough
    }
}

TEST(HostTransport, ClapPlaysOneStepOnEverySixteenthOfTheHost) {
    for (const Scene& scene : scenes())
        for (const int call : {100, 512, 4096})
            expectOnTheHostsGrid(Format::Clap, scene, call);
}

// LV2 has no tempo ramp in its position: along a ramp the plug-in counts on
// at the tempo of the last report, which a host sends every call. Calls of
// 4096 frames (85 ms) would drift up to two frames from the host's grid
// within a call on the steep ramp here; hosts use shorter cycles.
// VST3 has no tempo ramp in its context either: the same as LV2 below.
TEST(HostTransport, Vst3PlaysOneStepOnEverySixteenthOfTheHost) {
    for (const Scene& scene : scenes())
        for (const int call : {100, 512, 4096})
            if (call <= 1024 || scene.stretches.front().tempoPerFrame == 0.0)
                expectOnTheHostsGrid(Format::Vst3, scene, call);
}

TEST(HostTransport, Lv2PlaysOneStepOnEverySixteenthOfTheHost) {
    for (const Scene& scene : scenes())
        for (const int call : {100, 512, 4096})
            if (call <= 1024 || scene.stretches.front().tempoPerFrame == 0.0)
                expectOnTheHostsGrid(Format::Lv2, scene, call);
}

// A host that sends only frames, speed and tempo: beats from frames at the
// tempo, in bars of four beats (a tempo change cannot be followed so).
TEST(HostTransport, Lv2HostWithFramesOnlyStillFollowsAConstantTempo) {
    const std::vector<Scene> list = {
        {"constant 140 bpm", 5.0, {{0, true, 0.0, 140.0}}},
        {"a locate", 5.0, {{0, true, 0.0, 120.0}, {at(2.0), true, 37.3, 120.0}}},
    };
    for (const Scene& scene : list)
        for (const int call : {100, 4096})
            expectOnTheHostsGrid(Format::Lv2FramesOnly, scene, call);
}

} // namespace
