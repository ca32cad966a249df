// dialog-controls.exe CAPTION: lists the controls of the top-level window
// with that caption, one line each: "ID CLASS [TEXT]", and for a combo box its
// entries and the selected one: "ID ComboBox [sel] item|item|...". Run under
// Wine next to corvane.exe by scripts/test-windows-app to see the Preferences
// dialog's controls and their ids. Exit 1 when no such window exists.
#include <windows.h>

#include <iostream>
#include <string>
#include <vector>

#include "win32/WindowsText.h"

namespace {

std::wstring text(HWND control) {
    wchar_t buffer[512] = {};
    GetWindowTextW(control, buffer, static_cast<int>(std::size(buffer)));
    return buffer;
}

BOOL CALLBACK list(HWND control, LPARAM) {
    wchar_t className[64] = {};
    GetClassNameW(control, className, static_cast<int>(std::size(className)));
    const int id = GetDlgCtrlID(control);
    std::string line = std::to_string(id) + ' ' + windows_text::utf8(className);
    if (std::wstring(className) == L"ComboBox") {
        const auto count = SendMessageW(control, CB_GETCOUNT, 0, 0);
        const auto selected = SendMessageW(control, CB_GETCURSEL, 0, 0);
        line += " [" + std::to_string(selected) + "] ";
        for (LRESULT i = 0; i < count; ++i) {
            std::vector<wchar_t> item(
                static_cast<size_t>(SendMessageW(control, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
            SendMessageW(control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
            line += (i > 0 ? "|" : "") + windows_text::utf8(item.data());
        }
    } else {
        line += " [" + windows_text::utf8(text(control)) + "]";
    }
    std::cout << line << (IsWindowEnabled(control) ? "" : " disabled") << '\n';
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: dialog-controls CAPTION\n";
        return 2;
    }
    HWND window = FindWindowW(nullptr, windows_text::wide(argv[1]).c_str());
    if (window == nullptr) {
        std::cerr << "dialog-controls: no window \"" << argv[1] << "\"\n";
        return 1;
    }
    EnumChildWindows(window, &list, 0);
    return 0;
}
