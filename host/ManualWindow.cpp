#include "ManualWindow.h"

#include <wx/font.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

ManualWindow::ManualWindow(wxWindow* parent, const std::filesystem::path& file,
                           const std::string& text)
    : wxFrame(parent, wxID_ANY, kTitle, wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT) {
    auto* body = new wxTextCtrl(this, wxID_ANY, wxString::FromUTF8(text), wxDefaultPosition,
                                wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    // The manual is Markdown: its tables line up only in a fixed-width face.
    body->SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_TELETYPE)));
    body->SetInsertionPoint(0);
    auto* where = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(file.string()));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(body, 1, wxEXPAND);
    sizer->Add(where, 0, wxALL, FromDIP(6));
    SetSizer(sizer);
    SetClientSize(FromDIP(wxSize(820, 700)));
    CentreOnParent();
}
