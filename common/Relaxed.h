#pragma once

#include <atomic>

// A single word shared between the user-interface thread and the audio thread.
// Every access is a whole-word relaxed atomic load or store: readers see either
// the old or the new value, never a torn one, and nothing ever waits.
template <class T> class Relaxed {
public:
    Relaxed(T initial = T{}) : value_(initial) {}
    Relaxed(const Relaxed& other) : value_(other.load()) {}
    Relaxed& operator=(const Relaxed& other) {
        store(other.load());
        return *this;
    }
    Relaxed& operator=(T v) {
        store(v);
        return *this;
    }
    operator T() const { return load(); }
    T load() const { return value_.load(std::memory_order_relaxed); }
    void store(T v) { value_.store(v, std::memory_order_relaxed); }
    // Reads and replaces in one step, so a store from the other thread between
    // a separate read and write cannot be lost.
    T exchange(T v) { return value_.exchange(v, std::memory_order_relaxed); }

private:
    std::atomic<T> value_;
};
