#pragma once

#include <cstddef>
#include <vector>

// Measurements on recorded audio for the end-to-end tests.
namespace signal_analysis {

// Frame index of each note start: the RMS of a 960-frame window, moved by hop
// frames, rises from below 10 % to above 25 % of its loudest value. Identical
// notes are found at the same offset from their true start.
std::vector<std::size_t> onsets(const std::vector<float>& x, std::size_t hop);

// Fundamental frequency by normalised autocorrelation over lags for
// [minHz, maxHz], refined by a parabola through the peak. 0 when silent.
double pitchHz(const std::vector<float>& x, double rate, double minHz, double maxHz);

double median(std::vector<double> v);

} // namespace signal_analysis
