// corvane-soak: renders a long stretch of audio while every parameter, mode,
// grid cell and pattern operation is moved at random, checks every sample and
// reports the time each block took.
//
//   corvane-soak [--minutes M] [--seed S] [--rate HZ]
//
// Exit status: 0 when every sample was finite and within the output bound,
// 1 when one was not, 2 on bad options.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "OutputBound.h"
#include "SoakRun.h"

namespace {

// Indexed like blocksInMode, by SyncMode value, so the order here must follow that enumeration and
// not the order of the buttons in the editor.
constexpr const char* kModeNames[] = {"Stop", "Midi Play", "Key Sync", "Host Sync",
                                      "Internal Sync"};

// Returns the exit status for bad options, so main can print the problem and leave in one
// statement.
int usage(const char* problem) {
    std::fprintf(stderr,
                 "corvane-soak: %s\nusage: corvane-soak [--minutes M] [--seed S] [--rate HZ]\n"
                 "  --minutes M  minutes of audio (default 60, more than 0)\n"
                 "  --seed S     seed of the random moves (default 1)\n"
                 "  --rate HZ    sample rate, 4000..384000 (default 44100)\n",
                 problem);
    return 2;
}

void printTimes(const char* what, const BlockTimes::Summary& t) {
    std::printf("%s (us): median %.2f, 99.9th percentile %.2f, maximum %.2f\n", what, t.median,
                t.percentile999, t.maximum);
    // A ratio above 1 means the run grew slower: 12.00 followed by 15.00 gives 1.250. With fewer
    // than ten blocks the first tenth is empty and its median 0, and the ratio is then printed as
    // 0 instead of dividing by zero.
    std::printf("  drift: median of the first tenth %.2f, of the last tenth %.2f (ratio %.3f)\n",
                t.firstTenthMedian, t.lastTenthMedian,
                t.firstTenthMedian > 0.0 ? t.lastTenthMedian / t.firstTenthMedian : 0.0);
    std::printf("  median per tenth of the run:");
    for (double m : t.tenthMedians)
        std::printf(" %.2f", m);
    std::printf("\n");
}

bool number(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    // Rejects text with no number at its start and text with anything after it, such as "10x".
    // strtod also accepts "inf" and "nan"; the range tests in main turn those away.
    return end != text && *end == '\0';
}

} // namespace

int main(int argc, char** argv) {
    SoakSettings s;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") return usage("renders and checks");
        // From here on each option needs a value, so this test must come before argv[++i] reads
        // it.
        if (i + 1 >= argc) return usage(("missing value after " + name).c_str());
        double v = 0.0;
        if (!number(argv[++i], v)) return usage(("not a number after " + name).c_str());
        // The range tests stand before the casts because converting a double that does not fit the
        // integer type is undefined. Comparing with the cast value then rejects fractions: a seed
        // of 1.5 becomes 1 and differs. Unknown names and values out of range both end in the last
        // branch.
        if (name == "--minutes" && v > 0.0 && v <= 100000.0)
            s.minutes = v;
        else if (name == "--seed" && v >= 0.0 && v <= 4294967295.0 && v == static_cast<uint32_t>(v))
            s.seed = static_cast<uint32_t>(v);
        else if (name == "--rate" && v >= 4000.0 && v <= 384000.0 && v == static_cast<int>(v))
            s.sampleRate = static_cast<int>(v);
        else
            return usage(("bad option or value: " + name + " " + argv[i]).c_str());
    }

    const SoakResult r = runSoak(s);
    const auto& c = r.counts;

    // The length comes from the blocks rendered, not the minutes asked for, so a run cut short by
    // a fault shows how far it got. A shorter last block counts as a full one. At the defaults,
    // 2480625 blocks * 64 / 44100 / 60 gives 60.00.
    std::printf("corvane-soak: %.2f min of audio at %d Hz, seed %u, %lld blocks of %d frames, "
                "%.1f s wall time\n",
                static_cast<double>(r.blocks) * s.blockFrames / s.sampleRate / 60.0, s.sampleRate,
                s.seed, static_cast<long long>(r.blocks), s.blockFrames, r.wallSeconds);
    std::printf("moves: %lld parameter edits, %lld grid edits, %lld pattern operations, %lld mode "
                "switches, %lld notes on, %lld notes off\n",
                static_cast<long long>(c.parameterEdits), static_cast<long long>(c.gridEdits),
                static_cast<long long>(c.patternOperations), static_cast<long long>(c.modeSwitches),
                static_cast<long long>(c.notesOn), static_cast<long long>(c.notesOff));
    std::printf("minutes per mode:");
    for (size_t m = 0; m < c.blocksInMode.size(); ++m)
        std::printf(" %s %.2f%s", kModeNames[m],
                    static_cast<double>(c.blocksInMode[m]) * s.blockFrames / s.sampleRate / 60.0,
                    m + 1 < c.blocksInMode.size() ? "," : "\n");
    std::printf("peak |sample| %.4f (bound %.0f)\n", r.peak, kOutputBound);
    printTimes("block time, wall clock", r.times.summarize());
    printTimes("block time, thread CPU", r.cpuTimes.summarize());

    // Tested after the figures are printed, so a faulty run reports them too. The 17 significant
    // digits identify the exact double.
    if (r.fault) {
        std::printf("FAULT: sample %.17g %s at block %lld, frame %d\n", r.fault->value,
                    r.fault->what.c_str(), static_cast<long long>(r.fault->block), r.fault->frame);
        return 1;
    }
    std::printf("every sample finite, within the bound and equal on both channels\n");
    return 0;
}
