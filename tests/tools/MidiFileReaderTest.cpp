/*
 * Builds Standard MIDI Files in memory and checks the timed messages or the fault that
 * readMidiFile returns. TrackBuilder lays down a track's events, smf adds the file and chunk
 * headers, and read passes the bytes on with a sample rate. Good files go through expectMessages,
 * which compares frames and message bytes in order. Broken ones are checked for the track, the
 * byte offset and the reason, and must yield no messages.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "MidiFileReader.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a track's event bytes: delta times as variable-length numbers.
class TrackBuilder {
public:
    // The event bytes go in unchecked, so a test can leave out the status byte to use running
    // status or write a broken event on purpose.
    TrackBuilder& at(uint32_t delta, std::initializer_list<uint8_t> event) {
        varLength(delta);
        bytes.insert(bytes.end(), event);
        return *this;
    }
    // The tempo is three bytes, highest first, in microseconds per quarter note: 500000 is 120 bpm
    // and becomes 07 A1 20.
    TrackBuilder& tempo(uint32_t delta, uint32_t microsPerQuarter) {
        return at(delta, {0xFF, 0x51, 0x03, uint8_t(microsPerQuarter >> 16),
                          uint8_t(microsPerQuarter >> 8), uint8_t(microsPerQuarter)});
    }
    // Not added by itself: tracks meant to fail earlier are built without it.
    TrackBuilder& end() { return at(0, {0xFF, 0x2F, 0x00}); }
    Bytes bytes;

private:
    // Splits the number into groups of 7 bits, lowest first, and writes them in reverse with the
    // top bit set on all but the last byte. 200 gives the groups 48 and 01 in hex and is written
    // as 81 48.
    void varLength(uint32_t v) {
        // Four groups hold 28 bits, so v may be at most 0x0FFFFFFF; a larger value would write
        // past the array.
        uint8_t groups[4];
        int n = 0;
        // The body runs at least once, because a delta of 0 still takes one byte.
        do {
            groups[n++] = v & 0x7F;
            v >>= 7;
        } while (v != 0);
        // n has already gone down inside the body, so it is the index of the group, and 0 marks
        // the last byte.
        while (n-- > 0)
            bytes.push_back(uint8_t(groups[n] | (n > 0 ? 0x80 : 0)));
    }
};

// MIDI files store numbers with the highest byte first.
void put32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}

Bytes smf(int format, uint16_t division, const std::vector<Bytes>& tracks) {
    Bytes b = {'M', 'T', 'h', 'd'};
    // The header's data is 6 bytes long: format, track count and division, two bytes apiece.
    put32(b, 6);
    b.insert(b.end(), {0, uint8_t(format), uint8_t(tracks.size() >> 8), uint8_t(tracks.size()),
                       uint8_t(division >> 8), uint8_t(division)});
    for (const Bytes& t : tracks) {
        b.insert(b.end(), {'M', 'T', 'r', 'k'});
        put32(b, uint32_t(t.size()));
        b.insert(b.end(), t.begin(), t.end());
    }
    return b;
}

MidiFileContents read(const Bytes& b, double rate = 44100.0) {
    return readMidiFile(b, rate);
}

struct Expected {
    int64_t frame;
    uint8_t status, data1, data2;
};

void expectMessages(const MidiFileContents& got, const std::vector<Expected>& want) {
    // A failed ASSERT leaves this helper alone and the calling test carries on, so the size check
    // must come before the loop that indexes both lists.
    ASSERT_FALSE(got.error) << got.error->describe();
    ASSERT_EQ(got.messages.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got.messages[i].frame, want[i].frame);
        EXPECT_EQ(got.messages[i].message.status, want[i].status);
        EXPECT_EQ(got.messages[i].message.data1, want[i].data1);
        EXPECT_EQ(got.messages[i].message.data2, want[i].data2);
        // The time is carried by frame, so the offset inside the message stays 0.
        EXPECT_EQ(got.messages[i].message.offset, 0);
    }
}

TEST(MidiFileReader, SixteenthAtDefaultTempoRoundsHalfFrameUp) {
    // 120 bpm, 96 ticks per quarter: a sixteenth (24 ticks) is 5512.5 frames at 44100 Hz.
    const Bytes file = smf(0, 96,
                           {TrackBuilder()
                                .at(0, {0x90, 36, 100})
                                .at(24, {0x80, 36, 0})
                                .at(24, {0x90, 38, 90})
                                .end()
                                .bytes});
    // 48 ticks give exactly 11025. Adding up rounded steps would give 5513 + 5513 = 11026, so
    // frames must come from the total time.
    expectMessages(read(file), {{0, 0x90, 36, 100}, {5513, 0x80, 36, 0}, {11025, 0x90, 38, 90}});
}

TEST(MidiFileReader, TempoMapInFirstTrackTimesTheOtherTracks) {
    // Track 1 holds the tempo map: 120 bpm, from beat 1 on 240 bpm, from beat 3 on 60 bpm.
    const Bytes tempoTrack =
        TrackBuilder().tempo(0, 500000).tempo(96, 250000).tempo(192, 1000000).end().bytes;
    // Deltas add up to ticks 48, 144, 288 and 384. Beat 1.5 falls at 0.625 s, which is 27562.5
    // frames and rounds up to 27563.
    const Bytes notes = TrackBuilder()
                            .at(48, {0x90, 40, 1})  // 0.25 s
                            .at(96, {0x90, 41, 2})  // beat 1.5: 0.5 + 0.125 s
                            .at(144, {0x90, 42, 3}) // beat 3: 0.5 + 0.5 s
                            .at(96, {0x90, 43, 4})  // beat 4: 1 + 1 s
                            .end()
                            .bytes;
    expectMessages(
        read(smf(1, 96, {tempoTrack, notes})),
        {{11025, 0x90, 40, 1}, {27563, 0x90, 41, 2}, {44100, 0x90, 42, 3}, {88200, 0x90, 43, 4}});
}

TEST(MidiFileReader, TempoChangeInALaterTrackAppliesToEarlierTracks) {
    // The tempo change sits in the track after the notes, so tempos from the whole file are needed
    // before a note can be timed: 0.75 s is frame 33075.
    const Bytes notes = TrackBuilder().at(0, {0x90, 36, 1}).at(192, {0x90, 37, 1}).end().bytes;
    const Bytes tempo = TrackBuilder().tempo(96, 250000).end().bytes;
    // Beat 1 at 120 bpm (0.5 s), then beat 2 at 240 bpm (0.25 s).
    expectMessages(read(smf(1, 96, {notes, tempo})), {{0, 0x90, 36, 1}, {33075, 0x90, 37, 1}});
}

TEST(MidiFileReader, RunningStatusCarriesOverDataBytesAndMetaEvents) {
    const Bytes file = smf(0, 96,
                           {TrackBuilder()
                                .at(0, {0x90, 36, 100})
                                .at(0, {38, 100}) // running status: note on
                                .at(0, {0xFF, 0x01, 0x02, 'h', 'i'})
                                .at(0, {36, 0}) // still note on, after a meta event
                                .at(0, {0xC3, 5})
                                .at(0, {6}) // running program change: one data byte
                                .at(0, {0xE0, 0x00, 0x40})
                                .end()
                                .bytes});
    // Messages with one data byte come out with data2 set to 0. A note on with velocity 0 is
    // passed on as it is and not turned into a note off.
    expectMessages(read(file), {{0, 0x90, 36, 100},
                                {0, 0x90, 38, 100},
                                {0, 0x90, 36, 0},
                                {0, 0xC3, 5, 0},
                                {0, 0xC3, 6, 0},
                                {0, 0xE0, 0x00, 0x40}});
}

TEST(MidiFileReader, FormatOneMergesTracksByTimeThenTrackOrder) {
    const Bytes a = TrackBuilder().at(0, {0x90, 1, 1}).at(96, {0x90, 2, 1}).end().bytes;
    const Bytes b = TrackBuilder().at(48, {0x91, 3, 1}).at(48, {0x91, 4, 1}).end().bytes;
    const Bytes c = TrackBuilder().at(96, {0x92, 5, 1}).end().bytes;
    // Three messages meet at frame 22050 and keep the order of their tracks.
    expectMessages(read(smf(1, 96, {a, b, c})), {{0, 0x90, 1, 1},
                                                 {11025, 0x91, 3, 1},
                                                 {22050, 0x90, 2, 1},
                                                 {22050, 0x91, 4, 1},
                                                 {22050, 0x92, 5, 1}});
}

TEST(MidiFileReader, SystemExclusiveAndMetaEventsAreSkippedButTheirDeltasCount) {
    const Bytes file = smf(0, 96,
                           {TrackBuilder()
                                .at(24, {0xF0, 0x03, 0x7E, 0x00, 0xF7})
                                .at(24, {0xF7, 0x01, 0x00})
                                .at(48, {0xFF, 0x03, 0x00})
                                .at(0, {0x90, 36, 64})
                                .end()
                                .bytes});
    // The skipped events' deltas make 24 + 24 + 48 = 96 ticks, one quarter note or half a second.
    expectMessages(read(file), {{22050, 0x90, 36, 64}});
}

TEST(MidiFileReader, BytesAfterEndOfTrackAndUnknownChunksAreIgnored) {
    Bytes track = TrackBuilder().at(0, {0x90, 36, 64}).end().bytes;
    // Read as an event this would be a note on cut short, so the track has to stop at its end
    // event for the file to be accepted.
    track.insert(track.end(), {0x00, 0x90}); // junk after end of track, inside the chunk
    // Built with no tracks so that the unknown chunk can go in before the track. The count in the
    // header is then patched by hand; byte 11 is its low byte.
    Bytes file = smf(1, 96, {});
    file[11] = 1; // one track
    file.insert(file.end(), {'X', 'y', 'z', 'w', 0, 0, 0, 2, 0xAA, 0xBB});
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    put32(file, uint32_t(track.size()));
    file.insert(file.end(), track.begin(), track.end());
    expectMessages(read(file), {{0, 0x90, 36, 64}});
}

TEST(MidiFileReader, SmpteTimeBaseIgnoresTempo) {
    // 25 frames per second, 40 ticks per frame: 1000 ticks a second.
    const uint16_t division = uint16_t((uint8_t(-25) << 8) | 40);
    const Bytes file =
        smf(0, division, {TrackBuilder().tempo(0, 250000).at(500, {0x90, 36, 1}).end().bytes});
    // 500 ticks are half a second whatever the tempo. If the 250000 counted, the note would land
    // on another frame.
    expectMessages(read(file), {{22050, 0x90, 36, 1}});
}

TEST(MidiFileReader, FramesFollowTheSampleRate) {
    const Bytes file = smf(0, 96, {TrackBuilder().at(96, {0x90, 36, 1}).end().bytes});
    expectMessages(read(file, 48000.0), {{24000, 0x90, 36, 1}});
}

TEST(MidiFileReader, EveryTruncationIsReportedNeverRead) {
    const Bytes tempoTrack = TrackBuilder().tempo(0, 400000).end().bytes;
    // The deltas of 200 and 0x0FFFFFFF take two and four bytes, and the system exclusive event has
    // a length of its own, so some cuts fall inside these longer fields.
    const Bytes notes = TrackBuilder()
                            .at(0, {0x90, 36, 100})
                            .at(200, {0xF0, 0x02, 0x01, 0xF7})
                            .at(0x0FFFFFFF, {0x80, 36, 0})
                            .end()
                            .bytes;
    const Bytes full = smf(1, 96, {tempoTrack, notes});
    // The whole file has to be good, or the errors below would prove nothing about the cuts.
    ASSERT_FALSE(read(full).error);
    // The first track is 11 bytes long, so cuts to fewer than 14 bytes blame the header, 14 to 32
    // bytes track 1, and 33 or more track 2.
    for (std::size_t size = 0; size < full.size(); ++size) {
        SCOPED_TRACE(size);
        const Bytes cut(full.begin(), full.begin() + std::ptrdiff_t(size));
        const MidiFileContents got = read(cut);
        ASSERT_TRUE(got.error);
        EXPECT_TRUE(got.messages.empty());
        EXPECT_LE(got.error->offset, size);
        EXPECT_FALSE(got.error->reason.empty());
        // Inside the header the fault is the header's; from the first chunk on, a track's.
        EXPECT_EQ(got.error->track, size < 14 ? -1 : (size < 14 + 8 + tempoTrack.size() ? 1 : 2));
    }
}

TEST(MidiFileReader, AnySingleByteChangeIsReadOrReported) {
    const Bytes tempoTrack = TrackBuilder().tempo(0, 400000).end().bytes;
    const Bytes notes = TrackBuilder()
                            .at(0, {0x90, 36, 100})
                            .at(24, {40, 90})
                            .at(0, {0xF0, 0x01, 0xF7})
                            .at(24, {0x80, 36, 0})
                            .at(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20})
                            .at(96, {0xE0, 0, 64})
                            .end()
                            .bytes;
    const Bytes original = smf(1, 96, {tempoTrack, notes});
    for (std::size_t at = 0; at < original.size(); ++at) {
        // 71 bytes with 256 values each make 18176 files, some of them still valid. A changed file
        // may be read or refused, but must not give an error together with messages, or messages
        // out of time order.
        for (int value = 0; value < 256; ++value) {
            Bytes changed = original;
            changed[at] = uint8_t(value);
            const MidiFileContents got = read(changed);
            if (got.error) {
                // ASSERT stops at the first failure, which keeps one mistake from filling the log
                // thousands of times.
                ASSERT_TRUE(got.messages.empty());
                ASSERT_LE(got.error->offset, changed.size());
                continue;
            }
            for (std::size_t i = 1; i < got.messages.size(); ++i)
                ASSERT_LE(got.messages[i - 1].frame, got.messages[i].frame) << at << " " << value;
        }
    }
}

// A broken file and where the fault must be placed: the track counted from 1, or -1 for the
// header, and the offset from the start of the file.
struct MalformedCase {
    const char* name;
    Bytes file;
    int track;
    std::size_t offset;
    const char* reasonPart;
};

class MalformedMidiFile : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedMidiFile, ReportsWhereItBreaks) {
    const MalformedCase& c = GetParam();
    const MidiFileContents got = read(c.file);
    ASSERT_TRUE(got.error);
    EXPECT_EQ(got.error->track, c.track);
    EXPECT_EQ(got.error->offset, c.offset);
    EXPECT_NE(got.error->reason.find(c.reasonPart), std::string::npos) << got.error->reason;
    EXPECT_NE(got.error->describe().find(std::to_string(c.offset)), std::string::npos);
}

// Takes the file by value, so the shared original stays as it was and calls can be nested to
// change two bytes.
Bytes withHeaderByte(Bytes file, std::size_t at, uint8_t value) {
    file[at] = value;
    return file;
}

// The sound file that several cases damage. In its header byte 9 is the low byte of the format, 11
// that of the track count, and 12 and 13 are the division. Offsets point at the field or byte that
// fails: a delta at 22 puts the event's first byte at 23 and its second data byte at 25. A missing
// track is reported at the file's end, where its chunk should begin.
const Bytes kOneNote = smf(0, 96, {TrackBuilder().at(0, {0x90, 36, 1}).end().bytes});

// Track data starts at byte 22: 14 header bytes, 8 chunk header bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedMidiFile,
    testing::Values(
        MalformedCase{"NotMidi", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, -1, 0,
                      "not a Standard MIDI File"},
        MalformedCase{"FormatTwo", withHeaderByte(kOneNote, 9, 2), -1, 8, "format 2"},
        MalformedCase{"ZeroDivision", withHeaderByte(withHeaderByte(kOneNote, 12, 0), 13, 0), -1,
                      12, "division"},
        MalformedCase{"MissingTrack", withHeaderByte(kOneNote, 11, 2), 2, kOneNote.size(),
                      "1 of 2 tracks"},
        MalformedCase{"DataByteWithoutStatus",
                      smf(0, 96, {TrackBuilder().at(0, {0x40, 0x40}).bytes}), 1, 23,
                      "no running status"},
        MalformedCase{"StatusWhereDataExpected",
                      smf(0, 96, {TrackBuilder().at(0, {0x90, 36, 0x90}).bytes}), 1, 25,
                      "where a data byte"},
        MalformedCase{"SystemCommonInTrack", smf(0, 96, {TrackBuilder().at(0, {0xF2, 1, 2}).bytes}),
                      1, 23, "not allowed"},
        MalformedCase{"OverlongDelta",
                      smf(0, 96, {Bytes{0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 36, 1}}), 1, 22,
                      "longer than 4 bytes"},
        MalformedCase{"BadTempoLength",
                      smf(0, 96, {TrackBuilder().at(0, {0xFF, 0x51, 0x02, 1, 2}).bytes}), 1, 23,
                      "tempo"},
        MalformedCase{"ZeroTempo", smf(0, 96, {TrackBuilder().tempo(0, 0).bytes}), 1, 23,
                      "tempo of 0"},
        MalformedCase{"MetaLengthPastChunk",
                      smf(0, 96, {TrackBuilder().at(0, {0xFF, 0x01, 0x7F, 'x'}).bytes}), 1, 26,
                      "data ends inside a meta event"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

// A header that announces no tracks is a complete file, so the result is empty and not an error.
TEST(MidiFileReader, EmptyFormatOneFileHasNoMessages) {
    const MidiFileContents got = read(smf(1, 96, {}));
    EXPECT_FALSE(got.error);
    EXPECT_TRUE(got.messages.empty());
}

} // namespace
