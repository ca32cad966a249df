/*
 * Builds the dialog's controls and keeps them in step with the model, holding no settings itself.
 * A choice event goes to onChoice(), which hands the new index to the model and then calls
 * refresh() to read every list, selection and enabled state back, since one choice can alter
 * several others. Apply acts on the model at once, while OK and Cancel only end the modal loop.
 * Widgets carry toolkitId() numbers, but choices_ is keyed by the plain prefs id that the model
 * understands.
 */
#include "PreferencesDialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "PreferencesIds.h"
#include "PreferencesModel.h"
#include "ToolkitIds.h"

PreferencesDialog::PreferencesDialog(wxWindow* parent, PreferencesModel& model)
    : wxDialog(parent, wxID_ANY, "Preferences"), model_(model) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);

    auto* audio = new wxStaticBoxSizer(wxVERTICAL, this, "Audio Device Settings");
    auto* audioGrid = new wxFlexGridSizer(2, wxSize(8, 6));
    wxWindow* audioBox = audio->GetStaticBox();
    addChoice(audioBox, audioGrid, prefs::kDriver, "Driver Type");
    addChoice(audioBox, audioGrid, prefs::kInputDevice, "Input Device");
    addChoice(audioBox, audioGrid, prefs::kOutputDevice, "Output Device");
    addChoice(audioBox, audioGrid, prefs::kBuffer, "Buffer Size");
    addChoice(audioBox, audioGrid, prefs::kSampleRate, "Sampling Rate");
    addChoice(audioBox, audioGrid, prefs::kInput1, "Input 1 (L)");
    addChoice(audioBox, audioGrid, prefs::kInput2, "Input 2 (R)");
    addChoice(audioBox, audioGrid, prefs::kOutput1, "Output 1 (L)");
    addChoice(audioBox, audioGrid, prefs::kOutput2, "Output 2 (R)");
    audio->Add(audioGrid, 1, wxALL | wxEXPAND, 6);
    config_ = new wxButton(audioBox, toolkitId(prefs::kConfig), "Config...");
    audio->Add(config_, 0, wxALL | wxALIGN_RIGHT, 6);
    columns->Add(audio, 1, wxALL | wxEXPAND, 6);

    auto* midi = new wxStaticBoxSizer(wxVERTICAL, this, "MIDI Device Settings");
    auto* midiGrid = new wxFlexGridSizer(2, wxSize(8, 6));
    wxWindow* midiBox = midi->GetStaticBox();
    // Corvane sends no MIDI, so no output is offered.
    addChoice(midiBox, midiGrid, prefs::kMidiInput, "Input Device");
    addChoice(midiBox, midiGrid, prefs::kMidiInputChannel, "Input Channel");
    midi->Add(midiGrid, 1, wxALL | wxEXPAND, 6);
    columns->Add(midi, 1, wxALL | wxEXPAND, 6);
    top->Add(columns, 1, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, prefs::kOk, "OK");
    buttons->Add(ok, 0, wxALL, 6);
    buttons->Add(new wxButton(this, toolkitId(prefs::kApply), "Apply"), 0, wxALL, 6);
    buttons->Add(new wxButton(this, prefs::kCancel, "Cancel"), 0, wxALL, 6);
    top->Add(buttons, 0, wxEXPAND | wxALL, 6);
    ok->SetDefault();
    SetAffirmativeId(prefs::kOk);
    // Escape and the close box act as a press of Cancel, so they end in the same handler.
    SetEscapeId(prefs::kCancel);

    // Bound without an id: command events travel up from the child controls, so this one handler
    // serves every choice in both boxes.
    Bind(wxEVT_CHOICE, &PreferencesDialog::onChoice, this);
    // Neither ok() nor cancel() of the model is called here; acting on the returned id is left to
    // the code that showed the dialog.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(prefs::kOk); }, prefs::kOk);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(prefs::kCancel); }, prefs::kCancel);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            model_.apply();
            refresh();
        },
        toolkitId(prefs::kApply));
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { model_.pressConfig(); }, toolkitId(prefs::kConfig));

    // Has to follow the creation of all controls, because refresh() walks choices_ and
    // dereferences config_.
    refresh();
    SetSizerAndFit(top);
    CentreOnParent();
}

wxChoice* PreferencesDialog::addChoice(wxWindow* box, wxFlexGridSizer* grid, int id,
                                       const char* label) {
    grid->Add(new wxStaticText(box, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* choice = new wxChoice(box, toolkitId(id), wxDefaultPosition, wxSize(220, -1));
    grid->Add(choice, 1, wxEXPAND);
    choices_[id] = choice;
    return choice;
}

void PreferencesDialog::refresh() {
    for (auto& [id, choice] : choices_) {
        wxArrayString items;
        for (const auto& text : model_.items(id))
            items.Add(wxString::FromUTF8(text));
        // Set() replaces the entries and drops the selection, so it runs only when the texts
        // differ, and the selection is always set after it. SetSelection() sends no wxEVT_CHOICE,
        // so refreshing cannot call onChoice() again.
        if (items != choice->GetStrings()) choice->Set(items);
        choice->SetSelection(model_.selection(id));
        choice->Enable(model_.enabled(id));
    }
    config_->Enable(model_.enabled(prefs::kConfig));
}

void PreferencesDialog::onChoice(wxCommandEvent& event) {
    // The event is matched by widget pointer, which leads back to the prefs id without undoing
    // toolkitId().
    for (const auto& [id, choice] : choices_)
        if (choice == event.GetEventObject()) model_.choose(id, event.GetSelection());
    refresh();
}
