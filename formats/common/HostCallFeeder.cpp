#include "HostCallFeeder.h"

#include <algorithm>

void HostCallFeeder::begin(float* left, float* right, int frameCount, const HostTimeInfo* time) {
    left_ = left;
    right_ = right;
    frameCount_ = std::max(0, frameCount);
    pieceStart_ = 0;
    count_ = 0;
    hasTime_ = time != nullptr;
    time_ = hasTime_ ? *time : HostTimeInfo{};
}

void HostCallFeeder::event(const TimedHostEvent& event) {
    if (count_ == events_.size()) pieceTo(event.frame);
    TimedHostEvent e = event;
    e.frame = std::max(0, e.frame - pieceStart_);
    events_[count_++] = e;
}

void HostCallFeeder::transport(int frame, const HostTimeInfo& time) {
    pieceTo(frame);
    time_ = time;
    hasTime_ = true;
}

void HostCallFeeder::end() {
    pieceTo(frameCount_);
}

void HostCallFeeder::pieceTo(int frame) {
    frame = std::clamp(frame, pieceStart_, frameCount_);
    const int frames = frame - pieceStart_;
    // Events at the piece's end or later wait for the next piece, except
    // when the buffer is full or the call ends (then the processor takes
    // them at the piece's last frame, or, for a piece without frames, at the
    // frame it stands on).
    std::size_t handed = count_;
    if (count_ < events_.size() && frame < frameCount_)
        while (handed > 0 && events_[handed - 1].frame >= frames && frames > 0)
            --handed;
    if (frames == 0 && handed == 0) return;
    processor_.process(events_.data(), static_cast<int>(handed), hasTime_ ? &time_ : nullptr,
                       left_ != nullptr ? left_ + pieceStart_ : nullptr,
                       right_ != nullptr ? right_ + pieceStart_ : nullptr, frames);
    std::size_t kept = 0;
    for (std::size_t i = handed; i < count_; ++i) {
        TimedHostEvent e = events_[i];
        e.frame -= frames;
        events_[kept++] = e;
    }
    count_ = kept;
    if (hasTime_)
        time_ = time_.advancedBy(static_cast<double>(frames), processor_.plugin().sampleRate());
    pieceStart_ = frame;
}
