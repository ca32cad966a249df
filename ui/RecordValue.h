#pragma once

#include <cstdint>

#include "SenderRecord.h"

// The int32 value of a 16-byte record from the processor, or 0 when the
// record is too short to hold one.
inline int32_t recordValue(int byteCount, const void* bytes) {
    if (bytes == nullptr || byteCount < static_cast<int>(sender::kValueRecordSize)) return 0;
    return readInt32LE(static_cast<const uint8_t*>(bytes) + sender::kHeaderSize);
}
