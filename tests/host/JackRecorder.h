#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

struct _jack_client;
struct _jack_port;

// A JACK client that records one input port into a fixed buffer from the
// moment it is connected. The process callback only copies samples and notes
// where the recording may be damaged: at every cycle that follows an xrun the
// server reported (some client did not finish in time, so a period of the
// instrument's output may be missing or repeated) or a cycle this recorder
// missed (its frame time jumped). Timing is judged only between such marks.
//
// Threads: process() on JACK's process thread, xrun() on its notification
// thread; everything else on the test's thread.
class JackRecorder {
public:
    JackRecorder(const std::string& clientName, double maxSeconds);
    ~JackRecorder();
    JackRecorder(const JackRecorder&) = delete;
    JackRecorder& operator=(const JackRecorder&) = delete;

    bool ok() const { return client_ != nullptr; }
    int sampleRate() const { return rate_; }
    int periodFrames() const { return period_; }
    // Connects source (e.g. "Corvane:outport 0") to the input port.
    bool connectFrom(const std::string& source);
    // Frames recorded so far.
    std::size_t position() const { return written_.load(std::memory_order_acquire); }
    // Copy of frames [begin, end).
    std::vector<float> slice(std::size_t begin, std::size_t end) const;
    // Xruns the server reported plus cycles this recorder missed.
    unsigned xruns() const {
        return xruns_.load(std::memory_order_acquire) + skips_.load(std::memory_order_acquire);
    }
    // Whether frames [begin, end) were recorded with no xrun or missed cycle
    // noticed from `margin` frames before begin to `margin` frames after end.
    // The server's xrun report reaches this client a little after the late
    // cycle, so a margin of a few periods covers the delay. Ask once the
    // recording has passed end + margin.
    bool clean(std::size_t begin, std::size_t end, std::size_t margin) const;

private:
    static int process(unsigned frames, void* self);
    static int xrun(void* self);

    _jack_client* client_ = nullptr;
    _jack_port* port_ = nullptr;
    int rate_ = 0;
    int period_ = 0;
    std::vector<float> buffer_;
    std::atomic<std::size_t> written_{0};
    std::atomic<unsigned> xruns_{0};
    std::atomic<unsigned> skips_{0};
    // Recording positions at which damage was noticed (process thread writes,
    // published through markCount_); when full, the last slot takes the latest.
    static constexpr std::size_t kMaxMarks = 4096;
    std::array<std::atomic<std::size_t>, kMaxMarks> marks_{};
    std::atomic<std::size_t> markCount_{0};
    unsigned xrunsSeen_ = 0;     // process thread only
    unsigned nextFrameTime_ = 0; // process thread only
    bool running_ = false;       // process thread only
};
