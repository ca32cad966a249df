#include "JackListening.h"

#include <RtMidi.h>
#include <algorithm>
#include <cmath>
#include <thread>

#include "SignalAnalysis.h"

namespace jack_listening {

namespace {

// Waits until the recording holds frame `end` or the wall-clock limit passes.
void waitFor(const JackRecorder& recorder, std::size_t end, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (recorder.position() < end && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::size_t framesOf(const JackRecorder& recorder, std::chrono::milliseconds length) {
    return static_cast<std::size_t>(length.count()) *
           static_cast<std::size_t>(recorder.sampleRate()) / 1000;
}

// Frames where the sound starts after at least 1000 frames below a millionth
// of the stretch's peak: between the pattern's notes (half-step
// gates, 1 ms release) the output falls far below that, so each note is found
// at its first frame.
std::vector<std::size_t> noteStarts(const std::vector<float>& x) {
    float peak = 0.0f;
    for (float v : x)
        peak = std::max(peak, std::fabs(v));
    std::vector<std::size_t> starts;
    if (peak <= 1e-6f) return starts;
    std::size_t quiet = 0; // the stretch may begin inside a note: not a start
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(x[i]) > 1e-6f * peak) {
            if (quiet >= 1000) starts.push_back(i);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return starts;
}

} // namespace

std::vector<float> record(JackRecorder& recorder, std::chrono::milliseconds length) {
    const std::size_t begin = recorder.position();
    const std::size_t end = begin + framesOf(recorder, length);
    waitFor(recorder, end, length + std::chrono::seconds(20));
    return recorder.slice(begin, end);
}

bool waitForSound(JackRecorder& recorder, std::chrono::seconds limit) {
    using namespace std::chrono_literals;
    const std::size_t last = recorder.position() + framesOf(recorder, limit);
    while (recorder.position() < last) {
        const auto audio = record(recorder, 100ms);
        if (std::any_of(audio.begin(), audio.end(), [](float v) { return std::fabs(v) > 1e-3f; }))
            return true;
        if (audio.empty()) return false; // the server delivers nothing more
    }
    return false;
}

PatternHeard listenToPattern(JackRecorder& recorder, std::size_t cleanGaps,
                             std::chrono::seconds limit) {
    using namespace std::chrono_literals;
    // The server's xrun report reaches the recorder after the late cycle;
    // a tenth of a second either side of a gap covers that delay.
    const std::size_t margin = static_cast<std::size_t>(recorder.sampleRate() / 10);
    const unsigned xrunsBefore = recorder.xruns();
    PatternHeard heard;
    const std::size_t first = recorder.position();
    const std::size_t last = first + framesOf(recorder, limit);
    while (heard.cleanGaps.size() < cleanGaps && recorder.position() < last) {
        const std::size_t begin = recorder.position();
        const auto audio = record(recorder, 1600ms);
        // The marks near the end of this stretch may still be on their way.
        waitFor(recorder, begin + audio.size() + margin, 20s);
        const auto starts = noteStarts(audio);
        heard.notes += starts.size();
        if (audio.size() < 2000 || starts.empty()) break; // nothing more comes
        for (std::size_t k = 1; k < starts.size(); ++k) {
            const double gap = double(starts[k] - starts[k - 1]);
            if (recorder.clean(begin + starts[k - 1], begin + starts[k], margin))
                heard.cleanGaps.push_back(gap);
            else
                heard.damagedGaps.push_back(gap);
            const std::size_t from = starts[k - 1] + 960;
            if (from + 2600 <= audio.size()) {
                const std::vector<float> note(audio.begin() + long(from),
                                              audio.begin() + long(from + 2600));
                heard.pitches.push_back(
                    signal_analysis::pitchHz(note, recorder.sampleRate(), 40.0, 400.0));
            }
        }
    }
    heard.xruns = recorder.xruns() - xrunsBefore;
    return heard;
}

double heldNotePitch(JackRecorder& recorder, RtMidiOut& keyboard, int key) {
    using namespace std::chrono_literals;
    const std::vector<unsigned char> on{0x90, static_cast<unsigned char>(key), 100};
    keyboard.sendMessage(&on);
    // The note reaches the instrument within a period or two of server time;
    // its last 4000 frames of half a second are the held note.
    const auto audio = record(recorder, 500ms);
    const std::vector<unsigned char> off{0x80, static_cast<unsigned char>(key), 0};
    keyboard.sendMessage(&off);
    if (audio.size() < 4000) return 0.0;
    const std::vector<float> note(audio.end() - 4000, audio.end());
    return signal_analysis::pitchHz(note, recorder.sampleRate(), 40.0, 400.0);
}

} // namespace jack_listening
