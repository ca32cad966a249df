#pragma once

#include <bit>
#include <cstdint>

#include "Corvane.h"
#include "ParameterIds.h"
#include "ParameterTable.h"
#include "PatternSequencer.h"

// A 64-bit fingerprint of everything the instrument's saved state holds (the
// parameters, the sync mode, the selection and the 24 patterns), cheap enough
// to take every 100 ms: the session and the window title serialise the state
// only when it changes, not on every poll. User-interface thread.
inline uint64_t stateFingerprint(const Corvane& plugin) {
    uint64_t h = 1469598103934665603ull; // FNV-1a
    const auto mix = [&h](uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    for (int i = 0; i < plugin.paramCount(); ++i)
        mix(std::bit_cast<uint64_t>(plugin.param(i)->value()));
    const PatternSequencer& seq = plugin.sequencer();
    mix(static_cast<uint64_t>(seq.syncMode.load()));
    mix(static_cast<uint64_t>(seq.octaveBank.load()));
    mix(static_cast<uint64_t>(seq.currentPattern.load()));
    for (int p = 0; p < PatternSequencer::kPatterns; ++p)
        for (const Step& s : seq.pattern(p).steps)
            mix(static_cast<uint64_t>(static_cast<uint32_t>(s.key.load())) << 32 |
                static_cast<uint64_t>(static_cast<uint8_t>(s.octave.load())) << 8 |
                (s.accent ? 4u : 0u) | (s.slide ? 2u : 0u) | (s.gate ? 1u : 0u));
    return h;
}

// The same for what the musician made, leaving out what playing changes
// (the sync mode and the chosen pattern and bank, and the grid and key
// switches that mirror the choice): an unsaved-changes mark and question
// follow edits, as the edit history does, not the playing.
inline uint64_t editFingerprint(const Corvane& plugin) {
    uint64_t h = 1469598103934665603ull; // FNV-1a
    const auto mix = [&h](uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    for (int i = 0; i < param::kCount; ++i)
        if (parameterRole(i).undoable) mix(std::bit_cast<uint64_t>(plugin.param(i)->value()));
    const PatternSequencer& seq = plugin.sequencer();
    for (int p = 0; p < PatternSequencer::kPatterns; ++p)
        for (const Step& s : seq.pattern(p).steps)
            mix(static_cast<uint64_t>(static_cast<uint32_t>(s.key.load())) << 32 |
                static_cast<uint64_t>(static_cast<uint8_t>(s.octave.load())) << 8 |
                (s.accent ? 4u : 0u) | (s.slide ? 2u : 0u) | (s.gate ? 1u : 0u));
    return h;
}
