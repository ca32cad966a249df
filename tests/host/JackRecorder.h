#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

struct _jack_client;
struct _jack_port;

// A JACK client that records one input port into a fixed buffer from the
// moment it is connected. The process callback only copies samples.
class JackRecorder {
public:
    JackRecorder(const std::string& clientName, double maxSeconds);
    ~JackRecorder();
    JackRecorder(const JackRecorder&) = delete;
    JackRecorder& operator=(const JackRecorder&) = delete;

    bool ok() const { return client_ != nullptr; }
    int sampleRate() const { return rate_; }
    // Connects source (e.g. "Corvane:outport 0") to the input port.
    bool connectFrom(const std::string& source);
    // Frames recorded so far.
    std::size_t position() const { return written_.load(std::memory_order_acquire); }
    // Copy of frames [begin, end).
    std::vector<float> slice(std::size_t begin, std::size_t end) const;
    // Late cycles: those the server reported (some client did not finish in
    // time) and those this recorder missed (its frame time jumped), both of
    // which may leave gaps in the recording.
    unsigned xruns() const {
        return xruns_.load(std::memory_order_acquire) + skips_.load(std::memory_order_acquire);
    }

private:
    static int process(unsigned frames, void* self);
    static int xrun(void* self);

    _jack_client* client_ = nullptr;
    _jack_port* port_ = nullptr;
    int rate_ = 0;
    std::vector<float> buffer_;
    std::atomic<std::size_t> written_{0};
    std::atomic<unsigned> xruns_{0};
    std::atomic<unsigned> skips_{0};
    unsigned nextFrameTime_ = 0; // process thread only
    bool running_ = false;       // process thread only
};
