#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "Corvane.h"
#include "CorvaneLayout.h"
#include "EditorFactory.h"
#include "IGraphics.h"
#include "OutputPeak.h"
#include "ParameterIds.h"
#include "ResourceLocator.h"

// What the editor's thread does 50 times a second while nobody touches it:
// the instrument's idle call hands over the step record the audio thread
// posts every block, the editor's idle listeners run, and whatever became
// dirty is drawn into the frame buffer. One iteration is one 20 ms tick, so
// the share of a core the editor takes is the tick's time x 50 per second
// (the "core_percent" counter). Copying the drawn regions to the
// window is the toolkit's part and not counted here.
namespace {

constexpr double kTicksPerSecond = 50.0;
// At 120 bpm a step lasts 125 ms: a new step every 6.25 ticks.
constexpr double kStepsPerTick = 8.0 / kTicksPerSecond;

struct Editor {
    Corvane plugin;
    std::unique_ptr<IGraphics> graphics;
    Editor() {
        installCorvaneEditor(plugin);
        plugin.parameterReset();
        plugin.setSampleRate(44100.0);
        plugin.resetCallback();
        graphics = createEditor(plugin, ResourceLocator({CORVANE_RESOURCE_DIR}));
        graphics->draw();
        // The output's peak over each 20 ms of the default pattern (ten
        // seconds of it), which the level meter shows while it plays.
        plugin.setParameterFromUser(param::kVolume, 0.0);
        std::vector<double> left(64), right(64);
        double* outs[2] = {left.data(), right.data()};
        for (int t = 0; t < 500; ++t) {
            double peak = 0.0;
            for (int block = 0; block < 14; ++block) {
                plugin.blockCallback(nullptr, outs, 64);
                for (const double s : left)
                    peak = std::max(peak, std::fabs(s));
            }
            peaks.push_back(peak);
        }
        plugin.idleCallback(); // the records of those blocks, before the ticks
        graphics->onIdle(IGraphics::Clock::now());
        graphics->draw();
    }
    // A playing tick also brings the meter a peak, as the instrument's idle call does.
    void meterRecord(size_t tick) {
        const ValueRecord r = makePeakRecord(Corvane::kOutputMeterTag, peaks[tick % peaks.size()]);
        graphics->deliverControlMessage(Corvane::kOutputMeterTag, 0, static_cast<int>(r.size()),
                                        r.data());
    }
    std::vector<double> peaks;
    void tick(int step) {
        // As the audio thread posts it: once per block, the next step to play.
        for (int block = 0; block < 14; ++block)
            plugin.stepSender.post(makeValueRecord(Corvane::kStepTag, step));
        plugin.idleCallback();
        graphics->onIdle(IGraphics::Clock::now());
        if (graphics->isDirty()) benchmark::DoNotOptimize(graphics->draw());
    }
};

// The share of a core, in percent, that 50 such ticks a second take.
void report(benchmark::State& state, std::chrono::steady_clock::duration spent) {
    const double perTick =
        std::chrono::duration<double>(spent).count() / static_cast<double>(state.iterations());
    state.counters["core_percent"] = perTick * kTicksPerSecond * 100.0;
}

// Stopped: the same step record every tick.
void BM_EditorIdleTick_Stopped(benchmark::State& state) {
    Editor e;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        e.tick(5);
    report(state, std::chrono::steady_clock::now() - start);
}

// Playing at 120 bpm: the lit lamp moves every 6.25 ticks and the level
// meter shows the output's peaks.
void BM_EditorIdleTick_Playing(benchmark::State& state) {
    Editor e;
    double position = 0.0;
    size_t tick = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        position += kStepsPerTick;
        e.meterRecord(tick++);
        e.tick(static_cast<int>(position) % 16);
    }
    report(state, std::chrono::steady_clock::now() - start);
}

} // namespace

BENCHMARK(BM_EditorIdleTick_Stopped);
BENCHMARK(BM_EditorIdleTick_Playing);
