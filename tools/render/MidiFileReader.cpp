/*
 * Turns the bytes of a Standard MIDI File into channel messages placed at sample frames.
 * readMidiFile() checks the header, works out the tick-to-frame scale, then walks the chunks while
 * readTrack() collects messages and tempo changes at absolute ticks. Placement waits until the
 * tracks are read, because a tempo change in one track affects the messages of the others;
 * TempoMap then runs once through the sorted ticks. ByteReader keeps the first fault, so several
 * reads can follow each other before failed() is checked.
 */
#include "MidiFileReader.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "Rounding.h"

namespace {

constexpr uint32_t kDefaultTempo = 500000; // microseconds per quarter note (120 bpm)
// Frames beyond this cannot be held in an int64 after rounding; no render gets near.
constexpr double kLastPlaceableFrame = 9.0e18;

// The tick is absolute, counted from the start of the track, so messages of different tracks can
// be sorted together.
struct TickedMessage {
    int64_t tick;
    MidiMessage message;
};

struct TempoChange {
    int64_t tick;
    uint32_t microsPerQuarter;
};

std::string hexByte(uint8_t b) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(b));
    return text;
}

// Reads big-endian numbers and variable-length quantities inside [pos, end),
// keeping the first fault with its byte offset. After a fault every read
// returns 0 and moves nothing.
class ByteReader {
public:
    // pos must not exceed end, since remaining() subtracts unsigned values. Both are positions in
    // the whole file, which makes fault offsets file offsets as well.
    ByteReader(std::span<const uint8_t> bytes, std::size_t pos, std::size_t end, int track)
        : bytes_(bytes), pos_(pos), end_(end), track_(track) {}

    std::size_t pos() const { return pos_; }
    std::size_t remaining() const { return end_ - pos_; }
    bool atEnd() const { return pos_ >= end_; }
    bool failed() const { return error_.has_value(); }
    const std::optional<MidiFileError>& error() const { return error_; }

    void fail(std::size_t at, std::string reason) {
        if (!error_) error_ = MidiFileError{at, track_, std::move(reason)};
    }

    // Compares with what remains instead of adding count to pos_, so a huge declared length cannot
    // overflow the sum.
    bool need(std::size_t count, const std::string& what) {
        if (failed()) return false;
        if (remaining() < count) {
            fail(pos_, "data ends inside " + what);
            return false;
        }
        return true;
    }

    uint8_t byte(const std::string& what) {
        if (!need(1, what)) return 0;
        return bytes_[pos_++];
    }

    // count may be at most 4 to fit the result. The bytes 01 E0 give (1 << 8) | 0xE0 = 480.
    uint32_t bigEndian(int count, const std::string& what) {
        if (!need(static_cast<std::size_t>(count), what)) return 0;
        uint32_t v = 0;
        for (int i = 0; i < count; ++i)
            v = (v << 8) | bytes_[pos_++];
        return v;
    }

    // At most four bytes of seven bits each, the last one with its top bit clear.
    uint32_t varLength(const std::string& what) {
        // Kept so that an overlong number is reported at its first byte. The bytes 81 48 give (1
        // << 7) | 0x48 = 200.
        const std::size_t start = pos_;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const uint8_t b = byte(what);
            if (failed()) return 0;
            v = (v << 7) | (b & 0x7Fu);
            if ((b & 0x80u) == 0) return v;
        }
        fail(start, "variable-length number in " + what + " is longer than 4 bytes");
        return 0;
    }

    void skip(uint32_t count, const std::string& what) {
        if (need(count, what)) pos_ += count;
    }

private:
    std::span<const uint8_t> bytes_;
    std::size_t pos_;
    std::size_t end_;
    int track_;
    std::optional<MidiFileError> error_;
};

// Program change (0xC) and channel pressure (0xD) carry one data byte, the other channel messages
// two. Meant for statuses 0x80..0xEF.
int dataByteCount(uint8_t status) {
    const int kind = status >> 4;
    return (kind == 0xC || kind == 0xD) ? 1 : 2;
}

// One track chunk. Running status survives meta and system exclusive events:
// the standard says they cancel it, but files that rely on it exist and a data
// byte there can mean nothing else.
void readTrack(ByteReader& in, std::vector<TickedMessage>& messages,
               std::vector<TempoChange>& tempos) {
    // 64 bits wide because one delta can reach 268435455 and a few of them would exceed 32 bits.
    int64_t tick = 0;
    uint8_t running = 0;
    while (!in.atEnd() && !in.failed()) {
        tick += in.varLength("a delta time");
        // Faults about the event as a whole point here, not at the byte where reading stopped.
        const std::size_t eventStart = in.pos();
        const uint8_t first = in.byte("an event");
        if (in.failed()) return;

        if (first == 0xFF) {
            const uint8_t type = in.byte("a meta event");
            const uint32_t length = in.varLength("a meta event");
            if (in.failed()) return;
            // The caller resumes at the chunk's declared end, so leftover bytes cannot shift the
            // next chunk.
            if (type == 0x2F) return; // end of track: anything after it is ignored
            if (type == 0x51) {
                if (length != 3) {
                    in.fail(eventStart,
                            "tempo event has length " + std::to_string(length) + ", expected 3");
                    return;
                }
                // The bytes 07 A1 20 give 500000, which is 120 bpm.
                const uint32_t tempo = in.bigEndian(3, "a tempo event");
                if (in.failed()) return;
                if (tempo == 0) {
                    in.fail(eventStart, "tempo of 0 microseconds per quarter note");
                    return;
                }
                tempos.push_back({tick, tempo});
            } else {
                in.skip(length, "a meta event");
            }
            continue;
        }
        if (first == 0xF0 || first == 0xF7) {
            // If the length itself is faulty, varLength() returns 0 and skip() leaves the reader
            // failed, which ends the loop.
            in.skip(in.varLength("a system exclusive event"), "a system exclusive event");
            continue;
        }
        // Only 0xF1..0xF6 and 0xF8..0xFE get here, as the other system bytes were handled above.
        if (first > 0xF0) {
            in.fail(eventStart, "status byte " + hexByte(first) + " is not allowed in a track");
            return;
        }

        uint8_t status = first;
        uint8_t data[2] = {0, 0};
        int have = 0;
        // With running status the byte just read is already the first data byte. After 90 3C 64,
        // the bytes 00 40 00 mean delta 0 and another 0x90 message with data 0x40 and 0x00. A
        // running value of 0 means no status has been seen yet in this track.
        if (first < 0x80) {
            if (running == 0) {
                in.fail(eventStart, "data byte " + hexByte(first) + " with no running status");
                return;
            }
            status = running;
            data[have++] = first;
        }
        running = status;
        const std::string what = "a " + hexByte(status) + " message";
        while (have < dataByteCount(status)) {
            // Taken before the read, because byte() moves the position on.
            const std::size_t at = in.pos();
            const uint8_t b = in.byte(what);
            if (in.failed()) return;
            if (b >= 0x80) {
                in.fail(at,
                        "byte " + hexByte(b) + " where a data byte of " + what + " was expected");
                return;
            }
            data[have++] = b;
        }
        MidiMessage m;
        m.status = status;
        m.data1 = data[0];
        m.data2 = data[1];
        messages.push_back({tick, m});
    }
}

// Converts ticks to seconds times the division, in microseconds: exact
// integers, so frames that fall on a half (5512.5 at 44100 Hz) round as intended.
class TempoMap {
public:
    // The sort is stable, so of several changes at one tick the last in track and file order takes
    // effect.
    explicit TempoMap(std::vector<TempoChange> changes) : changes_(std::move(changes)) {
        std::stable_sort(
            changes_.begin(), changes_.end(),
            [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    }

    // Sum of ticks x microseconds-per-quarter up to the tick; false on overflow.
    // Calls must come with ticks in ascending order.
    bool microTicksAt(int64_t tick, int64_t& out) {
        // Each stretch is added at the old tempo before the new one applies. With a change to
        // 250000 at tick 480, tick 960 yields 480 x 500000 + 480 x 250000 = 360000000, which is
        // 0.75 seconds at 480 ticks per quarter. next_ only moves forward, hence the ascending
        // order.
        while (next_ < changes_.size() && changes_[next_].tick <= tick) {
            if (!advance(changes_[next_].tick)) return false;
            tempo_ = changes_[next_].microsPerQuarter;
            ++next_;
        }
        if (!advance(tick)) return false;
        out = accumulated_;
        return true;
    }

private:
    // After an overflow accumulated_ may hold a wrapped value, so the map must not be used
    // further; readMidiFile() returns at that point.
    bool advance(int64_t tick) {
        int64_t part = 0;
        if (__builtin_mul_overflow(tick - lastTick_, static_cast<int64_t>(tempo_), &part) ||
            __builtin_add_overflow(accumulated_, part, &accumulated_))
            return false;
        lastTick_ = tick;
        return true;
    }

    std::vector<TempoChange> changes_;
    std::size_t next_ = 0;
    uint32_t tempo_ = kDefaultTempo;
    int64_t lastTick_ = 0;
    int64_t accumulated_ = 0;
};

} // namespace

std::string MidiFileError::describe() const {
    const std::string where = track < 0 ? std::string("header") : "track " + std::to_string(track);
    return where + ", byte " + std::to_string(offset) + ": " + reason;
}

MidiFileContents readMidiFile(std::span<const uint8_t> bytes, double sampleRate) {
    MidiFileContents result;
    // Drops messages already placed, so an error always comes with an empty list.
    auto failWith = [&](const std::optional<MidiFileError>& e) {
        result.messages.clear();
        result.error = e;
        return result;
    };

    ByteReader header(bytes, 0, bytes.size(), -1);
    const uint32_t magic = header.bigEndian(4, "the file header");
    if (!header.failed() && magic != 0x4D546864u) // "MThd"
        header.fail(0, "not a Standard MIDI File (no MThd header)");
    const uint32_t headerLength = header.bigEndian(4, "the file header");
    if (!header.failed() && headerLength < 6)
        header.fail(4, "header length " + std::to_string(headerLength) + " is below 6");
    const std::size_t formatAt = header.pos();
    const uint32_t format = header.bigEndian(2, "the file header");
    const uint32_t trackCount = header.bigEndian(2, "the file header");
    const std::size_t divisionAt = header.pos();
    const uint32_t division = header.bigEndian(2, "the file header");
    if (header.failed()) return failWith(header.error());
    if (format > 1)
        return failWith(MidiFileError{formatAt, -1,
                                      "format " + std::to_string(format) +
                                          " is not supported (only formats 0 and 1)"});

    // Ticks to frames: tempo-based divisions count ticks per quarter note, SMPTE
    // divisions count ticks per frame of a fixed frame rate.
    // The frame of a tick is (count x scale) / divisor, divided last so that
    // exact halves stay exact.
    bool smpte = false;
    // With division 480 at 44100 Hz, tick 120 at the default tempo counts 60000000, and 60000000 x
    // 44100 / 480000000 is exactly 5512.5.
    double scale = sampleRate;
    double divisor = 0.0;
    if ((division & 0x8000u) == 0) {
        if (division == 0)
            return failWith(MidiFileError{divisionAt, -1, "division of 0 ticks per quarter note"});
        divisor = static_cast<double>(division) * 1.0e6; // counts are microticks
    } else {
        // The high byte is the negated frame rate in two's complement. 0xE728 splits into -25 and
        // 40: 25 frames per second with 40 ticks each, or 1000 ticks per second.
        const int fps = -static_cast<int>(static_cast<int8_t>(division >> 8));
        const int ticksPerFrame = static_cast<int>(division & 0xFFu);
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || ticksPerFrame == 0)
            return failWith(MidiFileError{divisionAt, -1, "invalid SMPTE time division"});
        smpte = true;
        // 29 stands for the drop-frame rate 30000/1001.
        if (fps == 29) {
            // 1001 goes into the scale, not the divisor, so no inexact quotient enters the
            // calculation.
            scale = sampleRate * 1001.0;
            divisor = 30000.0 * ticksPerFrame;
        } else {
            divisor = static_cast<double>(fps) * ticksPerFrame;
        }
    }

    std::vector<TickedMessage> messages;
    std::vector<TempoChange> tempos;
    // 8 covers the chunk type and length fields. A header longer than 6 bytes is stepped over by
    // its declared length.
    std::size_t pos = 8 + static_cast<std::size_t>(headerLength);
    if (pos > bytes.size())
        return failWith(MidiFileError{bytes.size(), -1, "data ends inside the file header"});
    // Counts track chunks alone, so an unknown chunk does not use up one of the declared tracks.
    // Anything after the last declared track is not read.
    uint32_t found = 0;
    while (found < trackCount) {
        const int track = static_cast<int>(found) + 1;
        ByteReader chunk(bytes, pos, bytes.size(), track);
        if (chunk.remaining() < 8) {
            return failWith(MidiFileError{
                pos, track,
                "file ends after " + std::to_string(found) + " of " + std::to_string(trackCount) +
                    " tracks" + (chunk.remaining() > 0 ? " (a chunk header is cut short)" : "")});
        }
        const uint32_t type = chunk.bigEndian(4, "a chunk header");
        const uint32_t length = chunk.bigEndian(4, "a chunk header");
        // Checked before pos moves, so the next ByteReader never starts beyond the end of the
        // file.
        if (length > chunk.remaining()) {
            return failWith(
                MidiFileError{pos, track,
                              "chunk declares " + std::to_string(length) + " bytes but only " +
                                  std::to_string(chunk.remaining()) + " remain in the file"});
        }
        const std::size_t dataStart = chunk.pos();
        // Set before the type check, so skipped chunks advance too and the loop always makes
        // progress.
        pos = dataStart + length;
        if (type != 0x4D54726Bu) continue; // not "MTrk": unknown chunks are skipped
        // Bounded to this chunk, so a damaged event cannot read on into the next one.
        ByteReader in(bytes, dataStart, pos, track);
        readTrack(in, messages, tempos);
        if (in.failed()) return failWith(in.error());
        ++found;
    }

    // Same-tick order: track order, then file order (the vector already is).
    std::stable_sort(
        messages.begin(), messages.end(),
        [](const TickedMessage& a, const TickedMessage& b) { return a.tick < b.tick; });
    // Built after the message sort, which supplies the ascending ticks microTicksAt() requires.
    TempoMap tempoMap(std::move(tempos));
    result.messages.reserve(messages.size());
    for (const TickedMessage& m : messages) {
        // An SMPTE file uses the plain tick as its count and never consults the tempo map. If the
        // map overflows, x keeps the limit value and the check below rejects it.
        int64_t count = m.tick;
        double x = kLastPlaceableFrame;
        if (smpte || tempoMap.microTicksAt(m.tick, count))
            x = static_cast<double>(count) * scale / divisor;
        // Written as a negation so that NaN is rejected along with values that are too large.
        if (!(x < kLastPlaceableFrame))
            return failWith(MidiFileError{0, -1, "events lie too far in the future to be placed"});
        result.messages.push_back({static_cast<int64_t>(roundHalfUp(x)), m.message});
    }
    return result;
}
