#pragma once

#include <filesystem>

// The running program's own file, for finding files installed beside it.
// Empty when the system does not say.
std::filesystem::path executablePath();
