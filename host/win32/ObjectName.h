#pragma once

#include <filesystem>
#include <string>

// The name of a kernel object (mutex, event) that stands for a file in the
// settings folder: "Local\Corvane-<kind>-<hash of the path>". Objects live in
// one flat namespace per logon session, so the path (compared without regard
// to case, as Windows compares paths) keeps two settings folders apart.
std::wstring kernelObjectName(const wchar_t* kind, const std::filesystem::path& file);
