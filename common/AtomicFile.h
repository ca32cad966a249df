#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Replaces a file's contents all at once: the text goes to a temporary file in
// the same folder, is flushed to the disk, and is then renamed over the target.
// A crash, a full disk or any other failure leaves the old file untouched and
// removes the temporary file. Returns an empty string on success, otherwise a
// one-line reason.
std::string writeFileAtomically(const std::filesystem::path& target, std::string_view contents);
