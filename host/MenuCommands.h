#pragma once

#include <span>
#include <string>

// The main window's menus and keys as one table, which every front end
// (wxWidgets, Win32) builds its menu bar and accelerator table from, so that
// both offer the same commands under the same names and keys.
namespace menu_commands {

// A key with Ctrl (and Shift): a letter in upper case, or ','.
struct Shortcut {
    char key = 0;
    bool shift = false;

    // "Ctrl+Shift+S", as a menu shows it.
    std::string text() const;
};

enum class ItemKind {
    Command,   // a command id of MenuIds.h
    Separator, // a line between groups
    Examples,  // the "Open Example" submenu of the factory songs (ExampleSongs.h)
};

struct Item {
    ItemKind kind = ItemKind::Command;
    int id = 0;             // for a command
    const char* label = ""; // "&" marks the mnemonic
    Shortcut keys[2] = {};  // the first is shown in the menu; key 0: none
};

struct Menu {
    const char* title; // "&File"
    std::span<const Item> items;
};

// File, Edit, Help, in that order.
std::span<const Menu> menus();
// Every shortcut of every command, for an accelerator table.
struct Key {
    Shortcut shortcut;
    int id;
};
std::span<const Key> keys();

// The shortcut the menu shows for a command ("" when it has none).
std::string shortcutText(int id);
// A name that is not a label ("Undo Cut & Paste"): each "&" doubled, so that
// the menu shows it instead of taking it as a mnemonic.
std::string escapeMnemonics(const std::string& name);
// A menu item's text with its shortcut after a tab, as both toolkits take it.
std::string itemText(const std::string& label, int id);

} // namespace menu_commands
