/*
 * Shows the manual in a frame that floats above its parent, with the HTML view on top and the
 * source path beneath. The Markdown is converted once, in the constructor, so the page does not
 * follow later changes to the text.
 */
#include "ManualWindow.h"

#include <wx/html/htmlwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "ManualHtml.h"

ManualWindow::ManualWindow(wxWindow* parent, const std::filesystem::path& file,
                           const std::string& text)
    : wxFrame(parent, wxID_ANY, kTitle, wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT) {
    auto* body = new wxHtmlWindow(this, wxID_ANY);
    body->SetPage(wxString::FromUTF8(manual::toHtml(text)));
    // Links within the manual move to their heading; others go to the browser.
    body->Bind(wxEVT_HTML_LINK_CLICKED, [](wxHtmlLinkEvent& e) {
        const wxString href = e.GetLinkInfo().GetHref();
        if (href.StartsWith("#"))
            e.Skip(); // the window's own handling scrolls to the anchor
        else
            wxLaunchDefaultBrowser(href);
    });
    auto* where = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(file.string()));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Proportion 1 gives the page all the spare height; the path line, at 0, keeps its own.
    sizer->Add(body, 1, wxEXPAND);
    sizer->Add(where, 0, wxALL, FromDIP(6));
    SetSizer(sizer);
    SetClientSize(FromDIP(wxSize(820, 700)));
    CentreOnParent();
}
