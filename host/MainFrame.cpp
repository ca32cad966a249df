#include "MainFrame.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <wx/accel.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "CorvaneLayout.h"
#include "EditorPanel.h"
#include "ExampleSongs.h"
#include "IGraphics.h"
#include "IPlugAPP.h"
#include "ManualFile.h"
#include "ManualWindow.h"
#include "MenuIds.h"

namespace {
// Menu ids of the example songs: above the toolkit's own and the menus' ids.
constexpr int kFirstExampleId = wxID_HIGHEST + 500;
} // namespace

MainFrame::MainFrame(IPlugAPP& plugin, Actions actions)
    : wxFrame(nullptr, wxID_ANY, "Corvane", wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX),
      plugin_(plugin), actions_(std::move(actions)), raiseTimer_(this) {
    buildMenu();
    createEditor();
    Bind(wxEVT_TIMER, &MainFrame::onTimer, this);
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::onClose, this);
    raiseTimer_.Start(100);
}

void MainFrame::buildMenu() {
    auto* file = new wxMenu;
    file->Append(toolkitId(menu_ids::kNew), "&New\tCtrl+N");
    file->Append(toolkitId(menu_ids::kOpen), "&Open...\tCtrl+O");
    // The factory songs, each opened as an untitled copy.
    auto* examples = new wxMenu;
    int exampleId = kFirstExampleId;
    for (const example_songs::Song& song : example_songs::find(corvaneResources().folders())) {
        examples->Append(exampleId, wxString::FromUTF8(song.title));
        Bind(
            wxEVT_MENU,
            [this, file = song.file](wxCommandEvent&) {
                if (actions_.openExample) actions_.openExample(file);
            },
            exampleId++);
    }
    file->AppendSubMenu(examples, "Open &Example");
    if (examples->GetMenuItemCount() == 0) file->Enable(file->FindItem("Open &Example"), false);
    file->Append(toolkitId(menu_ids::kSave), "&Save\tCtrl+S");
    file->Append(toolkitId(menu_ids::kSaveAs), "Save &As...\tCtrl+Shift+S");
    file->AppendSeparator();
    file->Append(toolkitId(menu_ids::kExportPattern), "Export &Pattern as MIDI...");
    file->Append(toolkitId(menu_ids::kExportChain), "Export &Chain as MIDI...");
    file->AppendSeparator();
    file->Append(toolkitId(menu_ids::kPreferences), "&Preferences...\tCtrl+,");
    file->Append(toolkitId(menu_ids::kQuit), "&Quit\tCtrl+Q");
    for (int id : {menu_ids::kNew, menu_ids::kOpen, menu_ids::kSave, menu_ids::kSaveAs,
                   menu_ids::kExportPattern, menu_ids::kExportChain})
        Bind(
            wxEVT_MENU,
            [this, id](wxCommandEvent&) {
                if (actions_.document) actions_.document(id);
            },
            toolkitId(id));
    editMenu_ = new wxMenu;
    editMenu_->Append(toolkitId(menu_ids::kUndo), "&Undo\tCtrl+Z");
    editMenu_->Append(toolkitId(menu_ids::kRedo), "&Redo\tCtrl+Shift+Z");
    for (int id : {menu_ids::kUndo, menu_ids::kRedo})
        Bind(
            wxEVT_MENU,
            [this, id](wxCommandEvent&) {
                if (actions_.edit) actions_.edit(id);
            },
            toolkitId(id));
    // The Edit items are named and enabled while the menu is open only: a
    // change to a menu item makes GTK send the editor a pointer crossing,
    // which would hide or show the value readout under a resting pointer.
    // Closed, both stay enabled so that their keys always reach the history.
    Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& e) {
        if (e.GetMenu() == editMenu_) updateEditMenu(true);
        e.Skip();
    });
    Bind(wxEVT_MENU_CLOSE, [this](wxMenuEvent& e) {
        if (e.GetMenu() == editMenu_)
            for (int id : {menu_ids::kUndo, menu_ids::kRedo})
                editMenu_->Enable(toolkitId(id), true);
        e.Skip();
    });
    auto* help = new wxMenu;
    help->Append(toolkitId(menu_ids::kAbout), "&About");
    help->Append(toolkitId(menu_ids::kReadManual), "&Read Manual");
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(editMenu_, "&Edit");
    bar->Append(help, "&Help");
    SetMenuBar(bar);

    wxAcceleratorEntry keys[9];
    keys[0].Set(wxACCEL_CTRL, ',', toolkitId(menu_ids::kPreferences));
    keys[1].Set(wxACCEL_CTRL, 'S', toolkitId(menu_ids::kSave));
    keys[2].Set(wxACCEL_CTRL, 'O', toolkitId(menu_ids::kOpen));
    keys[3].Set(wxACCEL_CTRL | wxACCEL_SHIFT, 'S', toolkitId(menu_ids::kSaveAs));
    keys[4].Set(wxACCEL_CTRL, 'Z', toolkitId(menu_ids::kUndo));
    keys[5].Set(wxACCEL_CTRL | wxACCEL_SHIFT, 'Z', toolkitId(menu_ids::kRedo));
    keys[6].Set(wxACCEL_CTRL, 'Y', toolkitId(menu_ids::kRedo));
    keys[7].Set(wxACCEL_CTRL, 'N', toolkitId(menu_ids::kNew));
    keys[8].Set(wxACCEL_CTRL, 'Q', toolkitId(menu_ids::kQuit));
    SetAcceleratorTable(wxAcceleratorTable(9, keys));

    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { actions_.preferences(); },
        toolkitId(menu_ids::kPreferences));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, toolkitId(menu_ids::kQuit));
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            wxMessageBox(wxString::FromUTF8(StandaloneCore::aboutText()), "Corvane", wxOK, this);
        },
        toolkitId(menu_ids::kAbout));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { openManual(); }, toolkitId(menu_ids::kReadManual));
}

void MainFrame::openManual() {
    if (manual_ != nullptr) {
        manual_->Raise();
        return;
    }
    const auto folders = corvaneResources().folders();
    const auto file = manual::find(folders);
    const auto text = file ? manual::read(*file) : std::nullopt;
    if (!text) {
        const std::filesystem::path installed =
            std::filesystem::path(CORVANE_INSTALL_DATADIR) / "corvane" / manual::kFileName;
        wxMessageBox(wxString::FromUTF8(manual::unavailableText(file, installed, folders)),
                     "Corvane", wxOK, this);
        return;
    }
    manual_ = new ManualWindow(this, *file, *text);
    manual_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == manual_) manual_ = nullptr;
        e.Skip();
    });
    manual_->Show();
}

void MainFrame::createEditor() {
    auto* panel = new EditorPanel(this, plugin_, corvaneResources());
    if (!panel->loadError().empty())
        std::cerr << "corvane: the editor cannot open: " << panel->loadError() << '\n';
    editor_ = panel;
    // The editor holds the keyboard focus: its keys play notes and Space
    // starts and stops (menu shortcuts with Ctrl come first).
    panel->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) { onKey(e, true); });
    panel->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) { onKey(e, false); });
    if (panel->graphics() != nullptr && actions_.gesture)
        panel->graphics()->setGestureListener(actions_.gesture);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    SetSizer(sizer);
    SetClientSize(panel->GetClientSize());

    // The corner resizer may scale the editor between the configured limits.
    const auto& config = plugin_.config();
    if (config.editorMinWidth > 0 && config.editorMaxWidth > 0) {
        const double scale = GetDPIScaleFactor();
        SetMinClientSize(
            wxSize(int(config.editorMinWidth * scale), int(config.editorMinHeight * scale)));
        SetMaxClientSize(
            wxSize(int(config.editorMaxWidth * scale), int(config.editorMaxHeight * scale)));
    }
    Centre();
}

void MainFrame::bringToFront() {
    if (IsIconized()) Iconize(false);
    Show();
    Raise();
    RequestUserAttention();
}

void MainFrame::refreshEditor() {
    auto* panel = dynamic_cast<EditorPanel*>(editor_);
    if (panel != nullptr && panel->graphics() != nullptr)
        panel->graphics()->syncControlsFromParameters();
}

void MainFrame::endEditorGesture() {
    auto* panel = dynamic_cast<EditorPanel*>(editor_);
    if (panel != nullptr && panel->graphics() != nullptr) panel->graphics()->endGesture();
}

void MainFrame::updateEditMenu(bool open) {
    if (editMenu_ == nullptr || !actions_.editState) return;
    const EditMenuState state = actions_.editState();
    // "&" would mark a mnemonic: a name holding one shows it doubled.
    const auto item = [this, open](int id, const std::string& name, const char* keys,
                                   bool enabled) {
        std::string text;
        for (char c : name)
            text += c == '&' ? std::string("&&") : std::string(1, c);
        const wxString label = wxString::FromUTF8(text) + "\t" + keys;
        wxMenuItem* menuItem = editMenu_->FindItem(toolkitId(id));
        if (menuItem == nullptr) return;
        if (menuItem->GetItemLabel() != label) menuItem->SetItemLabel(label);
        if (open && menuItem->IsEnabled() != enabled) menuItem->Enable(enabled);
    };
    item(menu_ids::kUndo, state.undo, "Ctrl+Z", state.canUndo);
    item(menu_ids::kRedo, state.redo, "Ctrl+Shift+Z", state.canRedo);
}

void MainFrame::onTimer(wxTimerEvent&) {
    // GTK sizes a menu before it shows it: names given only when it opens
    // are cut off ("Undo Randomize patterr"). So they are given ahead, once
    // the pointer is off the editor (on its way to the menu), where the
    // pointer crossing a renamed item causes cannot disturb the readout.
    auto* panel = dynamic_cast<EditorPanel*>(editor_);
    if (panel == nullptr || panel->graphics() == nullptr || !panel->graphics()->mouseInside())
        updateEditMenu(false);
    if (actions_.raiseRequested && actions_.raiseRequested()) bringToFront();
    if (actions_.checkAudio) actions_.checkAudio();
    if (actions_.title) {
        const wxString title = wxString::FromUTF8(actions_.title());
        if (title != GetTitle()) SetTitle(title);
    }
}

void MainFrame::onKey(wxKeyEvent& event, bool down) {
    if (event.ControlDown() || event.AltDown() || event.MetaDown()) {
        event.Skip();
        return;
    }
    const int code = event.GetKeyCode();
    if (code == WXK_RETURN || code == WXK_NUMPAD_ENTER) {
        if (down && !event.IsAutoRepeat() && actions_.tapTempo && actions_.tapTempo())
            refreshEditor(); // the Tempo knob follows
        return;
    }
    if (code == WXK_SPACE) {
        if (down && !event.IsAutoRepeat() && actions_.toggleStop) actions_.toggleStop();
        if (down) refreshEditor(); // the sync buttons follow
        return;
    }
    // Letters come as upper case whatever Shift does; Shift plays accented.
    int key = code;
    if (code == WXK_NUMPAD_SUBTRACT || code == WXK_SUBTRACT) key = '-';
    if (code == WXK_NUMPAD_ADD || code == WXK_ADD || code == '+') key = '=';
    if (key > 0 && key < 128 && actions_.pianoKey &&
        actions_.pianoKey(key, down, event.ShiftDown()))
        return;
    event.Skip();
}

void MainFrame::onClose(wxCloseEvent& event) {
    // The user's close asks about unsaved changes; a forced one (a signal) does not.
    if (event.CanVeto() && actions_.mayClose && !actions_.mayClose()) {
        event.Veto();
        return;
    }
    raiseTimer_.Stop();
    if (editor_ != nullptr) editor_->Destroy(); // the editor goes first
    editor_ = nullptr;
    if (actions_.shutdown) actions_.shutdown();
    Destroy();
}
