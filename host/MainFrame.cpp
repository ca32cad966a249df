#include "MainFrame.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>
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
#include "MenuCommands.h"
#include "MenuIds.h"
#include "ToolkitIds.h"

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
    using menu_commands::ItemKind;
    auto* bar = new wxMenuBar;
    for (const menu_commands::Menu& table : menu_commands::menus()) {
        auto* menu = new wxMenu;
        for (const menu_commands::Item& item : table.items) {
            switch (item.kind) {
            case ItemKind::Command:
                menu->Append(toolkitId(item.id),
                             wxString::FromUTF8(menu_commands::itemText(item.label, item.id)));
                Bind(
                    wxEVT_MENU, [this, id = item.id](wxCommandEvent&) { command(id); },
                    toolkitId(item.id));
                break;
            case ItemKind::Separator:
                menu->AppendSeparator();
                break;
            case ItemKind::Examples:
                appendExamples(*menu, item.label);
                break;
            }
        }
        if (menu->FindItem(toolkitId(menu_ids::kUndo)) != nullptr) editMenu_ = menu;
        bar->Append(menu, table.title);
    }
    SetMenuBar(bar);

    std::vector<wxAcceleratorEntry> keys;
    for (const menu_commands::Key& key : menu_commands::keys())
        keys.emplace_back(wxACCEL_CTRL | (key.shortcut.shift ? wxACCEL_SHIFT : 0), key.shortcut.key,
                          toolkitId(key.id));
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));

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
}

void MainFrame::appendExamples(wxMenu& menu, const char* label) {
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
    wxMenuItem* item = menu.AppendSubMenu(examples, label);
    if (examples->GetMenuItemCount() == 0) item->Enable(false);
}

void MainFrame::command(int id) {
    switch (id) {
    case menu_ids::kPreferences:
        if (actions_.preferences) actions_.preferences();
        return;
    case menu_ids::kQuit:
        Close();
        return;
    case menu_ids::kAbout:
        wxMessageBox(wxString::FromUTF8(StandaloneCore::aboutText()), "Corvane", wxOK, this);
        return;
    case menu_ids::kReadManual:
        openManual();
        return;
    case menu_ids::kUndo:
    case menu_ids::kRedo:
        if (actions_.edit) actions_.edit(id);
        return;
    default: // the File menu's document commands
        if (actions_.document) actions_.document(id);
        return;
    }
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
    const auto item = [this, open](int id, const std::string& name, bool enabled) {
        const wxString label =
            wxString::FromUTF8(menu_commands::itemText(menu_commands::escapeMnemonics(name), id));
        wxMenuItem* menuItem = editMenu_->FindItem(toolkitId(id));
        if (menuItem == nullptr) return;
        if (menuItem->GetItemLabel() != label) menuItem->SetItemLabel(label);
        if (open && menuItem->IsEnabled() != enabled) menuItem->Enable(enabled);
    };
    item(menu_ids::kUndo, state.undo, state.canUndo);
    item(menu_ids::kRedo, state.redo, state.canRedo);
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
    if (actions_.poll) actions_.poll();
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
    using window_keys::Special;
    const Special special = code == WXK_RETURN || code == WXK_NUMPAD_ENTER ? Special::Enter
                            : code == WXK_SPACE                            ? Special::Space
                                                                           : Special::None;
    // Letters come as upper case whatever Shift does; Shift plays accented.
    int key = code;
    if (code == WXK_NUMPAD_SUBTRACT || code == WXK_SUBTRACT) key = '-';
    if (code == WXK_NUMPAD_ADD || code == WXK_ADD || code == '+') key = '=';
    // The repeat flag is read where it counts only, on Space and Enter going
    // down: wx leaves it undefined on a release.
    const bool repeat = down && special != Special::None && event.IsAutoRepeat();
    if (window_keys::handle(actions_, special, key, down, repeat, event.ShiftDown(),
                            [this] { refreshEditor(); }))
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
