#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PatternSequencer.h"
#include "SyncMode.h"

class IPlugAPP;

// The instrument's whole state as the state file holds it. Reading builds one
// of these and checks every field before anything of the instrument changes.
struct CorvaneState {
    struct StepValues {
        int key = 0;
        int octave = 0;
        bool accent = false;
        bool slide = false;
        bool gate = true;
        bool operator==(const StepValues&) const = default;
    };
    using PatternValues = std::array<StepValues, Pattern::kSteps>;

    static constexpr const char* kFormat = "Corvane state";
    // 2: adds "midi learn". Version 1 files read as they always did.
    static constexpr int kVersion = 2;

    // Every index; those the file does not hold (parameterRole(i).stored is
    // false, ParameterTable.h) at their defaults.
    std::vector<double> parameters;
    SyncMode syncMode = SyncMode::InternalSync;
    int octaveBank = 0;
    int currentPattern = 0;
    std::array<PatternValues, PatternSequencer::kPatterns> patterns{};
    // MIDI learn: (controller, parameter index) pairs. Written only when set
    // (a plug-in's song); a file without them reads as none.
    struct Controller {
        int cc = 0;
        int parameter = 0;
        bool operator==(const Controller&) const = default;
    };
    std::optional<std::vector<Controller>> controllers;

    static CorvaneState capture(const IPlugAPP& plugin, const PatternSequencer& sequencer,
                                SyncMode mode);
    std::string text(const IPlugAPP& plugin) const;
    static std::optional<CorvaneState> parse(const IPlugAPP& plugin, std::string_view text,
                                             std::string& reason);
};
