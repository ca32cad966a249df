#pragma once

#include <array>

// Keys held on the keyboard, most recently pressed first. Duplicates are kept (a key
// pressed twice is listed twice) and one release removes every entry of its key.
// Fixed capacity so the audio thread never allocates: when full, pressing another key
// forgets the oldest entry.
class HeldNotes {
public:
    static constexpr int kCapacity = 256;

    bool empty() const { return count_ == 0; }
    int size() const { return count_; }
    int front() const { return keys_[0]; }
    int operator[](int i) const { return keys_[static_cast<size_t>(i)]; }

    void clear() { count_ = 0; }
    void pushFront(int key) {
        const int kept = count_ < kCapacity ? count_ : kCapacity - 1;
        for (int i = kept; i > 0; --i)
            keys_[static_cast<size_t>(i)] = keys_[static_cast<size_t>(i - 1)];
        keys_[0] = key;
        count_ = kept + 1;
    }
    void removeAll(int key) {
        int out = 0;
        for (int i = 0; i < count_; ++i)
            if (keys_[static_cast<size_t>(i)] != key)
                keys_[static_cast<size_t>(out++)] = keys_[static_cast<size_t>(i)];
        count_ = out;
    }

private:
    std::array<int, kCapacity> keys_{};
    int count_ = 0;
};
