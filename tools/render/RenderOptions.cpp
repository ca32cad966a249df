/*
 * Reads the command line into RenderOptions in one pass from left to right, then checks how the
 * options fit together. Each round of the loop splits off an inline value, matches the option name
 * and fetches a value if the option takes one. The first problem ends the parse with a message in
 * ParsedOptions::error. Checks that involve several options wait until the loop is done, so the
 * options may come in any order.
 */
#include "RenderOptions.h"

#include <cmath>
#include <string_view>

#include "Rounding.h"
#include "TextNumbers.h"

namespace {

constexpr int kMinRate = 8000;
constexpr int kMaxRate = 384000;
// A WAV file's data chunk size is a 32-bit count of bytes.
constexpr double kMaxWavDataBytes = 4294967295.0 - 4096.0;

// Names are matched exactly and in lower case, so "F32" gives nothing. A new format needs an entry
// here and in bytesPerSample, and its name in the error messages and the usage text.
std::optional<SampleFormat> formatNamed(std::string_view name) {
    if (name == "f32") return SampleFormat::Float32;
    if (name == "f64") return SampleFormat::Float64;
    if (name == "s16") return SampleFormat::Int16;
    if (name == "s24") return SampleFormat::Int24;
    return std::nullopt;
}

} // namespace

// The parser uses these sizes to work out how large the WAV data will be. Int24 counts as three
// packed bytes, with no padding to four.
int bytesPerSample(SampleFormat format) {
    switch (format) {
    case SampleFormat::Float32:
        return 4;
    case SampleFormat::Float64:
        return 8;
    case SampleFormat::Int16:
        return 2;
    case SampleFormat::Int24:
        return 3;
    }
    // Reached only by a value that is none of the enumerators.
    return 4;
}

int64_t RenderOptions::frameCount() const {
    // 4 s at 44100 Hz gives 176400 frames. The cast needs a product that fits int64_t; the size
    // limit in parseRenderOptions sees to that, except when it returns early for help or the
    // parameter list.
    return static_cast<int64_t>(roundHalfUp(seconds * sampleRate));
}

ParsedOptions parseRenderOptions(std::span<const std::string> args) {
    ParsedOptions parsed;
    RenderOptions& o = parsed.options;
    // Stores the message and returns a copy of parsed, so "return fail(...)" leaves the parser
    // with the error and whatever options were read before it.
    auto fail = [&](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };
    // One flag for each option that may be given only once. --set is left out because it may
    // repeat, and --help, --list-params and --chain because giving them twice changes nothing.
    bool seenOutput = false, seenSeconds = false, seenRate = false, seenMidi = false,
         seenEvents = false, seenFormat = false, seenState = false, seenSaveState = false,
         seenExport = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Only names starting with "--" are split at '='. "-o=x.wav" stays whole and ends up as an
        // unknown option.
        if (name.rfind("--", 0) == 0) {
            if (const auto eq = name.find('='); eq != std::string::npos) {
                // The value has to be copied out before resize cuts it off. Splitting at the first
                // '=' turns "--set=Cut off=800" into the name "--set" and the value "Cut off=800".
                inlineValue = name.substr(eq + 1);
                name.resize(eq);
            }
        }
        // Fetches the option's value: after '=' or the next argument.
        auto value = [&](std::string& out) -> bool {
            // An inline value is used even when it is empty: "--output=" yields "", which the file
            // options refuse with their own v.empty() test.
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) return false;
            // Moving i on consumes the argument, so the loop does not read it again as an option.
            // It is taken whatever it looks like, which lets "--seconds -1" reach the number check
            // and get the fitting message.
            out = args[++i];
            return true;
        };
        // True the first time an option is seen, false after that. It is called once the value has
        // been fetched, so a repeated option without a value is reported for the missing value.
        auto once = [&](bool& seen) -> bool {
            if (seen) return false;
            seen = true;
            return true;
        };
        auto takesNoValue = [&]() { return !inlineValue.has_value(); };

        std::string v;
        if (name == "-h" || name == "--help") {
            if (!takesNoValue()) return fail(name + " takes no value");
            o.help = true;
        } else if (name == "--list-params") {
            if (!takesNoValue()) return fail(name + " takes no value");
            o.listParameters = true;
        } else if (name == "-o" || name == "--output") {
            if (!value(v) || v.empty()) return fail(name + " needs a file name");
            if (!once(seenOutput)) return fail("the output file is given twice");
            o.outputPath = v;
        } else if (name == "--seconds") {
            if (!value(v)) return fail("--seconds needs a number");
            if (!once(seenSeconds)) return fail("--seconds is given twice");
            const auto s = parseDecimal(v);
            // parseDecimal has already refused NaN and infinities, so the sign is all that is left
            // to check. 0 is allowed and gives a render of no frames.
            if (!s || *s < 0.0) return fail("--seconds \"" + v + "\" is not a number of 0 or more");
            o.seconds = *s;
        } else if (name == "--rate") {
            if (!value(v)) return fail("--rate needs a number");
            if (!once(seenRate)) return fail("--rate is given twice");
            const auto r = parseWholeNumber(v);
            // Both limits are themselves allowed. The test is made on the 64-bit value, so a huge
            // number is refused here and the narrowing to int below loses nothing.
            if (!r || *r < kMinRate || *r > kMaxRate)
                return fail("--rate \"" + v + "\" is not a whole number of Hz in " +
                            std::to_string(kMinRate) + ".." + std::to_string(kMaxRate));
            o.sampleRate = static_cast<int>(*r);
        } else if (name == "--set") {
            if (!value(v)) return fail("--set needs NAME=VALUE");
            std::string error;
            auto assignment = parseParameterAssignment(v, error);
            if (!assignment) return fail("--set: " + error);
            // Repeated names are all kept. The settings are applied in this order, so the last one
            // for a parameter comes last.
            o.settings.push_back(std::move(*assignment));
        } else if (name == "--midi") {
            if (!value(v) || v.empty()) return fail("--midi needs a file name");
            if (!once(seenMidi)) return fail("--midi is given twice");
            o.midiPath = v;
        } else if (name == "--events") {
            if (!value(v) || v.empty()) return fail("--events needs a file name");
            if (!once(seenEvents)) return fail("--events is given twice");
            o.eventsPath = v;
        } else if (name == "--state") {
            if (!value(v) || v.empty()) return fail("--state needs a file name");
            if (!once(seenState)) return fail("--state is given twice");
            o.statePath = v;
        } else if (name == "--save-state") {
            if (!value(v) || v.empty()) return fail("--save-state needs a file name");
            if (!once(seenSaveState)) return fail("--save-state is given twice");
            o.saveStatePath = v;
        } else if (name == "--export-midi") {
            if (!value(v) || v.empty()) return fail("--export-midi needs a file name");
            if (!once(seenExport)) return fail("--export-midi is given twice");
            o.exportMidiPath = v;
        } else if (name == "--chain") {
            if (!takesNoValue()) return fail(name + " takes no value");
            o.exportChain = true;
        } else if (name == "--format") {
            if (!value(v)) return fail("--format needs one of f32, f64, s16, s24");
            if (!once(seenFormat)) return fail("--format is given twice");
            const auto f = formatNamed(v);
            if (!f) return fail("--format \"" + v + "\" is not one of f32, f64, s16, s24");
            o.format = *f;
        } else if (name.empty() || name[0] != '-') {
            // args[i] is printed instead of name because name may have lost its '=' part. No value
            // was fetched on this path, so i still points at the argument in question.
            return fail("unexpected argument \"" + args[i] + "\" (options start with -)");
        } else {
            return fail("unknown option \"" + args[i] + "\"");
        }
    }

    // Neither of these needs an output file, so they leave before the checks below. A bad option
    // anywhere on the line is still reported, since the loop has to finish first.
    if (o.help || o.listParameters) return parsed;
    if (o.exportChain && o.exportMidiPath.empty())
        return fail("--chain belongs to --export-midi FILE");
    // One of the three outputs is enough; with only a state or MIDI file to write, main renders no
    // frames.
    if (o.outputPath.empty() && o.saveStatePath.empty() && o.exportMidiPath.empty())
        return fail("no output file given (-o FILE, --save-state FILE or --export-midi FILE)");
    // Two channels are written: 4 s at 44100 Hz in f32 is 176400 * 2 * 4 = 1411200 bytes. The sum
    // is done in double, so a huge --seconds cannot overflow an integer.
    const double dataBytes = roundHalfUp(o.seconds * o.sampleRate) * 2.0 * bytesPerSample(o.format);
    // Written as a negated "<=" so that a NaN would be refused too. At 44100 Hz in f32 the limit
    // is reached after about 12173 seconds.
    if (!(dataBytes <= kMaxWavDataBytes))
        return fail("--seconds " + std::to_string(o.seconds) +
                    " is too long for a WAV file at this rate and format (4 GiB limit)");
    return parsed;
}

// The defaults quoted here (4 s, 44100 Hz, f32) repeat the initial values in RenderOptions, and
// the option names repeat those in parseRenderOptions, so they have to be changed together.
std::string renderUsage(const std::string& programName) {
    return "Usage: " + programName +
           " -o FILE [options]\n"
           "Renders what the Corvane instrument plays, without a sound card, to a WAV file.\n"
           "The instrument starts from its defaults (Internal Sync, 120 bpm, pattern 0) or\n"
           "from a saved state (--state), then the --set settings are applied in order.\n"
           "\n"
           "  -o, --output FILE     WAV file to write (written beside as a temporary file,\n"
           "                        renamed into place when complete)\n"
           "  --seconds S           length in seconds (default 4)\n"
           "  --rate HZ             sample rate (default 44100)\n"
           "  --set \"NAME=VALUE\"    set a parameter before the render; repeatable; NAME as\n"
           "                        --list-params shows it, the panel's name or the stored\n"
           "                        one (\"Resonance\" or \"Resonace\"), e.g. \"Cut off=800\",\n"
           "                        \"Midi Play=1\", \"Sequencer button 5=1\"\n"
           "  --midi FILE.mid       play a Standard MIDI File (format 0 or 1) into the "
           "instrument;\n"
           "                        its notes sound in Midi Play (--set \"Midi Play=1\"); in\n"
           "                        the default Internal Sync they only choose patterns\n"
           "  --events FILE         timed events, one per line, in time order:\n"
           "                          FRAME STATUS DATA1 DATA2   MIDI message at that frame\n"
           "                          FRAME NAME=VALUE           parameter change, applied\n"
           "                                                     before the 64-frame block\n"
           "                                                     holding FRAME\n"
           "                        blank lines and '#' comments are allowed\n"
           "  --format F            sample format: f32 (default), f64, s16, s24\n"
           "  --state FILE          start from a state saved by Corvane (.corvane) instead\n"
           "                        of the defaults\n"
           "  --save-state FILE     write the instrument's state as it stands at the end\n"
           "  --export-midi FILE    write the current pattern as a Standard MIDI File\n"
           "  --chain               with --export-midi: the chain of \"Loop size\" patterns\n"
           "  -o may be left out when --save-state or --export-midi is given: nothing is\n"
           "  rendered then.\n"
           "  --list-params         print every parameter's name (and the name the panel\n"
           "                        shows, where it differs), range and default\n"
           "  -h, --help            show this text\n"
           "\n"
           "Exit status: 0 on success, 2 on bad input (nothing is written then), 1 on other\n"
           "failures.\n";
}
