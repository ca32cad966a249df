#pragma once

#include <array>

// The driver list of Preferences and the values the settings file stores for
// its entries. The low-latency driver is the one where a single device serves
// both directions.
namespace drivers {

#ifdef _WIN32
// Stored values: 0 DirectSound, 1 ASIO, 2 WASAPI. ASIO needs a vendor SDK this
// build does not have, so it is not listed; a stored ASIO choice falls back to
// DirectSound.
inline constexpr std::array<const char*, 2> kNames{"DirectSound", "WASAPI"};
inline constexpr std::array<int, 2> kValues{0, 2};
inline constexpr int kLowLatency = 1;
inline constexpr int kMaxValue = 2; // the largest value the settings file may hold
#else
inline constexpr std::array<const char*, 2> kNames{"ALSA", "JACK"};
inline constexpr std::array<int, 2> kValues{0, 1};
inline constexpr int kLowLatency = 1;
inline constexpr int kMaxValue = 1;
#endif

// The list entry of a stored value, or -1 when this build lacks that driver.
constexpr int indexOf(int value) {
    for (int i = 0; i < static_cast<int>(kValues.size()); ++i)
        if (kValues[static_cast<std::size_t>(i)] == value) return i;
    return -1;
}

} // namespace drivers
