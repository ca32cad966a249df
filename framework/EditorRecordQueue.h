#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "EditorDelegate.h"
#include "SpscRing.h"

// Stands in for an editor that lives elsewhere (another process, another
// plug-in instance): the records the instrument sends to its editor are
// copied into a lock-free ring, and a format adapter takes them out and
// passes them on in its own way (an LV2 plug-in writes them to its notify port).
//
// Threads: deliverControlMessage on the instrument's editing thread (the one
// that runs its idle call), take on one other thread (the audio thread); the
// ring neither locks nor allocates. A record larger than kLargestRecord, or
// one that finds the ring full, is dropped: the next record of that control
// (the instrument sends them again as things change) puts it right.
class EditorRecordQueue : public EditorDelegate {
public:
    static constexpr int kLargestRecord = 512;
    struct Record {
        int32_t tag = 0;
        int32_t kind = 0;
        int32_t size = 0;
        std::array<uint8_t, kLargestRecord> bytes{};
    };

    void deliverControlMessage(int tag, int kind, int byteCount, const void* bytes) override {
        if (byteCount < 0 || byteCount > kLargestRecord) return;
        Record r;
        r.tag = tag;
        r.kind = kind;
        r.size = byteCount;
        if (byteCount > 0) std::memcpy(r.bytes.data(), bytes, static_cast<std::size_t>(byteCount));
        ring_.push(r);
    }
    bool take(Record& out) { return ring_.pop(out); }

private:
    SpscRing<Record, 64> ring_;
};
