#pragma once

#include <string>
#include <string_view>

// Text at the edge of the Win32 API: UTF-8 inside the program, UTF-16 for the
// wide-character calls, and GetLastError's message as one line.
namespace windows_text {

std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view wide);
// The system's message for GetLastError(), without the trailing line break.
std::string lastErrorMessage();

} // namespace windows_text
