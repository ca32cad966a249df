// Drives the instrument the way a host and a user could, from arbitrary bytes:
// MIDI messages at any offset, parameter edits to any index with any double,
// blocks of 0..4096 frames, sample-rate changes with resetCallback, host time
// information and idle runs. After every block each output sample must be
// finite, within kOutputBound, and the same on both channels.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "Corvane.h"
#include "HostDriver.h"
#include "OutputBound.h"
#include "ParameterIds.h"

namespace {

// kOutputBound (OutputBound.h, shared with the soak run) is the loudest output
// any reachable settings give, with margin; every parameter the fuzzer sends
// reaches the instrument clamped to its range, so it applies here unchanged.

// Frames rendered per input: rendering is most of an input's time, and a
// short one lets the fuzzer try a thousand inputs a second instead of fifty.
// The input picks the start-up rate, mostly a low one, where these frames
// hold several sequencer steps (a step is 500 frames at 4000 Hz and 120 bpm,
// 200 at 300 bpm). Long runs are the soak tool's job.
constexpr int kFrameBudget = 1024;
constexpr int kMaxBlock = 4096;

[[noreturn]] void fail(const char* what, double detail) {
    std::fprintf(stderr, "plugin fuzzer: %s (%.17g)\n", what, detail);
    std::abort();
}

// A parameter value: the edges a host, a file or a broken knob could send, a
// number near the ranges, a small integer (switch values), or any bit pattern.
double pickValue(FuzzedDataProvider& in) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    static constexpr std::array kEdges = {std::numeric_limits<double>::quiet_NaN(),
                                          -std::numeric_limits<double>::quiet_NaN(),
                                          kInf,
                                          -kInf,
                                          std::numeric_limits<double>::max(),
                                          std::numeric_limits<double>::lowest(),
                                          std::numeric_limits<double>::denorm_min(),
                                          std::numeric_limits<double>::min(),
                                          -0.0,
                                          0.0,
                                          1.0,
                                          1e300,
                                          -1e300,
                                          2147483648.0,
                                          -2147483649.0};
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return kEdges[in.ConsumeIntegralInRange<size_t>(0, kEdges.size() - 1)];
    case 1:
        return std::bit_cast<double>(in.ConsumeIntegral<uint64_t>());
    case 2:
        return in.ConsumeFloatingPointInRange(-100.0, 2500.0);
    default:
        return in.ConsumeIntegralInRange<int>(-1, 25);
    }
}

// Mostly indices that do something, sometimes anything at all.
int pickIndex(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return in.ConsumeIntegral<int>();
    case 1:
        return in.ConsumeIntegralInRange<int>(param::kPatternButton0, param::kCount - 1);
    case 2:
        return in.ConsumeIntegralInRange<int>(param::kGridCell0, param::kPatternButton0 - 1);
    default:
        return in.ConsumeIntegralInRange<int>(-2, param::kCount + 2);
    }
}

MidiMessage pickMidi(FuzzedDataProvider& in) {
    MidiMessage m;
    m.offset = in.ConsumeBool() ? in.ConsumeIntegral<int32_t>()
                                : in.ConsumeIntegralInRange<int32_t>(-64, kMaxBlock + 64);
    const uint8_t channel = in.ConsumeIntegralInRange<uint8_t>(0, 15);
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
        m.status = static_cast<uint8_t>(0x90 | channel);
        break;
    case 1:
        m.status = static_cast<uint8_t>(0x80 | channel);
        break;
    default:
        m.status = in.ConsumeIntegral<uint8_t>();
        break;
    }
    m.data1 = in.ConsumeIntegral<uint8_t>();
    m.data2 = in.ConsumeIntegral<uint8_t>();
    return m;
}

// Rates an audio device may run at, plus anything in between.
double pickRate(FuzzedDataProvider& in) {
    static constexpr std::array kDeviceRates = {4000.0,  5512.0,  8000.0,   9600.0,   11025.0,
                                                16000.0, 22050.0, 32000.0,  44100.0,  48000.0,
                                                88200.0, 96000.0, 176400.0, 192000.0, 384000.0};
    if (in.ConsumeBool())
        return kDeviceRates[in.ConsumeIntegralInRange<size_t>(0, kDeviceRates.size() - 1)];
    return in.ConsumeIntegralInRange<int>(4000, 384000);
}

HostTimeInfo pickTime(FuzzedDataProvider& in) {
    HostTimeInfo t;
    t.tempo = in.ConsumeBool() ? in.ConsumeFloatingPointInRange(1.0, 999.0) : pickValue(in);
    t.samplePosition =
        in.ConsumeBool() ? in.ConsumeIntegralInRange<int64_t>(-1, 1LL << 40) : pickValue(in);
    t.transportRunning = in.ConsumeBool();
    return t;
}

void checkBlock(const std::vector<double>& left, const std::vector<double>& right, int frames) {
    for (int i = 0; i < frames; ++i) {
        const double s = left[static_cast<size_t>(i)];
        if (!std::isfinite(s)) fail("sample is not finite", s);
        if (std::fabs(s) > kOutputBound) fail("sample beyond the output bound", s);
        if (std::bit_cast<uint64_t>(s) != std::bit_cast<uint64_t>(right[static_cast<size_t>(i)]))
            fail("channels differ", right[static_cast<size_t>(i)]);
    }
}

void checkSequencer(const Corvane& plugin) {
    const PatternSequencer& seq = plugin.sequencer();
    if (!PatternSequencer::validPattern(seq.currentPattern))
        fail("current pattern out of range", seq.currentPattern);
    if (seq.octaveBank != 0 && seq.octaveBank != 1) fail("octave bank", seq.octaveBank);
    if (seq.stepIndex < 0 || seq.stepIndex >= Pattern::kSteps) fail("step index", seq.stepIndex);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // A started instrument, as the standalone host leaves it. One instrument
    // serves every input, restarted to a new one's state (a restart is
    // checked to be complete by the Restart tests): building one costs its
    // tables and their memory, which took more time than running an input.
    static Corvane plugin;
    plugin.restart();
    static constexpr std::array kStartRates = {4000.0,  5512.0,  8000.0,  11025.0,
                                               22050.0, 44100.0, 48000.0, 96000.0};
    HostDriver(plugin).startUp(
        kStartRates[in.ConsumeIntegralInRange<size_t>(0, kStartRates.size() - 1)]);

    static std::vector<double> left(kMaxBlock), right(kMaxBlock);
    double* outputs[2] = {left.data(), right.data()};
    int budget = kFrameBudget;

    while (in.remaining_bytes() > 0 && budget > 0) {
        switch (in.ConsumeIntegralInRange<int>(0, 7)) {
        case 0:
        case 1:
            plugin.midiCallback(pickMidi(in));
            break;
        case 2: {
            const int index = pickIndex(in);
            plugin.setParameterFromUser(index, pickValue(in));
            break;
        }
        case 3: {
            const int index = pickIndex(in);
            plugin.setParameterNormalizedFromUser(index, pickValue(in));
            break;
        }
        case 4:
        case 5: {
            int frames = in.ConsumeBool() ? 64 : in.ConsumeIntegralInRange<int>(0, kMaxBlock);
            if (frames > budget) frames = budget;
            budget -= frames > 0 ? frames : 1;
            plugin.blockCallback(nullptr, outputs, frames);
            checkBlock(left, right, frames);
            checkSequencer(plugin);
            break;
        }
        case 6:
            plugin.setSampleRate(pickRate(in));
            plugin.resetCallback();
            break;
        default:
            if (in.ConsumeBool())
                plugin.setTimeInfo(pickTime(in));
            else
                plugin.idleCallback();
            break;
        }
    }
    return 0;
}
