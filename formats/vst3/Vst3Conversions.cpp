/*
 * Translates a host's note events and transport into the framework's types, and parameter values
 * between plain, normalised and typed forms. None of the functions keeps state. Those that can
 * refuse their input return false and leave the out argument as it was, so callers must test the
 * result first. Ranges and steps come from the IParam passed in; the code here adds NaN handling
 * and decimal rounding.
 */
#include "Vst3Conversions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vst3 {

namespace {

uint8_t midiVelocity(float velocity) {
    // A note-on of velocity 0 would mean note-off: the softest note is 1.
    return static_cast<uint8_t>(std::clamp(std::lround(velocity * 127.0), 1L, 127L));
}

uint8_t channelOf(int16_t channel) {
    // An out-of-range channel becomes 0, since stray bits would spill into the status nibble the
    // result is ORed with.
    return static_cast<uint8_t>(channel >= 0 && channel < 16 ? channel : 0);
}

// Multiplies the step by ten until it is whole, counting the digits: 0.25 becomes 2.5, then 25, so
// 2. The tolerance grows with s to absorb binary rounding error, and the count stops at 9.
int decimalsOf(double step) {
    int decimals = 0;
    for (double s = step; decimals < 9 && std::fabs(s - std::round(s)) > 1e-9 * s; s *= 10.0)
        ++decimals;
    return decimals;
}

} // namespace

bool convertEvent(const v3_event& event, TimedHostEvent& out) {
    const int32_t frame = event.sample_offset;
    switch (event.type) {
    case V3_EVENT_NOTE_ON: {
        const auto& on = event.note_on;
        // Tested before the cast to uint8_t, which would wrap a pitch of 256 to key 0.
        if (on.pitch < 0 || on.pitch > 127) return false;
        out =
            TimedHostEvent::midiMessage(frame, static_cast<uint8_t>(0x90 | channelOf(on.channel)),
                                        static_cast<uint8_t>(on.pitch), midiVelocity(on.velocity));
        return true;
    }
    case V3_EVENT_NOTE_OFF: {
        const auto& off = event.note_off;
        if (off.pitch < 0 || off.pitch > 127) return false;
        out =
            TimedHostEvent::midiMessage(frame, static_cast<uint8_t>(0x80 | channelOf(off.channel)),
                                        static_cast<uint8_t>(off.pitch), 0);
        return true;
    }
    default:
        return false;
    }
}

bool convertContext(const v3_process_context* context, double sampleRate, HostTimeInfo& out) {
    if (context == nullptr) return false;
    out = HostTimeInfo{};
    const uint32_t state = context->state;
    const bool hasTempo = (state & V3_PROCESS_CTX_TEMPO_VALID) != 0 && context->bpm > 0.0;
    if (hasTempo) out.tempo = context->bpm;
    out.transportRunning = (state & V3_PROCESS_CTX_PLAYING) != 0;
    if ((state & V3_PROCESS_CTX_PROJECT_TIME_VALID) != 0) {
        out.hasBeatPosition = true;
        out.beatPosition = context->project_time_quarters;
    }
    if ((state & V3_PROCESS_CTX_BAR_POSITION_VALID) != 0) {
        out.hasBarStart = true;
        out.barStartBeats = context->bar_position_quarters;
    }
    if ((state & V3_PROCESS_CTX_TIME_SIG_VALID) != 0 && context->time_sig_numerator > 0 &&
        context->time_sig_denom > 0) {
        out.beatsPerBar = context->time_sig_numerator;
        out.beatUnit = context->time_sig_denom;
    }
    // Quarter 4 at 120 bpm and 48000 Hz gives 4 * 60 / 120 * 48000 = 96000 frames. hasTempo also
    // keeps a zero tempo out of the division.
    if (hasTempo && out.hasBeatPosition)
        out.samplePosition = out.beatPosition * 60.0 / out.tempo * sampleRate;
    else
        out.samplePosition = static_cast<double>(context->project_time_in_samples);
    // Written as a negated test so that NaN ends up as -1 too.
    if (!(out.samplePosition >= 0.0)) out.samplePosition = -1.0; // before the song's start
    return true;
}

double plainFromNormalized(const IParam& param, double normalized) {
    if (std::isnan(normalized)) normalized = 0.0;
    double value = param.fromNormalized(normalized);
    if (param.kind() == IParam::Kind::Continuous && param.step() > 0.0) {
        char text[64];
        // With a step of 0.1, 0.30000000000000004 prints as 0.3 and reads back as the double
        // nearest to 0.3.
        std::snprintf(text, sizeof text, "%.*f", decimalsOf(param.step()), value);
        value = param.constrain(std::strtod(text, nullptr));
    }
    return value;
}

double normalizedFromPlain(const IParam& param, double plain) {
    // NaN has no place in the range, so the default stands in for it.
    if (std::isnan(plain)) return param.toNormalized(param.defaultValue());
    return param.toNormalized(param.constrain(plain));
}

int32_t stepCount(const IParam& param) {
    switch (param.kind()) {
    case IParam::Kind::Switch:
        return 1;
    case IParam::Kind::Integer:
        return static_cast<int32_t>(std::lround(param.max() - param.min()));
    default:
        return 0;
    }
}

std::string displayString(const IParam& param, double plain) {
    std::string shown = param.displayText(plain);
    if (!param.label().empty()) shown += " " + param.label();
    return shown;
}

bool parseDisplayString(const IParam& param, const std::string& text, double& plain) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return false;
    const std::string word = text.substr(start);
    // rfind at position 0 is a prefix test, so trailing text is accepted; a switch given a number
    // goes on to strtod.
    if (word.rfind("on", 0) == 0 && param.kind() == IParam::Kind::Switch) return plain = 1.0, true;
    if (word.rfind("off", 0) == 0 && param.kind() == IParam::Kind::Switch) return plain = 0.0, true;
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    // strtod stops at the first character it can't use, so "1400 Hz" yields 1400; an unmoved end
    // means there was no number.
    if (end == word.c_str() || std::isnan(v)) return false;
    plain = param.constrain(v);
    return true;
}

} // namespace vst3
