#include "SettingsFile.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "AtomicFile.h"
#include "Drivers.h"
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

namespace {

// Every key of the file, in the order it is written: where it lives, its
// default when missing or damaged, the range of a number, and the field it
// fills. Reading and writing both walk this one table.
struct Key {
    const char* section;
    const char* name;
    int HostSettings::*number;       // a whole number field, or
    std::string HostSettings::*text; // a text field
    int numberDefault;
    const char* textDefault;
    int low;
    int high;
};

constexpr int kMaxChannel = 1024;

constexpr Key numberKey(const char* section, const char* name, int HostSettings::*field,
                        int fallback, int low, int high) {
    return {section, name, field, nullptr, fallback, nullptr, low, high};
}

constexpr Key textKey(const char* section, const char* name, std::string HostSettings::*field,
                      const char* fallback) {
    return {section, name, nullptr, field, 0, fallback, 0, 0};
}

constexpr Key kKeys[] = {
    numberKey("audio", "driver", &HostSettings::driver, 0, 0, drivers::kMaxValue),
    textKey("audio", "indev", &HostSettings::inputDevice, "Built-in Input"),
    textKey("audio", "outdev", &HostSettings::outputDevice, "Built-in Output"),
    numberKey("audio", "in1", &HostSettings::input1, 1, 1, kMaxChannel),
    numberKey("audio", "in2", &HostSettings::input2, 2, 1, kMaxChannel),
    numberKey("audio", "out1", &HostSettings::output1, 1, 1, kMaxChannel),
    numberKey("audio", "out2", &HostSettings::output2, 2, 1, kMaxChannel),
    numberKey("audio", "buffer", &HostSettings::buffer, 512, 1, 65536),
    numberKey("audio", "sr", &HostSettings::sampleRate, 44100, 1, 1000000),
    textKey("midi", "indev", &HostSettings::midiInput, "no input"),
    textKey("midi", "outdev", &HostSettings::midiOutput, "no output"),
    numberKey("midi", "inchan", &HostSettings::midiInputChannel, 0, 0, 16),
    numberKey("midi", "outchan", &HostSettings::midiOutputChannel, 0, 0, 16),
    // Older files have no pairings.
    textKey("midi", "learn", &HostSettings::midiLearn, ""),
};

} // namespace

HostSettings read(const IniDocument& ini) {
    HostSettings s;
    for (const Key& k : kKeys) {
        if (k.number != nullptr)
            s.*k.number = number(ini, k.section, k.name, k.numberDefault, k.low, k.high);
        else
            s.*k.text = text(ini, k.section, k.name, k.textDefault);
    }
    return s;
}

std::string format(const HostSettings& s) {
    std::ostringstream out;
    std::string section;
    for (const Key& k : kKeys) {
        if (section != k.section) {
            section = k.section;
            out << '[' << section << "]\n";
        }
        out << k.name << '=';
        if (k.number != nullptr)
            out << s.*k.number;
        else
            out << textValue(s.*k.text);
        out << '\n';
    }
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
