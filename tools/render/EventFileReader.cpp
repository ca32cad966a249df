/*
 * Parses event text line by line and stops at the first fault. readEventFile() strips the comment
 * and outer blanks, takes the first word as the frame, and passes the rest to
 * parseParameterAssignment() if it contains '=' or to readMidiWords() if not. A fault throws away
 * the events gathered so far, so a result never holds both events and an error.
 */
#include "EventFileReader.h"

#include "TextNumbers.h"

namespace {

// Splits on runs of blanks.
std::vector<std::string_view> words(std::string_view text) {
    // The pieces are views into the caller's text and stay valid only as long as it does.
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto start = text.find_first_not_of(" \t", pos);
        if (start == std::string_view::npos) break;
        auto end = text.find_first_of(" \t", start);
        if (end == std::string_view::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        pos = end;
    }
    return out;
}

// Returns a message on failure and nullopt on success. m is written only after all three words
// have passed, so a rejected line leaves it unchanged. Three numbers are required for each status,
// even 192, whose MIDI message has a single data byte.
std::optional<std::string> readMidiWords(std::string_view rest, MidiMessage& m) {
    const auto w = words(rest);
    if (w.size() != 3)
        return "expected STATUS DATA1 DATA2 (three decimal numbers) or NAME=VALUE after the "
               "frame, got \"" +
               std::string(rest) + "\"";
    // 128..239 is 0x80..0xEF, so system messages from 240 up are refused.
    const auto status = parseWholeNumber(w[0]);
    if (!status || *status < 128 || *status > 239)
        return "status \"" + std::string(w[0]) +
               "\" is not a MIDI channel message status (128..239)";
    const auto data1 = parseWholeNumber(w[1]);
    const auto data2 = parseWholeNumber(w[2]);
    if (!data1 || *data1 < 0 || *data1 > 127)
        return "data byte \"" + std::string(w[1]) + "\" is not a number in 0..127";
    if (!data2 || *data2 < 0 || *data2 > 127)
        return "data byte \"" + std::string(w[2]) + "\" is not a number in 0..127";
    m.status = static_cast<uint8_t>(*status);
    m.data1 = static_cast<uint8_t>(*data1);
    m.data2 = static_cast<uint8_t>(*data2);
    return std::nullopt;
}

} // namespace

std::string EventFileError::describe() const {
    return "line " + std::to_string(line) + ": " + reason;
}

EventFileContents readEventFile(std::string_view text) {
    EventFileContents result;
    auto fail = [&](int line, std::string reason) {
        result.events.clear();
        result.error = EventFileError{line, std::move(reason)};
        return result;
    };

    int lineNumber = 0;
    int64_t lastFrame = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Steps over the newline. On a last line without one, pos becomes text.size() + 1, which
        // also ends the loop.
        pos = end + 1;
        // Counted before blank lines are skipped, so that reported numbers match the text.
        ++lineNumber;

        // Cut before trimming, so the blanks in front of a trailing comment go too.
        if (const auto hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = trimBlanks(line);
        if (line.empty()) continue;

        // A line with just a frame leaves rest empty; readMidiWords() then reports the missing
        // words.
        const auto split = line.find_first_of(" \t");
        const std::string_view frameText = line.substr(0, split);
        const std::string_view rest =
            split == std::string_view::npos ? std::string_view() : trimBlanks(line.substr(split));
        const auto frame = parseWholeNumber(frameText);
        if (!frame || *frame < 0)
            return fail(lineNumber, "frame \"" + std::string(frameText) +
                                        "\" is not a whole number of 0 or more");
        // Equal frames pass, so several events can share one frame.
        if (*frame < lastFrame)
            return fail(lineNumber, "frame " + std::to_string(*frame) +
                                        " comes before the previous event's frame " +
                                        std::to_string(lastFrame) +
                                        "; events must be in time order");
        lastFrame = *frame;

        ScheduledEvent event;
        event.frame = *frame;
        event.line = lineNumber;
        // "480 gain=0.5" is a parameter change at frame 480, while "480 144 60 100" is a MIDI
        // message there.
        if (rest.find('=') != std::string_view::npos) {
            std::string error;
            auto assignment = parseParameterAssignment(rest, error);
            if (!assignment) return fail(lineNumber, error);
            event.kind = ScheduledEvent::Kind::Parameter;
            event.parameter = std::move(*assignment);
        } else {
            if (auto error = readMidiWords(rest, event.message)) return fail(lineNumber, *error);
            event.kind = ScheduledEvent::Kind::Midi;
        }
        result.events.push_back(std::move(event));
    }
    return result;
}
