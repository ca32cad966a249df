#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "SenderRecord.h"

// Commands the editor sends the instrument (IPlugAPP::editorMessageCallback), for what no
// parameter carries: the pattern keys' menu. A command is its tag and eight
// bytes, little-endian: the pattern it acts on (0..23) and, for a copy, the
// pattern it copies to. Like the records the instrument sends back, they can
// cross a process boundary as they are.
namespace editor_command {

constexpr int kClearPattern = 1;
constexpr int kRandomizePattern = 2;
constexpr int kCopyPattern = 3;

constexpr int kSize = 8;
using Bytes = std::array<uint8_t, kSize>;

struct PatternCommand {
    int32_t pattern = 0;
    int32_t target = 0;
};

inline Bytes encode(PatternCommand c) {
    Bytes b{};
    writeInt32LE(b.data(), c.pattern);
    writeInt32LE(b.data() + 4, c.target);
    return b;
}

inline std::optional<PatternCommand> decode(int dataSize, const void* data) {
    if (data == nullptr || dataSize != kSize) return std::nullopt;
    const auto* b = static_cast<const uint8_t*>(data);
    return PatternCommand{readInt32LE(b), readInt32LE(b + 4)};
}

} // namespace editor_command
