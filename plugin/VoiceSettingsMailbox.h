#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "SynthVoice.h"

// Hands sound-parameter changes from the user-interface thread to the audio
// thread, which applies them to the voice between samples: the voice setters
// change values that renderSample reads together, so they must not overlap it.
// One slot per setting keeps only the newest value; nothing waits or allocates.
class VoiceSettingsMailbox {
public:
    static constexpr int kSettings = static_cast<int>(VoiceSetting::Volume) + 1;

    void post(VoiceSetting setting, double value) {
        const auto i = static_cast<size_t>(setting);
        values_[i].store(value, std::memory_order_relaxed);
        pending_.fetch_or(1u << i, std::memory_order_release);
    }

    // Applies every pending setting; run where the voice is not rendering.
    void applyTo(SynthVoice& voice) {
        uint32_t pending = pending_.exchange(0, std::memory_order_acquire);
        for (int i = 0; pending != 0; ++i, pending >>= 1)
            if (pending & 1u)
                voice.applySetting(static_cast<VoiceSetting>(i),
                                   values_[static_cast<size_t>(i)].load(std::memory_order_relaxed));
    }

private:
    std::array<std::atomic<double>, kSettings> values_{};
    std::atomic<uint32_t> pending_{0};
};
