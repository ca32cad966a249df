#pragma once

#include <string>

// A lock that one process of the whole machine holds at a time: an advisory
// flock on /tmp/<name>.lock, taken in the constructor (waiting for another
// holder) and given back when the object goes or the process ends in any way.
//
// The tests with a JACK server take "corvane-jack-tests": JACK keys a client's
// notification socket by the client's name alone, on every server of the
// machine, so the JACK tests of two test runs side by side (two clones or
// branches on one machine) disturb each other's clients of the same name
// ("Corvane", RtAudio's "RtApiJackCount"). CTest's resource lock keeps them
// apart only within one ctest run.
class MachineLock {
public:
    explicit MachineLock(const std::string& name);
    ~MachineLock();
    MachineLock(const MachineLock&) = delete;
    MachineLock& operator=(const MachineLock&) = delete;

    // False when the lock file could not be opened (then nothing is held).
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
