/*
 * Puts up the system's file dialogs and message boxes for the open, save, save-changes and message
 * questions, and turns their results into paths and answers. Text arrives as narrow strings and is
 * widened before each system call. Each call asks owner_ for the window afresh and returns once
 * the user has answered. Both file questions build their type list with filter and get the chosen
 * path back through a buffer of their own.
 */
#include "Win32DocumentDialogs.h"

#include <commdlg.h>

#include <vector>

#include "win32/WindowsText.h"

namespace {

// "Corvane files (*.corvane)\0*.corvane\0All files\0*.*\0\0"
std::wstring filter(const DocumentDialogs::FileKind& kind) {
    const std::wstring pattern = L"*." + windows_text::wide(kind.extension);
    std::wstring out = windows_text::wide(kind.description) + L" (" + pattern + L")";
    out += L'\0';
    out += pattern;
    out += L'\0';
    out += L"All files";
    out += L'\0';
    out += L"*.*";
    // This null ends the last pattern; the terminator that c_str() supplies is the second null,
    // which ends the whole list.
    out += L'\0';
    return out;
}

} // namespace

std::optional<std::filesystem::path> Win32DocumentDialogs::askOpenPath(const FileKind& kind) {
    // Zeroed, so the dialog starts with no file name; it writes the chosen path here.
    std::vector<wchar_t> name(32768, L'\0');
    // Kept in a local because ofn holds only pointers, which must stay valid until the dialog
    // returns.
    const std::wstring types = filter(kind);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner_();
    ofn.lpstrFilter = types.c_str();
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = static_cast<DWORD>(name.size());
    ofn.lpstrTitle = L"Open";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
    // False for a cancel and for a dialog error alike, so the caller gets nullopt for both.
    if (!GetOpenFileNameW(&ofn)) return std::nullopt;
    return std::filesystem::path(name.data());
}

std::optional<std::filesystem::path>
Win32DocumentDialogs::askSavePath(const std::string& title, const std::string& suggestedName,
                                  const FileKind& kind) {
    std::vector<wchar_t> name(32768, L'\0');
    const std::wstring suggested = windows_text::wide(suggestedName);
    // copy() writes no terminator. Leaving out the last element keeps a null there: a name of
    // 40000 characters is cut to 32767.
    suggested.copy(name.data(), std::min(suggested.size(), name.size() - 1));
    const std::wstring types = filter(kind);
    const std::wstring caption = windows_text::wide(title);
    const std::wstring extension = windows_text::wide(kind.extension);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner_();
    ofn.lpstrFilter = types.c_str();
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = static_cast<DWORD>(name.size());
    ofn.lpstrTitle = caption.c_str();
    // Given without a dot; the dialog appends it when the user types a name without an extension.
    ofn.lpstrDefExt = extension.c_str();
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (!GetSaveFileNameW(&ofn)) return std::nullopt;
    return std::filesystem::path(name.data());
}

DocumentDialogs::Answer Win32DocumentDialogs::askSaveChanges(const std::string& documentName) {
    const std::wstring text = windows_text::wide("Save the changes to " + documentName + " first?");
    switch (MessageBoxW(owner_(), text.c_str(), L"Corvane", MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return Answer::Save;
    case IDNO:
        return Answer::Discard;
    // Cancel, Escape and a box that could not be shown all land here, so nothing is discarded
    // without a clear No.
    default:
        return Answer::Cancel;
    }
}

void Win32DocumentDialogs::showMessage(const std::string& message, const std::string& caption) {
    MessageBoxW(owner_(), windows_text::wide(message).c_str(), windows_text::wide(caption).c_str(),
                MB_OK | MB_ICONERROR);
}
