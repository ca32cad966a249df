#include "SettingsFile.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

#include "AtomicFile.h"
#include "IniDocument.h"

namespace settings_file {
namespace {

// Cuts to at most kMaxTextLength bytes without leaving half of a UTF-8 sequence.
std::string cut(std::string text) {
    if (text.size() <= kMaxTextLength) return text;
    std::size_t end = kMaxTextLength;
    std::size_t lead = end;
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead > 0) {
        const auto c = static_cast<unsigned char>(text[lead - 1]);
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (lead - 1 + length > end) end = lead - 1;
    }
    text.resize(end);
    return text;
}

std::string text(const IniDocument& ini, const char* section, const char* key,
                 const char* fallback) {
    return cut(ini.value(section, key).value_or(fallback));
}

// A whole decimal number within [low, high], else the fallback.
int number(const IniDocument& ini, const char* section, const char* key, int fallback, int low,
           int high) {
    const auto raw = ini.value(section, key);
    if (!raw || raw->empty()) return fallback;
    const char* first = raw->data();
    const char* last = first + raw->size();
    if (*first == '+') ++first;
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc{} || end != last || value < low || value > high) return fallback;
    return value;
}

// Values are single lines; a line break inside a device name must not split the file.
std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r' || c == '\0') c = ' ';
    return s;
}

// The reader drops blanks around a value and one pair of matching quotes, so a
// name that starts or ends with either is written in double quotes to come back
// unchanged.
std::string textValue(const std::string& s) {
    std::string line = oneLine(s);
    if (line.empty()) return line;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    const bool quoted = line.size() >= 2 && (line.front() == '"' || line.front() == '\'') &&
                        line.back() == line.front();
    if (blank(line.front()) || blank(line.back()) || quoted) return '"' + line + '"';
    return line;
}

} // namespace

std::filesystem::path folderFor(const char* xdgDataHome, const char* home) {
    std::filesystem::path base;
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/')
        base = xdgDataHome;
    else
        base = std::filesystem::path(home != nullptr && home[0] != '\0' ? home : "/") / ".local" /
               "share";
    return base / "Corvane";
}

std::filesystem::path defaultFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir;
    }
    return folderFor(std::getenv("XDG_DATA_HOME"), home);
}

HostSettings read(const IniDocument& ini) {
    HostSettings s;
    constexpr int kMaxChannel = 1024;
    s.driver = number(ini, "audio", "driver", 0, 0, 1);
    s.inputDevice = text(ini, "audio", "indev", "Built-in Input");
    s.outputDevice = text(ini, "audio", "outdev", "Built-in Output");
    s.input1 = number(ini, "audio", "in1", 1, 1, kMaxChannel);
    s.input2 = number(ini, "audio", "in2", 2, 1, kMaxChannel);
    s.output1 = number(ini, "audio", "out1", 1, 1, kMaxChannel);
    s.output2 = number(ini, "audio", "out2", 2, 1, kMaxChannel);
    s.buffer = number(ini, "audio", "buffer", 512, 1, 65536);
    s.sampleRate = number(ini, "audio", "sr", 44100, 1, 1000000);
    s.midiInput = text(ini, "midi", "indev", "no input");
    s.midiOutput = text(ini, "midi", "outdev", "no output");
    s.midiInputChannel = number(ini, "midi", "inchan", 0, 0, 16);
    s.midiOutputChannel = number(ini, "midi", "outchan", 0, 0, 16);
    return s;
}

std::string format(const HostSettings& s) {
    std::ostringstream out;
    out << "[audio]\n"
        << "driver=" << s.driver << '\n'
        << "indev=" << textValue(s.inputDevice) << '\n'
        << "outdev=" << textValue(s.outputDevice) << '\n'
        << "in1=" << s.input1 << '\n'
        << "in2=" << s.input2 << '\n'
        << "out1=" << s.output1 << '\n'
        << "out2=" << s.output2 << '\n'
        << "buffer=" << s.buffer << '\n'
        << "sr=" << s.sampleRate << '\n'
        << "[midi]\n"
        << "indev=" << textValue(s.midiInput) << '\n'
        << "outdev=" << textValue(s.midiOutput) << '\n'
        << "inchan=" << s.midiInputChannel << '\n'
        << "outchan=" << s.midiOutputChannel << '\n';
    return out.str();
}

} // namespace settings_file

bool SettingsStore::load(HostSettings& settings, std::string* reason) const {
    std::error_code ec;
    if (!std::filesystem::exists(folder_, ec)) {
        std::filesystem::create_directories(folder_, ec);
        if (ec) {
            std::cerr << "Corvane: cannot create the settings folder " << folder_ << ": "
                      << ec.message() << '\n';
            if (reason != nullptr) *reason = "cannot create the folder: " + ec.message();
            return false;
        }
    } else if (std::ifstream in{filePath(), std::ios::binary}) {
        const std::string contents{std::istreambuf_iterator<char>(in), {}};
        settings = settings_file::read(IniDocument::parse(contents));
    }
    return save(settings, reason);
}

bool SettingsStore::save(const HostSettings& settings, std::string* reason) const {
    const std::string error = writeFileAtomically(filePath(), settings_file::format(settings));
    if (error.empty()) return true;
    std::cerr << "Corvane: cannot write " << filePath() << ": " << error << '\n';
    if (reason != nullptr) *reason = error;
    return false;
}
