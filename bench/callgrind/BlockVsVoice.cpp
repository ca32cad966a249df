// Renders 2000 blocks after start-up, either through blockCallback or with
// renderSample alone ("voice"), so that callgrind's instruction counts compare
// the block loop with the voice's own cost independently of machine load.
// Pass a third argument ("setup") to count the start-up alone.
#include <cstdio>
#include <cstring>
#include <vector>

#include "Corvane.h"

int main(int argc, char** argv) {
    Corvane plugin;
    plugin.parameterReset();
    plugin.setSampleRate(44100.0);
    plugin.resetCallback();
    std::vector<double> left(64), right(64);
    double* outs[2] = {left.data(), right.data()};
    const bool voiceOnly = argc > 1 && std::strcmp(argv[1], "voice") == 0;
    for (int b = 0; b < 10; ++b)
        plugin.blockCallback(nullptr, outs, 64);
    const int blocks = argc > 2 ? 0 : 2000;
    double sum = 0;
    for (int b = 0; b < blocks; ++b) {
        if (voiceOnly)
            for (size_t i = 0; i < 64; ++i)
                left[i] = plugin.voice().renderSample();
        else
            plugin.blockCallback(nullptr, outs, 64);
        sum += left[5];
    }
    std::printf("%g\n", sum);
}
