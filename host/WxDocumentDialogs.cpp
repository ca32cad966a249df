/*
 * Puts the document questions to the user as modal dialogs, turning UTF-8 strings into wxString on
 * the way in and chosen paths back on the way out. Each dialog calls parent_() afresh, so it gets
 * the window that exists at that moment.
 */
#include "WxDocumentDialogs.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

namespace {

wxString wildcard(const DocumentDialogs::FileKind& kind) {
    // Labels and patterns alternate between bars: description "Song" with extension "abc" gives
    // "Song (*.abc)|*.abc|All files|*". The extension therefore comes without its dot.
    return wxString::FromUTF8(kind.description + " (*." + kind.extension + ")|*." + kind.extension +
                              "|All files|*");
}

} // namespace

std::optional<std::filesystem::path> WxDocumentDialogs::askOpenPath(const FileKind& kind) {
    wxFileDialog dialog(parent_(), "Open", wxEmptyString, wxEmptyString, wildcard(kind),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return std::filesystem::path(dialog.GetPath().utf8_string());
}

std::optional<std::filesystem::path>
WxDocumentDialogs::askSavePath(const std::string& title, const std::string& suggestedName,
                               const FileKind& kind) {
    // The overwrite question is asked inside the dialog, so a returned path may name an existing
    // file the user agreed to replace.
    wxFileDialog dialog(parent_(), wxString::FromUTF8(title), wxEmptyString,
                        wxString::FromUTF8(suggestedName), wildcard(kind),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return std::filesystem::path(dialog.GetPath().utf8_string());
}

DocumentDialogs::Answer WxDocumentDialogs::askSaveChanges(const std::string& documentName) {
    wxMessageDialog dialog(parent_(),
                           wxString::FromUTF8("Save the changes to " + documentName + " first?"),
                           "Corvane", wxYES_NO | wxCANCEL | wxICON_QUESTION);
    dialog.SetYesNoCancelLabels("&Save", "&Don't Save", "&Cancel");
    switch (dialog.ShowModal()) {
    case wxID_YES:
        return Answer::Save;
    case wxID_NO:
        return Answer::Discard;
    // Closing the box counts as Cancel, so changes are discarded only on an explicit "Don't Save".
    default:
        return Answer::Cancel;
    }
}

void WxDocumentDialogs::showMessage(const std::string& message, const std::string& caption) {
    wxMessageBox(wxString::FromUTF8(message), wxString::FromUTF8(caption), wxOK | wxICON_ERROR,
                 parent_());
}
