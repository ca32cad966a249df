// Any bytes as a MIDI file for corvane-render: the reader either reports a
// fault (and returns no messages) or returns channel messages placed at frames
// of 0 or more, in time order, whatever the time base and tempo map say.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "MidiFileReader.h"

namespace {

[[noreturn]] void fail(const char* what, long long detail) {
    std::fprintf(stderr, "MIDI file fuzzer: %s (%lld)\n", what, detail);
    std::abort();
}

void check(const MidiFileContents& contents) {
    if (contents.error) {
        if (!contents.messages.empty()) fail("messages returned with an error", 0);
        if (contents.error->reason.empty()) fail("error without a reason", 0);
        (void)contents.error->describe();
        return;
    }
    int64_t last = 0;
    for (const TimedMidiMessage& m : contents.messages) {
        if (m.frame < last) fail("messages out of time order", m.frame);
        if (m.message.status < 0x80 || m.message.status >= 0xF0)
            fail("not a channel message", m.message.status);
        last = m.frame;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    // The rates corvane-render accepts at their ends, and the common one.
    for (const double rate : {44100.0, 8000.0, 384000.0})
        check(readMidiFile(bytes, rate));
    return 0;
}
