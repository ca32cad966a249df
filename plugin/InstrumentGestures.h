#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "ParameterIds.h"

// The parameters the instrument changed by itself on the editing thread (a
// learnt MIDI controller turning a knob), as gestures: the first change of a
// parameter opens its gesture, a change within kRest of the last keeps it
// open, and the idle call after kRest of quiet closes it, as a run of wheel
// turns makes one gesture in the editor. Hosts hear of each gesture (begin,
// values, end) through their format's adapter; the edit history makes one
// undo step of a run.
//
// Threads: move, closeQuiet and the listener on the editing thread. Each
// parameter's state is one atomic word (gesture open, count of changes), so
// a format's adapter may read it on its audio thread.
class InstrumentGestures {
public:
    using Clock = std::chrono::steady_clock;
    // The same rest that ends a run of wheel turns in the editor.
    static constexpr std::chrono::milliseconds kRest{500};
    // begins: true when the first gesture opens, false when the last closes.
    using Listener = std::function<void(bool begins)>;

    // --- editing thread ---
    // The instrument changes parameter `index` with apply(): the listener
    // hears of a first gesture before the change, a reader of the state sees
    // the change counted after it.
    template <class Apply> void move(int index, Clock::time_point now, Apply&& apply) {
        if (!valid(index)) return;
        const auto i = static_cast<std::size_t>(index);
        if (open_ == 0 && listener_) listener_(true);
        apply();
        const uint32_t word = state_[i].load(std::memory_order_relaxed);
        if ((word & kOpen) == 0) ++open_;
        // Release: a reader that sees the count sees the value it counts.
        state_[i].store((word + kOneChange) | kOpen, std::memory_order_release);
        last_[i] = now;
    }
    // Closes the gestures quiet for kRest (all of them with `all`).
    void closeQuiet(Clock::time_point now, bool all = false) {
        if (open_ == 0) return;
        for (std::size_t i = 0; i < state_.size(); ++i) {
            const uint32_t word = state_[i].load(std::memory_order_relaxed);
            if ((word & kOpen) == 0 || (!all && now - last_[i] < kRest)) continue;
            state_[i].store(word & ~kOpen, std::memory_order_relaxed);
            --open_;
        }
        if (open_ == 0 && listener_) listener_(false);
    }
    bool anyOpen() const { return open_ > 0; }
    void setListener(Listener listener) { listener_ = std::move(listener); }

    // --- any thread ---
    // Bit 0: the gesture is open; the rest counts the changes.
    uint32_t state(int index) const {
        return valid(index)
                   ? state_[static_cast<std::size_t>(index)].load(std::memory_order_relaxed)
                   : 0;
    }
    static constexpr uint32_t kOpen = 1;
    static constexpr uint32_t kOneChange = 2;

private:
    static bool valid(int index) { return index >= 0 && index < param::kCount; }

    std::array<std::atomic<uint32_t>, param::kCount> state_{};
    std::array<Clock::time_point, param::kCount> last_{};
    int open_ = 0;
    Listener listener_;
};
