#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "SenderRecord.h"

// MIDI learn: which knob each of the 128 controller numbers moves, and the
// knob waiting for its controller ("Learn MIDI CC"). A controller moves one
// knob and a knob follows one controller: learning a knob anew, or a
// controller for another knob, drops the older pairing.
//
// Controllers 120..127 are MIDI's channel mode messages (120 All Sound Off,
// 123 All Notes Off among them) and keep that meaning: they are never learnt.
//
// Threads: the audio thread offers every controller change (offer). The
// newest value of a controller that is learnt, or that a knob waits for,
// waits in a word of its own, so a controller turned fast overwrites its
// value instead of filling a queue; the editing thread takes the values on
// its idle call (takeMoves) and applies them. The pairings are
// changed on the editing thread only; the audio thread reads each as one
// relaxed word.
class MidiLearn {
public:
    static constexpr int kControllers = 128;
    static constexpr int kNone = -1;

    MidiLearn();

    static bool learnableController(int cc) { return cc >= 0 && cc < 120; }
    // The knobs: the sound settings, "Tempo" and "Loop size".
    static bool learnableParameter(int index);

    // --- audio thread ---
    void offer(int cc, int value) {
        if (!learnableController(cc)) return;
        const auto slot = static_cast<std::size_t>(cc);
        if (parameter_[slot].load(std::memory_order_relaxed) == kNone &&
            learning_.load(std::memory_order_relaxed) == kNone)
            return;
        pending_[slot].store(static_cast<int16_t>(value & 0x7F), std::memory_order_relaxed);
    }

    // --- editing thread ---
    // The knob of parameter `index` waits for the next controller that moves.
    // Returns false for a parameter that cannot be learnt.
    bool learn(int index);
    void cancelLearning();
    int learning() const { return learning_.load(std::memory_order_relaxed); }
    void forget(int cc);
    // Pairs controller cc with parameter index (dropping older pairings of either).
    bool assign(int cc, int index);
    void clear();
    // The parameter controller cc moves, or kNone.
    int parameterFor(int cc) const {
        return learnableController(cc)
                   ? parameter_[static_cast<std::size_t>(cc)].load(std::memory_order_relaxed)
                   : kNone;
    }
    // The controller that moves parameter index, or kNone.
    int controllerFor(int index) const;
    // Counts every change of the pairings or of the waiting knob, so a
    // listener sees when to show or store them anew.
    uint32_t changes() const { return changes_; }

    // Controller values waiting since the last call, in controller order:
    // a knob waiting to learn takes the first controller; then
    // apply(parameter, value 0..127) for every paired controller.
    template <class Apply> void takeMoves(Apply&& apply) {
        for (int cc = 0; cc < kControllers; ++cc) {
            const int value =
                pending_[static_cast<std::size_t>(cc)].exchange(kNone, std::memory_order_relaxed);
            if (value == kNone) continue;
            if (const int waiting = learning(); waiting != kNone) {
                assign(cc, waiting);
                learning_.store(kNone, std::memory_order_relaxed);
            }
            const int index = parameterFor(cc);
            if (index != kNone) apply(index, value);
        }
    }

    // The pairings as text, "74:318 71:319" (controller:parameter index), and
    // back; reading skips what it cannot use and returns false if it skipped
    // anything.
    std::string text() const;
    bool readText(const std::string& text);

private:
    std::array<std::atomic<int16_t>, kControllers> parameter_;
    std::array<std::atomic<int16_t>, kControllers> pending_;
    std::atomic<int32_t> learning_{kNone};
    uint32_t changes_ = 0;
};

// The editor's view of the pairings: a record of 12 + 2 x 129 bytes, the
// parameter each controller moves (int16, -1: none), then the parameter
// waiting to learn. Sent with kind kMapRecord; a controller's move, which
// the instrument applied already and the editor only shows, is a value
// record (parameter x 256 + value) of kind kShowRecord.
namespace midi_learn_record {
constexpr int kMapRecord = 0;
constexpr int kShowRecord = 2;
constexpr std::size_t kMapSize = sender::kHeaderSize + 2 * (MidiLearn::kControllers + 1);
using MapRecord = std::array<uint8_t, kMapSize>;

MapRecord makeMap(int32_t tag, const MidiLearn& learn);
// Fills `parameterOf` (128 entries) and `learning` from a map record; false
// when the record is too short.
bool readMap(int byteCount, const void* bytes,
             std::array<int, MidiLearn::kControllers>& parameterOf, int& learning);

inline ValueRecord makeMove(int32_t tag, int index, int value) {
    return makeValueRecord(tag, index * 256 + (value & 0x7F));
}
} // namespace midi_learn_record

// Commands the editor sends for MIDI learn (IPlugAPP::editorMessageCallback), after the
// pattern commands: four bytes, the parameter (learn) or the controller (forget).
namespace midi_learn_command {
constexpr int kLearn = 16;
constexpr int kCancel = 17;
constexpr int kForget = 18;
constexpr int kSize = 4;
} // namespace midi_learn_command
