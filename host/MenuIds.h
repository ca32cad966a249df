#pragma once

#include "ToolkitIds.h"

// Command ids of the main window's menu.
namespace menu_ids {

inline constexpr int kAbout = 40005;
inline constexpr int kPreferences = 40006;
inline constexpr int kQuit = 40007;
inline constexpr int kReadManual = 40008;
// The document commands, numbered after the dialog's controls.
inline constexpr int kNew = 40030;
inline constexpr int kOpen = 40031;
inline constexpr int kSave = 40032;
inline constexpr int kSaveAs = 40033;
inline constexpr int kExportPattern = 40034;
inline constexpr int kExportChain = 40035;
// The Edit menu.
inline constexpr int kUndo = 40040;
inline constexpr int kRedo = 40041;

// wxWidgets menu item ids must fit in 15 bits; the command ids keep their low
// 15 bits (40005 -> 7237), clear of wx's own id range.
constexpr int itemId(int commandId) {
    return commandId & 0x7FFF;
}

} // namespace menu_ids
