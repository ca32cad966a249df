// Any bytes as "settings.ini" must give a usable settings record: every number
// within the range the host can use, text values no longer than the reader
// keeps, and a record that survives being written back and read again
// unchanged (the program writes the file at every start and reads it at the
// next one).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "HostSettings.h"
#include "IniDocument.h"
#include "SettingsFile.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "settings fuzzer: %s: \"%s\"\n", what, detail.c_str());
    std::abort();
}

void checkRange(const char* field, int value, int low, int high) {
    if (value < low || value > high) fail(field, std::to_string(value));
}

void checkText(const char* field, const std::string& text) {
    if (text.size() > settings_file::kMaxTextLength) fail(field, text);
    if (text.find('\n') != std::string::npos || text.find('\0') != std::string::npos)
        fail(field, text);
}

void checkRecord(const HostSettings& s) {
    checkRange("driver", s.driver, 0, 1);
    checkRange("in1", s.input1, 1, 1024);
    checkRange("in2", s.input2, 1, 1024);
    checkRange("out1", s.output1, 1, 1024);
    checkRange("out2", s.output2, 1, 1024);
    checkRange("buffer", s.buffer, 1, 65536);
    checkRange("sr", s.sampleRate, 1, 1000000);
    checkRange("inchan", s.midiInputChannel, 0, 16);
    checkRange("outchan", s.midiOutputChannel, 0, 16);
    checkText("indev", s.inputDevice);
    checkText("outdev", s.outputDevice);
    checkText("midi indev", s.midiInput);
    checkText("midi outdev", s.midiOutput);
    checkText("midi learn", s.midiLearn);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const HostSettings first = settings_file::read(IniDocument::parse(text));
    checkRecord(first);

    // A carriage return inside a name is written as a blank (values are one
    // line); everything else must come back exactly.
    HostSettings expected = first;
    for (std::string* text : {&expected.inputDevice, &expected.outputDevice, &expected.midiInput,
                              &expected.midiOutput, &expected.midiLearn})
        for (char& c : *text)
            if (c == '\r') c = ' ';
    const std::string written = settings_file::format(first);
    const HostSettings second = settings_file::read(IniDocument::parse(written));
    if (!(second == expected)) fail("record changed after writing and reading back", written);
    return 0;
}
