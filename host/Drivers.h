#pragma once

#include <array>

// The driver list of Preferences: index 0 the everyday driver, index 1 the
// low-latency one, where a single device serves both directions.
namespace drivers {

inline constexpr std::array<const char*, 2> kNames{"ALSA", "JACK"};
inline constexpr int kLowLatency = 1;

} // namespace drivers
