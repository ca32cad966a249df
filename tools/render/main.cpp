// corvane-render: plays the instrument offline, block by block, and writes
// what it plays to a WAV file. Exit status 0 on success, 2 on bad input (no
// output file is left behind), 1 when writing fails part-way.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "AtomicFile.h"
#include "AudioFileWriter.h"
#include "Corvane.h"
#include "EventFileReader.h"
#include "HeldSignals.h"
#include "MidiFileReader.h"
#include "OfflineRenderer.h"
#include "ParameterLookup.h"
#include "PatternMidiExport.h"
#include "ReadFile.h"
#include "RenderOptions.h"

namespace {

constexpr const char* kProgram = "corvane-render";
constexpr int kBadInput = 2;
constexpr int kFailed = 1;

// Returns the exit status after printing, so a caller can report and leave in a single return
// statement.
int badInput(const std::string& message) {
    std::fprintf(stderr, "%s: error: %s\n", kProgram, message.c_str());
    return kBadInput;
}

// Reads a whole input file, or says which one could not be read and why.
bool readInput(const std::string& path, std::string& bytes, std::string& error) {
    // bytes is replaced only on success; on failure it keeps its old content and error carries the
    // path and the reason.
    std::string reason;
    auto text = readWholeFile(path, reason);
    if (!text) {
        error = "cannot read " + path + ": " + reason;
        return false;
    }
    bytes = std::move(*text);
    return true;
}

// Shows "rendering 45% (1.8 of 4.0 s)" on a terminal once a render has taken
// more than a second, refreshed ten times a second.
class ProgressLine {
public:
    ProgressLine(int64_t totalFrames, double sampleRate)
        : total_(totalFrames), rate_(sampleRate), enabled_(isatty(STDERR_FILENO) != 0),
          start_(Clock::now()), last_(start_) {}

    void update(int64_t done) {
        // When stderr is not a terminal, shown_ stays false too, so finish() and abandon() print
        // nothing and redirected output gets no progress text.
        if (!enabled_) return;
        const auto now = Clock::now();
        if (now - start_ < std::chrono::seconds(1)) return;
        if (shown_ && now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        show(done);
    }

    // The last update() may have been skipped by the 100 ms limit, so the line is redrawn at 100%
    // before the newline ends it. A render too short to have shown a line stays silent.
    void finish() {
        if (!shown_) return;
        show(total_);
        std::fputc('\n', stderr);
    }

    // Leaves the last percentage standing and moves to a new line, so that an error message does
    // not run on from it.
    void abandon() {
        if (shown_) std::fputc('\n', stderr);
    }

private:
    using Clock = std::chrono::steady_clock;

    void show(int64_t done) {
        shown_ = true;
        // With 79380 of 176400 frames done at 44100 Hz this gives 45%, shown as 1.8 of 4.0 s. An
        // empty render counts as complete, which avoids dividing by zero.
        const double percent = total_ > 0 ? 100.0 * static_cast<double>(done) / total_ : 100.0;
        // The carriage return puts each redraw over the previous one; no newline is written until
        // finish() or abandon().
        std::fprintf(stderr, "\r%s: rendering %3.0f%% (%.1f of %.1f s)", kProgram, percent,
                     static_cast<double>(done) / rate_, static_cast<double>(total_) / rate_);
        std::fflush(stderr);
    }

    int64_t total_;
    double rate_;
    bool enabled_;
    bool shown_ = false;
    // Must stay declared before last_, which the constructor initialises from it: members are
    // initialised in declaration order.
    Clock::time_point start_;
    Clock::time_point last_;
};

// The state and the MIDI export as the instrument stands after the render.
int writeExports(const Corvane& plugin, const RenderOptions& options) {
    if (!options.saveStatePath.empty()) {
        // An empty string means the file was written; any other text is the reason it was not.
        const std::string failure = writeFileAtomically(options.saveStatePath, plugin.saveState());
        if (!failure.empty())
            return badInput("cannot write " + options.saveStatePath + ": " + failure);
    }
    if (!options.exportMidiPath.empty()) {
        const int loopSize =
            static_cast<int>(plugin.param(plugin.paramIndex("Loop size"))->value());
        const midi_export::PatternFile file =
            midi_export::exportCurrent(plugin.sequencer(), loopSize, options.exportChain);
        // The view is given its length explicitly because MIDI data contains zero bytes, which
        // would cut off a C string.
        const std::string failure = writeFileAtomically(
            options.exportMidiPath,
            std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
        if (!failure.empty())
            return badInput("cannot write " + options.exportMidiPath + ": " + failure);
    }
    return 0;
}

// Works in three stages: read and check every input, render, then export. Options, state,
// settings, MIDI and events are all checked before the writer opens its temporary file, so a
// mistake in any of them returns with no output started. New input checks belong before that point
// too.
int run(const std::vector<std::string>& args) {
    const ParsedOptions parsed = parseRenderOptions(args);
    if (parsed.error) return badInput(*parsed.error + " (see --help)");
    const RenderOptions& options = parsed.options;
    if (options.help) {
        std::fputs(renderUsage(kProgram).c_str(), stdout);
        return 0;
    }

    Corvane plugin;
    if (options.listParameters) {
        std::fputs(parameterListing(plugin).c_str(), stdout);
        return 0;
    }

    RenderJob job;
    job.sampleRate = options.sampleRate;
    // Without an output path the render has no blocks, but renderOffline still applies the
    // start-up, state and settings, so the exports reflect those. Events are then never reached,
    // and those from frame 0 on are counted as late below.
    job.frameCount = options.outputPath.empty() ? 0 : options.frameCount();
    std::string error;
    if (!options.statePath.empty()) {
        if (!readInput(options.statePath, job.stateText, error)) return badInput(error);
        // Checked on an instrument of its own, so the render starts from a state that loads.
        Corvane probe;
        std::string reason;
        // renderOffline loads the same text without looking at the result, so a state that does
        // not load has to be caught here.
        if (!probe.loadState(job.stateText, reason))
            return badInput("state file " + options.statePath + ": " + reason);
    }
    // Names become indices here, before anything is rendered. Order is kept and repeats are not
    // merged, so when a parameter is set twice the later value is applied last.
    for (const ParameterAssignment& a : options.settings) {
        const auto setting = resolveSetting(plugin, a, error);
        if (!setting) return badInput("--set: " + error);
        job.settings.emplace_back(setting->index, setting->value);
    }

    if (!options.midiPath.empty()) {
        std::string bytes;
        if (!readInput(options.midiPath, bytes, error)) return badInput(error);
        const MidiFileContents midi =
            readMidiFile(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                         options.sampleRate);
        if (midi.error)
            return badInput("MIDI file " + options.midiPath +
                            " is malformed: " + midi.error->describe());
        for (const TimedMidiMessage& m : midi.messages) {
            StreamEvent e;
            e.frame = m.frame;
            e.event.midi = m.message;
            job.events.push_back(e);
        }
    }
    if (!options.eventsPath.empty()) {
        std::string text;
        if (!readInput(options.eventsPath, text, error)) return badInput(error);
        const EventFileContents file = readEventFile(text);
        if (file.error)
            return badInput("event file " + options.eventsPath + ", " + file.error->describe());
        for (const ScheduledEvent& s : file.events) {
            StreamEvent e;
            e.frame = s.frame;
            if (s.kind == ScheduledEvent::Kind::Midi) {
                e.event.midi = s.message;
            } else {
                // The reader leaves names unresolved because it has no plug-in to ask; the line
                // number kept in the event lets this error still point at its place in the file.
                const auto setting = resolveSetting(plugin, s.parameter, error);
                if (!setting)
                    return badInput("event file " + options.eventsPath + ", line " +
                                    std::to_string(s.line) + ": " + error);
                e.event = TimedHostEvent::parameter(0, setting->index, setting->value);
            }
            job.events.push_back(e);
        }
    }
    // MIDI-file messages come before event-file lines at the same frame.
    std::stable_sort(job.events.begin(), job.events.end(),
                     [](const StreamEvent& a, const StreamEvent& b) { return a.frame < b.frame; });
    // At 4 seconds and 44100 Hz the render has 176400 frames: an event at 176399 is played, one at
    // 176400 is only counted here. This is a note, not an error, and the render goes on.
    if (const int64_t late = eventsPastEnd(job); late > 0)
        std::fprintf(stderr,
                     "%s: note: %lld event(s) at or after frame %lld lie past the end and "
                     "are not played\n",
                     kProgram, static_cast<long long>(late),
                     static_cast<long long>(job.frameCount));

    // Created before the writer, so it is destroyed after it: on an early return the temporary
    // file is removed while interrupt requests are still held back.
    HeldSignals signals;
    AudioFileWriter writer;
    const bool renderAudio = !options.outputPath.empty();
    if (renderAudio && !writer.open(options.outputPath, options.format, options.sampleRate, error))
        return badInput(error);
    if (!options.midiPath.empty()) {
        // The file plays into whatever mode the render starts in; in the
        // pattern modes its notes choose patterns and sound nothing, which
        // would look like the file being ignored.
        Corvane probe;
        // Follows the order renderOffline uses, reset then state then settings, so the mode read
        // below is the one the render will start in. A change to that order must be made in both
        // places. The spare instrument keeps plugin itself untouched until the render.
        probe.parameterReset();
        std::string reason;
        if (!job.stateText.empty()) probe.loadState(job.stateText, reason);
        for (const auto& [index, value] : job.settings)
            probe.setParameterFromUser(index, value);
        const SyncMode mode = probe.sequencer().syncMode;
        if (mode == SyncMode::InternalSync || mode == SyncMode::HostSync)
            std::fprintf(stderr,
                         "%s: note: the render starts in %s, where the MIDI file's notes 48 to "
                         "71 only choose patterns and the pattern plays; add --set \"Midi "
                         "Play=1\" to hear the file's notes\n",
                         kProgram, mode == SyncMode::InternalSync ? "Internal Sync" : "Host Sync");
        else if (mode == SyncMode::Stop)
            std::fprintf(stderr,
                         "%s: note: the render starts in Stop, where the MIDI file's notes are "
                         "ignored; add --set \"Midi Play=1\" to hear them\n",
                         kProgram);
    }

    ProgressLine progress(job.frameCount, job.sampleRate);
    int64_t blocks = 0;
    RenderSink sink;
    // Captures error by reference: a failed write leaves its message there for the WriteFailed
    // case below.
    sink.write = [&](const double* left, const double* right, int frames) {
        return !renderAudio || writer.write(left, right, frames, error);
    };
    // The mask is zero at blocks 16, 32 and so on. At 64 frames a block that is one check per 1024
    // frames, about 23 ms of audio at 44100 Hz and far less in real time when rendering runs
    // faster.
    sink.keepGoing = [&](int64_t done) {
        // Checking for a signal costs a system call; every 16 blocks is often enough.
        if ((++blocks & 15) == 0 && signals.arrived()) return false;
        progress.update(done);
        return true;
    };

    switch (renderOffline(plugin, job, sink)) {
    case RenderOutcome::Completed:
        break;
    case RenderOutcome::WriteFailed:
        progress.abandon();
        writer.discard();
        std::fprintf(stderr, "%s: error: %s\n", kProgram, error.c_str());
        return kFailed;
    case RenderOutcome::Cancelled:
        progress.abandon();
        // Must come before release(): a pending request ends the process there, so the writer's
        // destructor would not run and the temporary file would stay behind.
        writer.discard();
        std::fprintf(stderr, "%s: interrupted; nothing written\n", kProgram);
        signals.release(); // the held signal ends the process here
        // Reached only if release() returns.
        return 130;
    }
    // Committing before progress.finish() keeps the line from showing 100% for a file that could
    // not be moved into place.
    if (renderAudio && !writer.commit(error)) {
        progress.abandon();
        return badInput(error);
    }
    progress.finish();
    // Uses the same instrument that was rendered, so parameter changes made by events during the
    // render are part of what is exported.
    return writeExports(plugin, options);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return run(args);
}
