/*
 * Keeps the table of which parameter each controller moves and converts it to and from
 * space-separated text and a fixed-size byte record. Pairings change through assign and forget,
 * which keep them one to one and raise changes_; readText clears the table and rebuilds it pair by
 * pair through assign, so loaded text obeys the same rules.
 */
#include "MidiLearn.h"

#include <charconv>
#include <sstream>

#include "ParameterIds.h"

MidiLearn::MidiLearn() {
    for (int cc = 0; cc < kControllers; ++cc) {
        parameter_[static_cast<std::size_t>(cc)].store(kNone, std::memory_order_relaxed);
        pending_[static_cast<std::size_t>(cc)].store(kNone, std::memory_order_relaxed);
    }
}

// Relies on the order of the parameter ids: an id placed between kCutOff and kTempo becomes
// learnable without a change here.
bool MidiLearn::learnableParameter(int index) {
    return (index >= param::kCutOff && index <= param::kTempo && index != param::kWaveform) ||
           index == param::kLoopSize;
}

bool MidiLearn::learn(int index) {
    if (!learnableParameter(index)) return false;
    learning_.store(index, std::memory_order_relaxed);
    ++changes_;
    return true;
}

void MidiLearn::cancelLearning() {
    if (learning_.exchange(kNone, std::memory_order_relaxed) != kNone) ++changes_;
}

void MidiLearn::forget(int cc) {
    if (!learnableController(cc)) return;
    if (parameter_[static_cast<std::size_t>(cc)].exchange(kNone, std::memory_order_relaxed) !=
        kNone)
        ++changes_;
}

bool MidiLearn::assign(int cc, int index) {
    if (!learnableController(cc) || !learnableParameter(index)) return false;
    // Releases the parameter's older controller; the store below then overwrites whatever cc moved
    // before. With 74 on parameter 318, assign(71, 318) leaves 74 at kNone.
    for (auto& p : parameter_)
        if (p.load(std::memory_order_relaxed) == index) p.store(kNone, std::memory_order_relaxed);
    parameter_[static_cast<std::size_t>(cc)].store(static_cast<int16_t>(index),
                                                   std::memory_order_relaxed);
    ++changes_;
    return true;
}

void MidiLearn::clear() {
    for (int cc = 0; cc < kControllers; ++cc)
        forget(cc);
    cancelLearning();
}

int MidiLearn::controllerFor(int index) const {
    for (int cc = 0; cc < kControllers; ++cc)
        if (parameterFor(cc) == index) return cc;
    return kNone;
}

std::string MidiLearn::text() const {
    std::string out;
    for (int cc = 0; cc < kControllers; ++cc) {
        const int index = parameterFor(cc);
        if (index == kNone) continue;
        if (!out.empty()) out += ' ';
        out += std::to_string(cc) + ':' + std::to_string(index);
    }
    return out;
}

bool MidiLearn::readText(const std::string& text) {
    clear();
    bool whole = true;
    std::istringstream in(text);
    std::string pair;
    while (in >> pair) {
        const auto colon = pair.find(':');
        // Both numbers start at kNone because from_chars leaves its target untouched on missing
        // digits or overflow, though its pointer may still reach the expected end. For "74:" index
        // stays -1 and assign refuses it; "74:31x" fails earlier, as parsing stops at the x.
        int cc = kNone;
        int index = kNone;
        const char* end = pair.data() + pair.size();
        if (colon == std::string::npos ||
            std::from_chars(pair.data(), pair.data() + colon, cc).ptr != pair.data() + colon ||
            std::from_chars(pair.data() + colon + 1, end, index).ptr != end || !assign(cc, index))
            whole = false;
    }
    return whole;
}

namespace midi_learn_record {

MapRecord makeMap(int32_t tag, const MidiLearn& learn) {
    MapRecord r{};
    writeHeader(r.data(), tag);
    uint8_t* at = r.data() + sender::kHeaderSize;
    // Low byte first: 318 is 0x013E and goes out as 3E 01, kNone as FF FF.
    auto put16 = [&at](int v) {
        const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
        at[0] = static_cast<uint8_t>(u);
        at[1] = static_cast<uint8_t>(u >> 8);
        at += 2;
    };
    for (int cc = 0; cc < MidiLearn::kControllers; ++cc)
        put16(learn.parameterFor(cc));
    put16(learn.learning());
    return r;
}

bool readMap(int byteCount, const void* bytes,
             std::array<int, MidiLearn::kControllers>& parameterOf, int& learning) {
    if (bytes == nullptr || byteCount < static_cast<int>(kMapSize)) return false;
    const auto* at = static_cast<const uint8_t*>(bytes) + sender::kHeaderSize;
    auto get16 = [&at] {
        // The cast to int16_t restores the sign, so FF FF reads as -1 and not 65535.
        const auto v = static_cast<int16_t>(uint16_t(at[0]) | (uint16_t(at[1]) << 8));
        at += 2;
        return static_cast<int>(v);
    };
    for (int& p : parameterOf)
        p = get16();
    learning = get16();
    return true;
}

} // namespace midi_learn_record
