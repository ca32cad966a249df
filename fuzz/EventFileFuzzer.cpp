// Any bytes as an event file for corvane-render: the reader either reports the
// first faulty line (and returns no events) or returns events in file order
// with frames of 0 or more that never decrease, MIDI channel messages with
// 7-bit data, and parameter changes with a name and a finite value.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "EventFileReader.h"

namespace {

[[noreturn]] void fail(const char* what, long long detail) {
    std::fprintf(stderr, "event file fuzzer: %s (%lld)\n", what, detail);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const EventFileContents contents = readEventFile(text);
    if (contents.error) {
        if (!contents.events.empty()) fail("events returned with an error", 0);
        if (contents.error->line < 1) fail("error without a line", contents.error->line);
        (void)contents.error->describe();
        return 0;
    }
    int64_t lastFrame = 0;
    int lastLine = 0;
    for (const ScheduledEvent& e : contents.events) {
        if (e.frame < lastFrame) fail("frames decrease", e.frame);
        if (e.line <= lastLine) fail("lines out of order", e.line);
        lastFrame = e.frame;
        lastLine = e.line;
        if (e.kind == ScheduledEvent::Kind::Midi) {
            if (e.message.status < 0x80 || e.message.status >= 0xF0)
                fail("not a channel message", e.message.status);
            if (e.message.data1 > 127 || e.message.data2 > 127) fail("data byte", e.message.data1);
        } else {
            if (e.parameter.name.empty()) fail("parameter without a name", e.line);
            if (!std::isfinite(e.parameter.value)) fail("value not finite", e.line);
        }
    }
    return 0;
}
