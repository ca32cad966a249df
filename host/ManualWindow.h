#pragma once

#include <filesystem>
#include <string>
#include <wx/frame.h>

// A window showing the manual's text, read-only, with the file's path below it.
class ManualWindow final : public wxFrame {
public:
    static constexpr const char* kTitle = "Corvane manual";

    ManualWindow(wxWindow* parent, const std::filesystem::path& file, const std::string& text);
};
