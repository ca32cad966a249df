#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "LadderFilter.h"
#include "OnePoleSection.h"
#include "RealFft.h"
#include "SynthVoice.h"

namespace {

constexpr double kHostRate = 44100.0;
constexpr int kBlock = 441; // 10 ms per iteration

// The voice as the parameter defaults leave it, ready to play.
std::unique_ptr<SynthVoice> defaultVoice() {
    auto v = std::make_unique<SynthVoice>();
    v->resetForPlayback(kHostRate);
    v->setCutoff(500.0);
    v->setResonance(50.0);
    v->setWaveform(0.0);
    v->setTuning(440.0);
    v->setEnvMod(25.0);
    v->setDecay(400.0);
    v->setAccent(50.0);
    v->setVolume(-17.0);
    v->setDrive(36.9);
    return v;
}

// Time per host sample (printed with its SI prefix, e.g. "96.3ns"), and how many times
// faster than real time at 44100 Hz (printed as a rate, e.g. "235/s" for 235 x).
void reportPerSample(benchmark::State& state, int64_t samples) {
    state.counters["per_sample"] = benchmark::Counter(
        static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(samples) / kHostRate, benchmark::Counter::kIsRate);
}

void BM_RenderHeldNote(benchmark::State& state) {
    auto v = defaultVoice();
    v->handleNote(45, 64);
    int64_t samples = 0;
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < kBlock; ++i)
            sum += v->renderSample();
        benchmark::DoNotOptimize(sum);
        samples += kBlock;
    }
    reportPerSample(state, samples);
}
BENCHMARK(BM_RenderHeldNote);

// Resonance and envelope modulation at 100 %, an accented note every sixteenth at
// 120 bpm: the cutoff, and with it the filter coefficients, move on every sample.
void BM_RenderHeavy(benchmark::State& state) {
    auto v = defaultVoice();
    v->setResonance(100.0);
    v->setEnvMod(100.0);
    const double stepLength = 60.0 / 120.0 * 0.25 * kHostRate; // 5512.5 samples
    double nextStep = 0.0;
    int64_t position = 0;
    int key = 0;
    int64_t samples = 0;
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < kBlock; ++i, ++position) {
            if (static_cast<double>(position) >= nextStep) {
                v->startNote(36 + (key++ % 13), true);
                nextStep += stepLength;
            }
            sum += v->renderSample();
        }
        benchmark::DoNotOptimize(sum);
        samples += kBlock;
    }
    reportPerSample(state, samples);
}
BENCHMARK(BM_RenderHeavy);

// The floor of the render path: the resonant filter and its feedback high-pass alone, four
// oversampled samples per host sample as in the voice, with fixed coefficients and input.
// Each sample needs the previous one's last stage, so this chain cannot overlap with
// itself; everything else the voice does can, in principle, run beside it.
LadderFilter floorFilter(OnePoleSection& highPass) {
    LadderFilter filter;
    filter.setFilterRate(4.0 * kHostRate);
    filter.setResonance(100.0);
    filter.updateCutoff(1000.0);
    highPass.setKind(OnePoleSection::Kind::HighPass);
    highPass.setRate(4.0 * kHostRate);
    highPass.setCutoff(150.0);
    return filter;
}

void BM_FilterChainFloor(benchmark::State& state) {
    OnePoleSection highPass;
    LadderFilter filter = floorFilter(highPass);
    int64_t samples = 0;
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < kBlock; ++i) {
            std::array<double, 4> sub{0.1, 0.2, 0.3, 0.4};
            filter.process(sub, highPass);
            sum += sub[3];
        }
        benchmark::DoNotOptimize(sum);
        samples += kBlock;
    }
    reportPerSample(state, samples);
}
BENCHMARK(BM_FilterChainFloor);

// The same chain written as the plain stage formulas (as LadderFilter was before its
// regrouping): what the floor would be without it.
void BM_FilterChainPlainFormulas(benchmark::State& state) {
    OnePoleSection highPass;
    const LadderFilter filter = floorFilter(highPass);
    const double g = filter.coeffG();
    const double k = filter.feedbackGain();
    const double outputScale = 2.0 * filter.outputGain();
    double s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0;
    int64_t samples = 0;
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < kBlock; ++i) {
            for (double x : {0.1, 0.2, 0.3, 0.4}) {
                const double f = highPass.step(k * s4);
                s1 = s1 + 2.0 * g * (x - f - s1 + s2);
                s2 = s2 + g * (s1 - 2.0 * s2 + s3);
                s3 = s3 + g * (s2 - 2.0 * s3 + s4);
                s4 = s4 + g * (s3 - 2.0 * s4);
            }
            sum += outputScale * s4;
        }
        benchmark::DoNotOptimize(sum);
        samples += kBlock;
    }
    reportPerSample(state, samples);
}
BENCHMARK(BM_FilterChainPlainFormulas);

void BM_RegenerateTableB(benchmark::State& state) {
    auto v = defaultVoice();
    double db = 0.0;
    for (auto _ : state) {
        v->setDrive(db);
        db = db >= 50.0 ? 0.0 : db + 1.0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegenerateTableB)->Unit(benchmark::kMicrosecond);

void BM_FftForwardInverse2048(benchmark::State& state) {
    RealFft fft(2048);
    std::vector<double> data(2048);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<double>((i * 7919) % 2048) / 1024.0 - 1.0;
    for (auto _ : state) {
        fft.forward(data.data());
        fft.inverse(data.data());
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FftForwardInverse2048)->Unit(benchmark::kMicrosecond);

} // namespace
