/*
 * Turns a kind and a file path into a kernel object name, so that processes given the same path
 * arrive at the same name.
 */
#include "ObjectName.h"

#include <cstdint>
#include <cwctype>

std::wstring kernelObjectName(const wchar_t* kind, const std::filesystem::path& file) {
    // FNV-1a over the UTF-16 code units of the absolute, lower-cased path.
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(file, ec);
    if (ec) full = file;
    std::uint64_t hash = 14695981039346656037ull;
    for (wchar_t c : full.lexically_normal().wstring()) {
        hash ^= static_cast<std::uint64_t>(std::towlower(c));
        hash *= 1099511628211ull;
    }
    static constexpr wchar_t kHex[] = L"0123456789abcdef";
    std::wstring name = L"Local\\Corvane-";
    name += kind;
    name += L'-';
    // Sixteen digits, highest first: shift runs 60, 56 down to 0, and leading zeros stay.
    for (int shift = 60; shift >= 0; shift -= 4)
        name += kHex[(hash >> shift) & 0xF];
    return name;
}
