#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include "ParameterIds.h"
#include "PluginRig.h"

namespace {

// The editor thread moves every sound parameter, the mode switches, tempo,
// loop size and grid cells while the audio thread renders. Under
// ThreadSanitizer this shows the hand-over has no data race; in every build
// the output stays finite.
TEST(ConcurrentParameters, EditsWhileBlocksRender) {
    PluginRig rig;
    std::atomic<bool> done{false};
    std::thread editor([&] {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int i = 0; i < 3000; ++i) {
            for (int index = param::kCutOff; index <= param::kDrive; ++index)
                if (index != param::kDrive || i % 50 == 0)
                    rig.plugin.setParameterNormalizedFromUser(index, unit(rng));
            rig.plugin.setParameterFromUser(param::kGridCell0 + i % 288, i % 2);
            rig.plugin.setParameterFromUser(param::kLoopSize, 1 + i % 4);
            if (i % 300 == 0) rig.plugin.setParameterFromUser(param::kPatternRandomize, 1.0);
            if (i % 500 == 0) rig.plugin.setParameterFromUser(param::kStop + (i / 500) % 5, 1.0);
            rig.plugin.idleCallback();
        }
        rig.plugin.setParameterFromUser(param::kInternalSync, 1.0);
        done = true;
    });
    std::vector<double> left(64), right(64);
    double* outs[2] = {left.data(), right.data()};
    bool finite = true;
    int blocks = 0;
    while (!done.load() || blocks < 200) {
        if (blocks % 37 == 0)
            rig.plugin.midiCallback(
                MidiMessage{0, 0x90, static_cast<uint8_t>(40 + blocks % 30), 100});
        rig.plugin.blockCallback(nullptr, outs, 64);
        for (double s : left)
            finite &= std::isfinite(s);
        ++blocks;
    }
    editor.join();
    EXPECT_TRUE(finite);
}

} // namespace
