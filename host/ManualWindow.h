#pragma once

#include <filesystem>
#include <string>
#include <wx/frame.h>

// A window showing the manual, its Markdown laid out as headings, lists and
// tables (links within it move to their heading), with the file's path below it.
class ManualWindow final : public wxFrame {
public:
    static constexpr const char* kTitle = "Corvane manual";

    ManualWindow(wxWindow* parent, const std::filesystem::path& file, const std::string& text);
};
