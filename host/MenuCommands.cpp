/*
 * Keeps the menus as constant tables and derives the rest from them: the flat key list is built
 * from the same entries at compile time, and the text functions search the tables by command id.
 * An item's name, id and shortcuts therefore change in one place.
 */
#include "MenuCommands.h"

#include <array>

#include "MenuIds.h"

namespace menu_commands {

namespace {

using enum ItemKind;
using namespace menu_ids;

constexpr Shortcut ctrl(char key) {
    return {key, false};
}
constexpr Shortcut ctrlShift(char key) {
    return {key, true};
}

constexpr Item kFile[] = {
    {Command, kNew, "&New", {ctrl('N')}},
    {Command, kOpen, "&Open...", {ctrl('O')}},
    {Examples, 0, "Open &Example", {}},
    {Command, kSave, "&Save", {ctrl('S')}},
    {Command, kSaveAs, "Save &As...", {ctrlShift('S')}},
    {Separator, 0, "", {}},
    {Command, kExportPattern, "Export &Pattern as MIDI...", {}},
    {Command, kExportChain, "Export &Chain as MIDI...", {}},
    {Separator, 0, "", {}},
    {Command, kPreferences, "&Preferences...", {ctrl(',')}},
    {Command, kQuit, "&Quit", {ctrl('Q')}},
};
constexpr Item kEdit[] = {
    {Command, kUndo, "&Undo", {ctrl('Z')}},
    {Command, kRedo, "&Redo", {ctrlShift('Z'), ctrl('Y')}},
};
constexpr Item kHelp[] = {
    {Command, kAbout, "&About", {}},
    {Command, kReadManual, "&Read Manual", {}},
};
constexpr Menu kMenus[] = {{"&File", kFile}, {"&Edit", kEdit}, {"&Help", kHelp}};

// The array below needs its size as a constant, so the used slots are counted first. Each item has
// two slots, and key 0 marks an unused one; Redo fills both.
constexpr std::size_t countKeys() {
    std::size_t n = 0;
    for (const Menu& menu : kMenus)
        for (const Item& item : menu.items)
            for (const Shortcut& s : item.keys)
                n += s.key != 0 ? 1 : 0;
    return n;
}

// Must skip the same slots as countKeys(), or n would not end exactly at the array's size.
constexpr auto kKeys = [] {
    std::array<Key, countKeys()> keys{};
    std::size_t n = 0;
    for (const Menu& menu : kMenus)
        for (const Item& item : menu.items)
            for (const Shortcut& s : item.keys)
                if (s.key != 0) keys[n++] = {s, item.id};
    return keys;
}();

} // namespace

std::string Shortcut::text() const {
    if (key == 0) return "";
    return std::string(shift ? "Ctrl+Shift+" : "Ctrl+") + key;
}

std::span<const Menu> menus() {
    return kMenus;
}

std::span<const Key> keys() {
    return kKeys;
}

// The kind is tested because separators and the examples entry carry id 0. Only the first shortcut
// is returned: Redo gives "Ctrl+Shift+Z", though Ctrl+Y works too.
std::string shortcutText(int id) {
    for (const Menu& menu : kMenus)
        for (const Item& item : menu.items)
            if (item.kind == Command && item.id == id) return item.keys[0].text();
    return "";
}

std::string escapeMnemonics(const std::string& name) {
    std::string text;
    for (char c : name)
        text += c == '&' ? std::string("&&") : std::string(1, c);
    return text;
}

std::string itemText(const std::string& label, int id) {
    const std::string keys = shortcutText(id);
    return keys.empty() ? label : label + "\t" + keys;
}

} // namespace menu_commands
