/*
 * Runs a modal dialog whose controls are a view of a model: the dialog procedure passes each
 * choice to the model, then redraws from what the model now reports. The model's address travels
 * through the dialog's creation parameter into its user data. A file-level handle marks the open
 * dialog, so that code outside the procedure can end it.
 */
#include "PreferencesDialogWin32.h"

#include <array>

#include "PreferencesIds.h"
#include "PreferencesModel.h"
#include "ResourceIds.h"
#include "win32/WindowsText.h"

namespace {

// The lists of Corvane.rc; MIDI has an input only (as on Linux).
constexpr std::array kLists{prefs::kDriver,    prefs::kInputDevice,     prefs::kOutputDevice,
                            prefs::kBuffer,    prefs::kSampleRate,      prefs::kInput1,
                            prefs::kInput2,    prefs::kOutput1,         prefs::kOutput2,
                            prefs::kMidiInput, prefs::kMidiInputChannel};

HWND openDialog = nullptr;

// CB_SETCURSEL sends no CBN_SELCHANGE, so refilling from inside that notification does not call
// back into the model.
void refresh(HWND dialog, const PreferencesModel& model) {
    for (int id : kLists) {
        HWND list = GetDlgItem(dialog, id);
        if (list == nullptr) continue;
        SendMessageW(list, CB_RESETCONTENT, 0, 0);
        for (const auto& text : model.items(id))
            SendMessageW(list, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(windows_text::wide(text).c_str()));
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(model.selection(id)), 0);
        EnableWindow(list, model.enabled(id));
    }
    EnableWindow(GetDlgItem(dialog, prefs::kConfig), model.enabled(prefs::kConfig));
}

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored the pointer; earlier messages must not use it.
    auto* model = reinterpret_cast<PreferencesModel*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        openDialog = dialog;
        refresh(dialog, *reinterpret_cast<PreferencesModel*>(lParam));
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (model == nullptr) return FALSE;
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            const auto index = SendMessageW(GetDlgItem(dialog, id), CB_GETCURSEL, 0, 0);
            model->choose(id, static_cast<int>(index));
            // All lists are refilled, not just the one changed, so items, selections and enabled
            // states that depend on the choice follow it.
            refresh(dialog, *model);
            return TRUE;
        }
        if (HIWORD(wParam) != BN_CLICKED) return FALSE;
        switch (id) {
        case prefs::kOk:
        case prefs::kCancel:
            // The id becomes the result of DialogBoxParamW in show; the model is left untouched
            // here.
            EndDialog(dialog, id);
            return TRUE;
        case prefs::kApply:
            model->apply();
            refresh(dialog, *model);
            return TRUE;
        case prefs::kConfig:
            model->pressConfig();
            return TRUE;
        default:
            return FALSE;
        }
    }
    case WM_DESTROY:
        openDialog = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

namespace preferences_dialog {

int show(HWND owner, PreferencesModel& model) {
    const INT_PTR button =
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kPreferencesDialog), owner,
                        &dialogProc, reinterpret_cast<LPARAM>(&model));
    // A dialog that could not be created gives -1 or 0, which counts as Cancel unless it equals
    // kOk.
    return button == prefs::kOk ? prefs::kOk : prefs::kCancel;
}

void cancelNow() {
    if (openDialog != nullptr) EndDialog(openDialog, prefs::kCancel);
}

} // namespace preferences_dialog
