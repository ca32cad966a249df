#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Corvane.h"
#include "OfflineRenderer.h"
#include "ParameterIds.h"
#include "ReadFile.h"
#include "WebInstrument.h"

namespace {

struct Scene {
    const char* name;
    double rate;
    int64_t frames;
    std::string stateFile; // empty: the defaults
    std::vector<WebInstrument::TimedEvent> events;
};

WebInstrument::TimedEvent midi(int64_t frame, uint8_t status, uint8_t key, uint8_t velocity) {
    WebInstrument::TimedEvent e;
    e.frame = frame;
    e.bytes[0] = status;
    e.bytes[1] = key;
    e.bytes[2] = velocity;
    return e;
}

WebInstrument::TimedEvent edit(int64_t frame, int index, double value) {
    WebInstrument::TimedEvent e;
    e.frame = frame;
    e.isMidi = false;
    e.index = index;
    e.value = value;
    return e;
}

std::string stateText(const std::string& file) {
    if (file.empty()) return {};
    std::string reason;
    auto text = readWholeFile(std::string(CORVANE_EXAMPLES_DIR) + "/" + file, reason);
    EXPECT_TRUE(text) << reason;
    return text ? *text : std::string();
}

// What corvane-render plays for the scene, as floats (the WAV's samples).
std::vector<float> offline(const Scene& s) {
    Corvane plugin;
    RenderJob job;
    job.sampleRate = s.rate;
    job.frameCount = s.frames;
    job.stateText = stateText(s.stateFile);
    for (const auto& e : s.events) {
        StreamEvent r;
        r.frame = e.frame;
        if (e.isMidi) {
            r.event.midi = MidiMessage{0, e.bytes[0], e.bytes[1], e.bytes[2]};
        } else {
            r.event.kind = TimedHostEvent::Kind::Parameter;
            r.event.parameterIndex = e.index;
            r.event.value = e.value;
        }
        job.events.push_back(r);
    }
    std::vector<float> out;
    RenderSink sink;
    sink.write = [&](const double* l, const double* r, int n) {
        for (int i = 0; i < n; ++i) {
            out.push_back(static_cast<float>(l[i]));
            out.push_back(static_cast<float>(r[i]));
        }
        return true;
    };
    renderOffline(plugin, job, sink);
    return out;
}

// What the worklet plays, quantum by quantum.
std::vector<float> worklet(const Scene& s, int quantum) {
    WebInstrument instrument(s.rate);
    if (!s.stateFile.empty()) {
        std::string reason;
        EXPECT_TRUE(instrument.loadState(stateText(s.stateFile), "Scene", reason)) << reason;
    }
    for (const auto& e : s.events)
        instrument.schedule(e);
    std::vector<float> left(static_cast<std::size_t>(quantum)), right(left.size()), out;
    for (int64_t done = 0; done < s.frames; done += quantum) {
        instrument.render(left.data(), right.data(), quantum);
        for (int i = 0; i < quantum && done + i < s.frames; ++i) {
            out.push_back(left[static_cast<std::size_t>(i)]);
            out.push_back(right[static_cast<std::size_t>(i)]);
        }
    }
    return out;
}

// The worklet's instrument plays sample for sample what corvane-render plays:
// the same start-up, 64-frame blocks, events at their frames and the idle call
// every 20 ms, whatever quantum the browser asks for.
TEST(WebInstrument, PlaysWhatTheOfflineRendererPlays) {
    const std::vector<Scene> scenes = {
        {"defaults", 48000.0, 48000, "", {}},
        {"a factory song", 44100.0, 44100, "01-first-acid.corvane", {}},
        {"Midi Play with notes off the block grid and settings",
         48000.0,
         96000,
         "12-hoover-bass.corvane",
         {edit(0, param::kResonance, 100.0), edit(0, param::kEnvMode, 100.0),
          edit(0, param::kMidiPlay, 1.0), midi(1000, 0x90, 36, 120), midi(13337, 0x90, 43, 90),
          midi(24001, 0x80, 36, 0), midi(30000, 0x80, 43, 0), edit(40001, param::kCutOff, 900.0),
          midi(50050, 0x90, 48, 127)}},
    };
    for (const Scene& s : scenes)
        for (const int quantum : {128, 100}) {
            SCOPED_TRACE(std::string(s.name) + ", quantum " + std::to_string(quantum));
            const std::vector<float> want = offline(s);
            const std::vector<float> have = worklet(s, quantum);
            ASSERT_EQ(have.size(), want.size());
            double energy = 0.0;
            for (const float v : want)
                energy += static_cast<double>(v) * v;
            EXPECT_GT(energy, 1.0); // it plays something
            EXPECT_EQ(std::memcmp(have.data(), want.data(), want.size() * sizeof(float)), 0);
        }
}

// A MIDI message from the page is taken at the next block, at its start.
TEST(WebInstrument, PageMidiTakesEffectAtTheNextBlock) {
    WebInstrument a(48000.0), b(48000.0);
    b.schedule(midi(128, 0x90, 50, 100)); // note 50 chooses pattern 2 in Internal Sync
    std::vector<float> l(128), r(128);
    a.render(l.data(), r.data(), 128);
    b.render(l.data(), r.data(), 128);
    a.takeMidi(0x90, 50, 100);
    a.render(l.data(), r.data(), 128);
    b.render(l.data(), r.data(), 128);
    EXPECT_EQ(a.plugin().sequencer().currentPattern.load(), 2);
    EXPECT_EQ(a.saveState(), b.saveState());
}

// Undo takes back one gesture of the editor; a whole state loaded is one step too.
TEST(WebInstrument, GesturesAndLoadedStatesAreUndoSteps) {
    WebInstrument instrument(44100.0);
    const std::string start = instrument.saveState();
    instrument.gesture(true);
    instrument.edit(param::kCutOff, 900.0);
    instrument.edit(param::kCutOff, 950.0);
    instrument.gesture(false);
    EXPECT_EQ(instrument.history().undoLabel(), "Undo Cut off");
    ASSERT_TRUE(instrument.undo());
    EXPECT_EQ(instrument.saveState(), start);

    std::string reason;
    EXPECT_FALSE(instrument.loadState("{not a state", "Open broken", reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(instrument.saveState(), start); // a refused state changes nothing
    ASSERT_TRUE(instrument.loadState(stateText("01-first-acid.corvane"), "Open song", reason));
    EXPECT_NE(instrument.saveState(), start);
    ASSERT_TRUE(instrument.undo());
    EXPECT_EQ(instrument.saveState(), start);

    // A session restored as the page opens is no step: nothing to undo after it.
    ASSERT_TRUE(instrument.loadState(stateText("01-first-acid.corvane"), "", reason));
    EXPECT_FALSE(instrument.history().canUndo());
}

// A learnt controller's run of moves from the page's MIDI is one undo step,
// closed once the controller has rested half a second of audio.
TEST(WebInstrument, ARunOfALearntControllersMovesIsOneUndoStep) {
    WebInstrument instrument(48000.0);
    ASSERT_TRUE(instrument.plugin().midiLearn().assign(74, param::kCutOff));
    std::vector<float> l(1024), r(1024);
    instrument.render(l.data(), r.data(), 1024);
    const std::string start = instrument.saveState();
    for (const uint8_t value : {40, 80, 127}) {
        instrument.takeMidi(0xB0, 74, value);
        instrument.render(l.data(), r.data(), 1024);
        instrument.render(l.data(), r.data(), 1024);
    }
    EXPECT_EQ(instrument.plugin().param(param::kCutOff)->normalized(), 1.0);
    EXPECT_TRUE(instrument.history().inGesture());
    int blocks = 0;
    for (; instrument.history().inGesture() && blocks < 100; ++blocks)
        instrument.render(l.data(), r.data(), 1024);
    // 24 blocks of 1024 frames at 48 kHz are 0.51 s (the idle call comes every 20 ms).
    EXPECT_GE(blocks, 22);
    EXPECT_LE(blocks, 25);
    ASSERT_FALSE(instrument.history().inGesture());
    EXPECT_EQ(instrument.history().undoCount(), 1u);
    EXPECT_EQ(instrument.history().undoLabel(), "Undo Cut off");
    ASSERT_TRUE(instrument.undo());
    EXPECT_EQ(instrument.saveState(), start);
}

// The editor's first values are the instrument's, with the selection mirrored.
TEST(WebInstrument, ValuesForTheEditorAreEveryParameter) {
    WebInstrument instrument(44100.0);
    instrument.edit(param::kTempo, 133.0);
    const std::vector<double> values = instrument.valuesForEditor();
    ASSERT_EQ(values.size(), static_cast<std::size_t>(param::kCount));
    EXPECT_EQ(values[param::kTempo], 133.0);
    EXPECT_EQ(values[param::kPatternButton0], 1.0); // pattern C lit
}

} // namespace
