#pragma once

#include <array>
#include <cstddef>

// A first-in first-out queue of at most Capacity items stored in place, for
// one thread (the audio thread): push refuses when full instead of growing.
template <class T, std::size_t Capacity> class FixedQueue {
public:
    bool push(const T& item) {
        if (count_ == Capacity) return false;
        items_[(head_ + count_) % Capacity] = item;
        ++count_;
        return true;
    }
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    const T& front() const { return items_[head_]; }
    void pop() {
        head_ = (head_ + 1) % Capacity;
        --count_;
    }
    void clear() { head_ = count_ = 0; }

private:
    std::array<T, Capacity> items_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};
