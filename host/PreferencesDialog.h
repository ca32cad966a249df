#pragma once

#include <map>
#include <wx/dialog.h>

class PreferencesModel;
class wxChoice;
class wxButton;

// The modal "Preferences" dialog: a view of PreferencesModel. Every change is
// passed to the model, then every control is refreshed from it. ShowModal
// returns 1 for OK and 2 for Cancel (also Escape and the close box).
class PreferencesDialog final : public wxDialog {
public:
    PreferencesDialog(wxWindow* parent, PreferencesModel& model);

private:
    wxChoice* addChoice(wxWindow* box, class wxFlexGridSizer* grid, int id, const char* label);
    void refresh();
    void onChoice(class wxCommandEvent& event);

    PreferencesModel& model_;
    std::map<int, wxChoice*> choices_;
    wxButton* config_ = nullptr;
};
