/*
 * Queues incoming MIDI clock messages by frame and replays them in order when the audio side asks
 * for the time. receive() only stores them; timeBlock() and timeAt() apply those that are due,
 * which moves the state and the clock count, then check the timeout and read the position through
 * infoAt(). Messages have to be received before the block they fall in is timed, since a late one
 * takes effect only at the next call.
 */
#include "MidiClockFollower.h"

#include <algorithm>
#include <cmath>

#include "IPlugAPP.h"

void MidiClockFollower::prepare(double sampleRate) {
    *this = MidiClockFollower{};
    if (sampleRate > 0.0) sampleRate_ = sampleRate;
}

void MidiClockFollower::receive(const MidiMessage& message, int64_t frame) {
    if (!takes(message.status)) return;
    // Keeps the queue sorted, which the loops that stop at the first later message rely on: frame
    // 990 after frame 1000 is stored as 1000.
    frame = std::max(frame, lastFrame_);
    lastFrame_ = frame;
    const Pending event{message, frame};
    if (pendingCount_ == kPendingCapacity) {
        // More messages than any sane sender makes in an audio period: the
        // oldest takes effect now rather than any being lost.
        apply(pending_[static_cast<std::size_t>(pendingHead_)]);
        pendingHead_ = (pendingHead_ + 1) % kPendingCapacity;
        --pendingCount_;
    }
    pending_[static_cast<std::size_t>((pendingHead_ + pendingCount_) % kPendingCapacity)] = event;
    ++pendingCount_;
}

void MidiClockFollower::apply(const Pending& event) {
    heard_ = true;
    lastMessageFrame_ = event.frame;
    switch (event.message.status) {
    case 0xF8: {
        // A gap longer than the timeout starts the tempo afresh.
        if (clockCount_ > 0 && event.frame - clockFrames_[static_cast<std::size_t>(clockNewest_)] >
                                   kTimeoutSeconds * sampleRate_)
            clockCount_ = 0;
        // The ring has 25 places, enough for 24 intervals. Once it is full the count stays at 25
        // and each clock overwrites the oldest.
        clockNewest_ = (clockNewest_ + 1) % (kWindow + 1);
        clockFrames_[static_cast<std::size_t>(clockNewest_)] = event.frame;
        clockCount_ = std::min(clockCount_ + 1, kWindow + 1);
        if (state_ == State::Armed) {
            state_ = State::Rolling;
            runStartFrame_ = event.frame;
        }
        if (state_ == State::Rolling) {
            // The clock takes the old value of next_, so the first one after Start stands on 0.
            lastClockPos_ = next_++;
            lastClockFrame_ = event.frame;
        }
        break;
    }
    case 0xFA: // Start: the next clock is the song's first
        next_ = 0;
        state_ = State::Armed;
        break;
    case 0xFB: // Continue: the next clock is where the song stands
        // A Continue while rolling changes nothing, and next_ is kept in either case.
        if (state_ == State::Stopped) state_ = State::Armed;
        break;
    case 0xFC:
        state_ = State::Stopped;
        break;
    case 0xF2: // Song Position Pointer: sixteenths, 14 bits
        // Six clocks make a sixteenth. Data bytes 4 and 1 give 4 + 128 = 132 sixteenths, so 792
        // clocks or beat 33. A pointer that arrives while armed is taken as well.
        if (state_ != State::Rolling)
            next_ = 6 * (static_cast<int64_t>(event.message.data1 & 0x7F) |
                         static_cast<int64_t>(event.message.data2 & 0x7F) << 7);
        break;
    default:
        break;
    }
}

void MidiClockFollower::applyDue(int64_t frame) {
    while (pendingCount_ > 0 && pending_[static_cast<std::size_t>(pendingHead_)].frame <= frame) {
        apply(pending_[static_cast<std::size_t>(pendingHead_)]);
        pendingHead_ = (pendingHead_ + 1) % kPendingCapacity;
        --pendingCount_;
    }
}

// At 48000 Hz the limit is 24000 frames. next_ survives the timeout, so a later Continue resumes
// from the same place.
void MidiClockFollower::checkTimeout(int64_t frame) {
    if (!heard_ || static_cast<double>(frame - lastMessageFrame_) <= kTimeoutSeconds * sampleRate_)
        return;
    // Nothing for the timeout: the sender is gone, and the song with it.
    heard_ = false;
    state_ = State::Stopped;
    clockCount_ = 0;
}

double MidiClockFollower::clockFrames(double fallbackTempo) const {
    if (clockCount_ >= 2) {
        // Steps back from the newest entry with wrap-around: newest 3 with 5 entries gives (3 - 4
        // + 25) % 25 = 24.
        const int oldest = (clockNewest_ - (clockCount_ - 1) + (kWindow + 1)) % (kWindow + 1);
        const double span =
            static_cast<double>(clockFrames_[static_cast<std::size_t>(clockNewest_)] -
                                clockFrames_[static_cast<std::size_t>(oldest)]);
        // Clocks that all share one frame have no spacing, so they fall through to the fallback
        // tempo.
        if (span > 0.0) return span / (clockCount_ - 1);
    }
    const double tempo = fallbackTempo > 0.0 ? fallbackTempo : 120.0;
    return sampleRate_ * 60.0 / (tempo * 24.0);
}

HostTimeInfo MidiClockFollower::timeAt(int64_t frame, double fallbackTempo) {
    applyDue(frame);
    checkTimeout(frame);
    return infoAt(frame, fallbackTempo);
}

HostTimeInfo MidiClockFollower::infoAt(int64_t frame, double fallbackTempo) const {
    HostTimeInfo info;
    const double perClock = clockFrames(fallbackTempo);
    info.tempo = sampleRate_ * 60.0 / (perClock * 24.0);
    info.hasBeatPosition = true;
    double clocks = static_cast<double>(next_);
    if (state_ == State::Rolling) {
        info.transportRunning = true;
        info.samplePosition = static_cast<double>(frame - runStartFrame_);
        const double since = static_cast<double>(frame - lastClockFrame_) / perClock;
        // With 1000 frames per clock (120 bpm at 48000 Hz) the position stops at 0.935 of a clock.
        // For very short clocks the margin is at most half of one.
        const double hold = 1.0 - std::min(kHoldFrames, 0.5 * perClock) / perClock;
        clocks = static_cast<double>(lastClockPos_) + std::clamp(since, 0.0, hold);
    }
    info.beatPosition = clocks / 24.0;
    return info;
}

// The block covers start up to but not including end. Messages at or before start are already part
// of the first report, so the loop adds changes only for later ones.
bool MidiClockFollower::timeBlock(int64_t start, int frames, double fallbackTempo,
                                  IPlugAPP& plugin) {
    applyDue(start);
    checkTimeout(start);
    const int64_t end = start + frames;
    const bool inBlock =
        pendingCount_ > 0 && pending_[static_cast<std::size_t>(pendingHead_)].frame < end;
    if (!heard_ && !inBlock) return false;
    plugin.setTimeInfo(infoAt(start, fallbackTempo));
    while (pendingCount_ > 0) {
        const Pending& event = pending_[static_cast<std::size_t>(pendingHead_)];
        if (event.frame >= end) break;
        apply(event);
        pendingHead_ = (pendingHead_ + 1) % kPendingCapacity;
        --pendingCount_;
        // apply() has just set lastMessageFrame_ to this message's frame, so the difference is its
        // offset in the block.
        plugin.addTimeChange(static_cast<int32_t>(lastMessageFrame_ - start),
                             infoAt(lastMessageFrame_, fallbackTempo));
    }
    return true;
}
