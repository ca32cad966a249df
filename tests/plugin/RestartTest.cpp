#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Corvane.h"
#include "EditorCommands.h"
#include "HostDriver.h"
#include "ParameterIds.h"

namespace {

// The editor's side: every message the instrument delivers to it.
struct MessageLog : EditorDelegate {
    std::vector<std::vector<uint8_t>> messages;
    void deliverControlMessage(int tag, int kind, int byteCount, const void* bytes) override {
        const auto* b = static_cast<const uint8_t*>(bytes);
        std::vector<uint8_t> m{static_cast<uint8_t>(tag), static_cast<uint8_t>(kind)};
        if (b != nullptr && byteCount > 0) m.insert(m.end(), b, b + byteCount);
        messages.push_back(std::move(m));
    }
};

// Everything an instrument shows to the outside after a step: both output
// channels, the records waiting for the editor, the whole state and every
// parameter value.
struct Observed {
    std::vector<double> left, right;
    std::vector<std::vector<uint8_t>> records;
    std::string state;
    std::vector<double> parameters;
    bool operator==(const Observed&) const = default;
};

// Loads a state as the instrument would save it after other edits.
void loadAnotherState(Corvane& plugin, int loopSize, double cutoff, int randomised) {
    Corvane other;
    other.parameterReset();
    other.setParameterFromUser(param::kLoopSize, loopSize);
    other.setParameterFromUser(param::kCutOff, cutoff);
    const auto bytes = editor_command::encode({randomised, 0});
    other.editorMessageCallback(editor_command::kRandomizePattern, static_cast<int>(bytes.size()),
                                bytes.data());
    std::string reason;
    plugin.loadState(other.saveState(), reason);
}

// Leaves something waiting everywhere it can wait: a state's pattern for the
// editor, a note in the MIDI queue, a setting in the mailbox, a grid record
// in its channel, host time.
void leaveThingsWaiting(Corvane& plugin) {
    loadAnotherState(plugin, 5, 900.0, 3);
    plugin.midiCallback(MidiMessage{100, 0x90, 40, 110});
    plugin.setParameterFromUser(param::kResonance, 80.0);
    const auto bytes = editor_command::encode({0, 0});
    plugin.editorMessageCallback(editor_command::kRandomizePattern, static_cast<int>(bytes.size()),
                                 bytes.data());
    HostTimeInfo t;
    t.tempo = 99.0;
    t.samplePosition = 12345.0;
    t.transportRunning = true;
    plugin.setTimeInfo(t);
}

// Drives an instrument through one seeded life as a host, a user and a
// keyboard could: start-up at a rate, MIDI at any offset, edits of any
// parameter (modes, grid, pattern keys, Drive, the pattern buttons), pattern
// commands, blocks of any length, rate changes with a reset, host time, idle
// calls, states loaded. Records what it showed after every step.
std::vector<Observed> live(Corvane& plugin, unsigned seed, int steps) {
    MessageLog editor;
    plugin.attachEditor(&editor);
    std::mt19937 random(seed);
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // Low rates often, so that lives reach the ends of patterns and chains.
    const double rates[] = {4000.0, 8000.0, 8000.0, 44100.0, 48000.0, 96000.0};
    HostDriver(plugin).startUp(rates[pick(0, 5)]);
    std::vector<double> left(4096), right(4096);
    double* outputs[2] = {left.data(), right.data()};
    std::vector<Observed> seen;
    for (int step = 0; step < steps; ++step) {
        Observed o;
        switch (pick(0, 9)) {
        case 0:
        case 1:
            plugin.midiCallback(MidiMessage{pick(-10, 3000), static_cast<uint8_t>(pick(0x80, 0x9F)),
                                            static_cast<uint8_t>(pick(20, 100)),
                                            static_cast<uint8_t>(pick(0, 127))});
            break;
        case 2:
        case 3: {
            const int index = pick(0, param::kCount - 1);
            const IParam& p = *plugin.param(index);
            plugin.setParameterFromUser(index,
                                        p.min() + (p.max() - p.min()) * pick(0, 100) / 100.0);
            break;
        }
        case 4: {
            const int kinds[] = {editor_command::kClearPattern, editor_command::kRandomizePattern,
                                 editor_command::kCopyPattern};
            const auto bytes = editor_command::encode({pick(0, 23), pick(0, 23)});
            plugin.editorMessageCallback(kinds[pick(0, 2)], static_cast<int>(bytes.size()),
                                         bytes.data());
            break;
        }
        case 5:
            plugin.setSampleRate(rates[pick(0, 5)]);
            plugin.resetCallback();
            break;
        case 6: {
            HostTimeInfo t;
            t.tempo = pick(40, 240);
            t.samplePosition = pick(-1, 1000000);
            t.transportRunning = pick(0, 1) == 1;
            plugin.setTimeInfo(t);
            break;
        }
        case 7:
            if (pick(0, 7) == 0)
                loadAnotherState(plugin, pick(1, 24), pick(300, 2000), pick(0, 23));
            else
                plugin.idleCallback();
            break;
        default: {
            const int frames = pick(0, 4096);
            plugin.blockCallback(nullptr, outputs, frames);
            o.left.assign(left.begin(), left.begin() + frames);
            o.right.assign(right.begin(), right.begin() + frames);
            break;
        }
        }
        for (ValueRecord r; plugin.stepSender.take(r);)
            o.records.emplace_back(r.begin(), r.end());
        for (GridRecord r; plugin.gridSender.take(r);)
            o.records.emplace_back(r.begin(), r.end());
        for (ValueRecord r; plugin.patternSender.take(r);)
            o.records.emplace_back(r.begin(), r.end());
        o.records.insert(o.records.end(), editor.messages.begin(), editor.messages.end());
        editor.messages.clear();
        if (step % 16 == 0 || step == steps - 1) {
            o.state = plugin.saveState();
            for (int i = 0; i < plugin.paramCount(); ++i)
                o.parameters.push_back(plugin.param(i)->value());
        }
        seen.push_back(std::move(o));
    }
    plugin.detachEditor();
    return seen;
}

} // namespace

// A restarted instrument is a new one: after any life, the same next life
// shows the same outputs to the bit, records, state and parameters as an
// instrument just constructed (the fuzzers start every input from a restart).
TEST(Restart, AfterAnyLifeTheInstrumentBehavesAsANewOne) {
    Corvane used;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        live(used, 1000 + seed, 800); // a life the next one must not feel
        leaveThingsWaiting(used);
        used.restart();
        Corvane fresh;
        const auto expected = live(fresh, seed, 600);
        const auto actual = live(used, seed, 600);
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t step = 0; step < expected.size(); ++step)
            ASSERT_TRUE(actual[step] == expected[step]) << "differs at step " << step;
    }
}
