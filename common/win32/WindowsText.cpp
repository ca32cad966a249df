/*
 * Converts text with two calls each way, the first to measure and the second to fill a string of
 * that size. The error message is fetched as UTF-16 and passes through the same conversion.
 */
#include "WindowsText.h"

#include <windows.h>

namespace windows_text {

std::wstring wide(std::string_view utf8) {
    // The API treats a length of zero as an error, so empty text returns early.
    if (utf8.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

std::string lastErrorMessage() {
    // Read before anything else, as later calls can replace the thread's error code.
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    // The system allocates the buffer and puts its address in text, hence the cast and the
    // LocalFree. Inserts stay unexpanded because no arguments are passed.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = n > 0 ? utf8(std::wstring_view(text, n)) : std::string();
    if (text != nullptr) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    // A code without a system message still gives some text, such as "error 12345".
    if (message.empty()) message = "error " + std::to_string(code);
    return message;
}

} // namespace windows_text
