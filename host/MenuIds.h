#pragma once

// Command ids of the main window's menu (MenuCommands.h: their names and keys).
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

} // namespace menu_ids
