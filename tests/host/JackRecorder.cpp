/*
 * Captures a JACK input port into a preallocated buffer and keeps the positions where the audio
 * may be damaged. JACK's callbacks write and the test's thread reads, without locks: samples are
 * published through written_ and damage marks through markCount_. The xrun callback only bumps a
 * counter; the next process cycle notices the change and places the mark.
 */
#include "JackRecorder.h"

#include <algorithm>
#include <jack/jack.h>

JackRecorder::JackRecorder(const std::string& clientName, double maxSeconds) {
    jack_status_t status;
    client_ = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (client_ == nullptr) return;
    rate_ = static_cast<int>(jack_get_sample_rate(client_));
    period_ = static_cast<int>(jack_get_buffer_size(client_));
    // Sized before activation, so process() never allocates and the storage never moves: 10
    // seconds at 48000 Hz gives 480000 frames.
    buffer_.assign(static_cast<std::size_t>(maxSeconds * rate_), 0.0f);
    port_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, &JackRecorder::process, this);
    jack_set_xrun_callback(client_, &JackRecorder::xrun, this);
    // On failure the client is closed and nulled, so ok() turns false and the destructor does not
    // close it again.
    if (port_ == nullptr || jack_activate(client_) != 0) {
        jack_client_close(client_);
        client_ = nullptr;
    }
}

JackRecorder::~JackRecorder() {
    if (client_ != nullptr) {
        jack_deactivate(client_);
        jack_client_close(client_);
    }
}

bool JackRecorder::connectFrom(const std::string& source) {
    return client_ != nullptr && jack_connect(client_, source.c_str(), jack_port_name(port_)) == 0;
}

int JackRecorder::process(unsigned frames, void* self) {
    auto* r = static_cast<JackRecorder*>(self);
    const jack_nframes_t now = jack_last_frame_time(r->client_);
    bool damaged = false;
    // The first cycle has no predecessor to compare with. After a 256-frame cycle at time 1000 the
    // next must start at 1256; any other time counts as a skip.
    if (r->running_ && now != r->nextFrameTime_) {
        r->skips_.fetch_add(1, std::memory_order_acq_rel);
        damaged = true;
    }
    const unsigned xruns = r->xruns_.load(std::memory_order_acquire);
    if (xruns != r->xrunsSeen_) {
        r->xrunsSeen_ = xruns;
        damaged = true;
    }
    r->running_ = true;
    r->nextFrameTime_ = now + frames;
    const std::size_t at = r->written_.load(std::memory_order_relaxed);
    if (damaged) {
        const std::size_t count = r->markCount_.load(std::memory_order_relaxed);
        // The mark is stored before the count is released, so a reader that acquires the count
        // also sees the mark.
        r->marks_[std::min(count, kMaxMarks - 1)].store(at, std::memory_order_relaxed);
        r->markCount_.store(std::min(count + 1, kMaxMarks), std::memory_order_release);
    }
    const auto* in = static_cast<const float*>(jack_port_get_buffer(r->port_, frames));
    // Once the buffer is full n is 0 and position() stops advancing, while damage is still marked
    // at the end position.
    const std::size_t n = std::min<std::size_t>(frames, r->buffer_.size() - at);
    std::copy(in, in + n, r->buffer_.begin() + static_cast<std::ptrdiff_t>(at));
    r->written_.store(at + n, std::memory_order_release);
    return 0;
}

int JackRecorder::xrun(void* self) {
    static_cast<JackRecorder*>(self)->xruns_.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

bool JackRecorder::clean(std::size_t begin, std::size_t end, std::size_t margin) const {
    // Clamped because the subtraction is unsigned: begin 100 with margin 4800 would otherwise wrap
    // to a huge value.
    const std::size_t from = begin > margin ? begin - margin : 0;
    const std::size_t to = end + margin;
    const std::size_t count = markCount_.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t mark = marks_[i].load(std::memory_order_relaxed);
        if (mark >= from && mark <= to) return false;
    }
    // Full: marks between the last two slots were overwritten, so nothing
    // after the second-last is known to be clean.
    return !(count == kMaxMarks && to >= marks_[kMaxMarks - 2].load(std::memory_order_relaxed));
}

std::vector<float> JackRecorder::slice(std::size_t begin, std::size_t end) const {
    // Clamping end first, then begin to it, yields a shorter or empty copy instead of reading past
    // the recorded frames.
    end = std::min(end, position());
    begin = std::min(begin, end);
    return {buffer_.begin() + static_cast<std::ptrdiff_t>(begin),
            buffer_.begin() + static_cast<std::ptrdiff_t>(end)};
}
