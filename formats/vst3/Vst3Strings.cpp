/*
 * Converts text between UTF-8 and the fixed 16-bit character arrays of the VST3 API, and copies
 * plain text into fixed char arrays. Both copies into arrays cut what does not fit and end with a
 * zero.
 */
#include <algorithm>
#include <cstring>

#include "Vst3Api.h"

namespace vst3 {

// Capacity counts 16-bit units including the final zero, so 128 leaves room for 127. The bytes C3
// A9 give (3 << 6) | 0x29 = 0xE9, one unit.
void copyUtf16(int16_t* target, std::size_t capacity, std::string_view utf8) {
    if (capacity == 0) return;
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size() && n + 1 < capacity;) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        uint32_t code = c;
        std::size_t length = 1;
        if (c >= 0xE0 && i + 2 < utf8.size()) {
            code = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
                   (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
            length = 3;
        } else if (c >= 0xC0 && i + 1 < utf8.size()) {
            code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            length = 2;
        }
        target[n++] = static_cast<int16_t>(code);
        i += length;
    }
    target[n] = 0;
}

// Stops at a zero or at capacity, so a full array needs no terminator. The unit 0x20AC becomes the
// bytes E2 82 AC.
std::string fromUtf16(const int16_t* text, std::size_t capacity) {
    std::string out;
    for (std::size_t i = 0; i < capacity && text[i] != 0; ++i) {
        const auto code = static_cast<uint16_t>(text[i]);
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// A capacity of zero writes nothing, not even the terminator.
void copyAscii(char* target, std::size_t capacity, std::string_view text) {
    if (capacity == 0) return;
    const std::size_t n = std::min(capacity - 1, text.size());
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

} // namespace vst3
