#include <benchmark/benchmark.h>

#include <vector>

#include "Corvane.h"
#include "ParameterIds.h"

// Whole-instrument cost per host sample: block loop, MIDI, clock and voice,
// in 64-frame blocks as the standalone host calls it.
namespace {

constexpr int kBlock = 64;

void renderBlocks(benchmark::State& state, Corvane& plugin) {
    std::vector<double> left(kBlock), right(kBlock);
    double* outs[2] = {left.data(), right.data()};
    for (int b = 0; b < 10; ++b)
        plugin.blockCallback(nullptr, outs, kBlock);
    for (auto _ : state) {
        plugin.blockCallback(nullptr, outs, kBlock);
        benchmark::DoNotOptimize(left.data());
    }
    const double frames = static_cast<double>(state.iterations()) * kBlock;
    state.counters["ns_per_sample"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] =
        benchmark::Counter(frames / 44100.0, benchmark::Counter::kIsRate);
}

void startUp(Corvane& plugin) {
    plugin.parameterReset();
    plugin.setSampleRate(44100.0);
    plugin.resetCallback();
}

void BM_BlockCallback_DefaultStartUp(benchmark::State& state) {
    Corvane plugin;
    startUp(plugin);
    renderBlocks(state, plugin);
}
BENCHMARK(BM_BlockCallback_DefaultStartUp);

// Resonance and envelope modulation at 100 %, every step accented: the cutoff
// and the filter coefficients change on every sample.
void BM_BlockCallback_Heavy(benchmark::State& state) {
    Corvane plugin;
    startUp(plugin);
    plugin.setParameterFromUser(param::kResonance, 100.0);
    plugin.setParameterFromUser(param::kEnvMode, 100.0);
    const int accentRow = 15;
    for (int col = 0; col < 16; ++col)
        plugin.setParameterFromUser(param::kGridCell0 + accentRow * 16 + col, 1.0);
    renderBlocks(state, plugin);
}
BENCHMARK(BM_BlockCallback_Heavy);

// The voice alone in the same state, 64 samples per iteration: the reference
// for what the block loop, MIDI queue and clock add on top.
void BM_VoiceOnly_DefaultStartUp(benchmark::State& state) {
    Corvane plugin;
    startUp(plugin);
    std::vector<double> left(kBlock), right(kBlock);
    double* outs[2] = {left.data(), right.data()};
    for (int b = 0; b < 10; ++b)
        plugin.blockCallback(nullptr, outs, kBlock);
    SynthVoice& voice = plugin.voice();
    for (auto _ : state) {
        for (int i = 0; i < kBlock; ++i)
            left[static_cast<size_t>(i)] = voice.renderSample();
        benchmark::DoNotOptimize(left.data());
    }
    const double frames = static_cast<double>(state.iterations()) * kBlock;
    state.counters["ns_per_sample"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] =
        benchmark::Counter(frames / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VoiceOnly_DefaultStartUp);

} // namespace
