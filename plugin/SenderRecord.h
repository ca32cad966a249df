/*
 * Packs records byte by byte, so their layout does not depend on the machine's byte order: both
 * make functions fill the 12-byte header first, then append one integer or one byte per grid cell.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "GridCells.h"

// A record for one editor control, little-endian: tag, channel count (1),
// channel offset (0), then the values.
namespace sender {
constexpr size_t kHeaderSize = 12;
constexpr size_t kValueRecordSize = 16;
constexpr size_t kGridRecordSize = kHeaderSize + grid::kCells; // 300
} // namespace sender

using ValueRecord = std::array<uint8_t, sender::kValueRecordSize>;
using GridRecord = std::array<uint8_t, sender::kGridRecordSize>;

inline void writeInt32LE(uint8_t* at, int32_t v) {
    // Shifting the unsigned copy keeps negative values well defined: -2 is stored as FE FF FF FF.
    const auto u = static_cast<uint32_t>(v);
    at[0] = static_cast<uint8_t>(u);
    at[1] = static_cast<uint8_t>(u >> 8);
    at[2] = static_cast<uint8_t>(u >> 16);
    at[3] = static_cast<uint8_t>(u >> 24);
}

inline int32_t readInt32LE(const uint8_t* at) {
    // Each byte is widened before its shift; as a plain int, a top byte of 80 hex or more would
    // overflow at 24 bits.
    const uint32_t u = uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) |
                       (uint32_t(at[3]) << 24);
    return static_cast<int32_t>(u);
}

inline void writeHeader(uint8_t* at, int32_t tag) {
    writeInt32LE(at, tag);
    writeInt32LE(at + 4, 1);
    writeInt32LE(at + 8, 0);
}

inline ValueRecord makeValueRecord(int32_t tag, int32_t value) {
    ValueRecord r{};
    writeHeader(r.data(), tag);
    writeInt32LE(r.data() + sender::kHeaderSize, value);
    return r;
}

inline GridRecord makeGridRecord(int32_t tag, const GridCells& cells) {
    GridRecord r{};
    writeHeader(r.data(), tag);
    // Cell c lands at byte 12 + c, so cell 287 fills the last byte, 299.
    for (size_t c = 0; c < cells.size(); ++c)
        r[sender::kHeaderSize + c] = cells[c] ? 1 : 0;
    return r;
}
