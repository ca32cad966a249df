/*
 * Checks the menu and key tables and the way window keys turn into actions, by calling plain
 * functions and comparing their results with tables written here. The first three tests read
 * menu_commands: which commands the menus hold, which keys belong to them and how an item's text
 * is put together. The last one sends key events through window_keys::handle into a KeyProbe,
 * whose callbacks log each request. Its refresh count comes from a separate callback passed to
 * handle, so actions and refreshes are checked apart.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "MenuCommands.h"
#include "MenuIds.h"
#include "WindowActions.h"

namespace {

using menu_commands::ItemKind;

TEST(MenuCommands, EveryCommandIsInTheMenusOnceAndEveryKeyMeansOneCommand) {
    const std::vector<int> expected = {
        menu_ids::kNew,         menu_ids::kOpen,          menu_ids::kSave,
        menu_ids::kSaveAs,      menu_ids::kExportPattern, menu_ids::kExportChain,
        menu_ids::kPreferences, menu_ids::kQuit,          menu_ids::kUndo,
        menu_ids::kRedo,        menu_ids::kAbout,         menu_ids::kReadManual};
    // A multiset keeps duplicates, so one comparison with the expected ids catches a missing
    // command, an unexpected one and one listed twice.
    std::multiset<int> seen;
    // Examples entries are counted by kind because their ids stay out of the comparison; exactly
    // one may exist across the menus.
    int examples = 0;
    std::vector<std::string> titles;
    for (const menu_commands::Menu& menu : menu_commands::menus()) {
        titles.emplace_back(menu.title);
        for (const menu_commands::Item& item : menu.items) {
            if (item.kind == ItemKind::Command) seen.insert(item.id);
            if (item.kind == ItemKind::Examples) ++examples;
        }
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&Help"}));
    EXPECT_EQ(seen, std::multiset<int>(expected.begin(), expected.end()));
    EXPECT_EQ(examples, 1);

    // Shift is part of the identity: Ctrl+S and Ctrl+Shift+S can coexist, while a second entry
    // with the same character and shift makes insert report false.
    std::set<std::pair<char, bool>> keys;
    for (const menu_commands::Key& key : menu_commands::keys())
        EXPECT_TRUE(keys.insert({key.shortcut.key, key.shortcut.shift}).second)
            << key.shortcut.text() << " is taken twice";
}

TEST(MenuCommands, TheKeysAreTheOnesBothFrontEndsOffer) {
    struct Case {
        int id;
        // The one shortcut displayed for the command; empty when it has none.
        const char* shown;
        // Each key bound to the command, in table order. Redo shows Ctrl+Shift+Z but also answers
        // to Ctrl+Y, and swapping those two entries would fail the vector comparison.
        std::vector<std::string> all;
    };
    const Case cases[] = {
        {menu_ids::kNew, "Ctrl+N", {"Ctrl+N"}},
        {menu_ids::kOpen, "Ctrl+O", {"Ctrl+O"}},
        {menu_ids::kSave, "Ctrl+S", {"Ctrl+S"}},
        {menu_ids::kSaveAs, "Ctrl+Shift+S", {"Ctrl+Shift+S"}},
        {menu_ids::kPreferences, "Ctrl+,", {"Ctrl+,"}},
        {menu_ids::kQuit, "Ctrl+Q", {"Ctrl+Q"}},
        {menu_ids::kUndo, "Ctrl+Z", {"Ctrl+Z"}},
        {menu_ids::kRedo, "Ctrl+Shift+Z", {"Ctrl+Shift+Z", "Ctrl+Y"}},
        {menu_ids::kExportPattern, "", {}},
        {menu_ids::kAbout, "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menu_commands::shortcutText(c.id), c.shown) << c.id;
        std::vector<std::string> all;
        for (const menu_commands::Key& key : menu_commands::keys())
            if (key.id == c.id) all.push_back(key.shortcut.text());
        EXPECT_EQ(all, c.all) << c.id;
    }
}

TEST(MenuCommands, ANameShowsItsAmpersandsAndTheItemItsShortcut) {
    // Each ampersand is doubled on its own, so a pair already in the name becomes four.
    EXPECT_EQ(menu_commands::escapeMnemonics("Undo Cut & Paste && more"),
              "Undo Cut && Paste &&&& more");
    EXPECT_EQ(menu_commands::escapeMnemonics("Redo"), "Redo");
    EXPECT_EQ(menu_commands::itemText("Undo Drive", menu_ids::kUndo), "Undo Drive\tCtrl+Z");
    // itemText keeps the ampersand it is given, and without a shortcut it adds no tab.
    EXPECT_EQ(menu_commands::itemText("&About", menu_ids::kAbout), "&About");
}

// Writes down what the window keys asked of the program.
struct KeyProbe {
    std::vector<std::string> calls;
    int refreshes = 0;
    // The answer tapTempo gives; false plays a tap that leaves the tempo as it was.
    bool tempoChanges = true;
    // The callbacks capture this probe by pointer, so it must stay alive and in place while the
    // returned actions are in use.
    WindowActions actions() {
        WindowActions a;
        a.pianoKey = [this](int key, bool down, bool shift) {
            // A trailing plus marks shift: Z pressed with shift logs "down Z+".
            calls.push_back(std::string(down ? "down " : "up ") + char(key) + (shift ? "+" : ""));
            return key != 'P'; // P is not one of the piano's
        };
        a.toggleStop = [this] { calls.push_back("stop"); };
        a.tapTempo = [this] {
            calls.push_back("tap");
            return tempoChanges;
        };
        return a;
    }
};

TEST(WindowKeys, EachKeyReachesItsActionAndTheEditorFollowsWhereItMust) {
    using window_keys::Special;
    struct Case {
        Special special;
        int character;
        bool down, repeat, shift;
        bool tempoChanges;
        bool handled;
        std::vector<std::string> calls;
        int refreshes;
    };
    // Space and Enter act on the first press only, yet a repeated Space still refreshes and a
    // repeated Enter does not. Space carries the character ' ' but never reaches the piano. For P
    // the piano is asked and declines, so the event is logged but unhandled; character 0 is not
    // even passed on.
    const Case cases[] = {
        {Special::None, 'Z', true, false, false, true, true, {"down Z"}, 0},
        {Special::None, 'Z', true, true, true, true, true, {"down Z+"}, 0}, // repeats: the piano's
                                                                            // to ignore
        {Special::None, 'Z', false, false, false, true, true, {"up Z"}, 0},
        {Special::None, 'P', true, false, false, true, false, {"down P"}, 0},
        {Special::None, 0, true, false, false, true, false, {}, 0},
        {Special::Space, ' ', true, false, false, true, true, {"stop"}, 1},
        {Special::Space, ' ', true, true, false, true, true, {}, 1},
        {Special::Space, ' ', false, false, false, true, true, {}, 0},
        {Special::Enter, 0, true, false, false, true, true, {"tap"}, 1},
        {Special::Enter, 0, true, false, false, false, true, {"tap"}, 0}, // the first tap
        {Special::Enter, 0, true, true, false, true, true, {}, 0},
        {Special::Enter, 0, false, false, false, true, true, {}, 0},
    };
    for (const Case& c : cases) {
        // A new probe for each case keeps calls and refreshes from carrying over.
        KeyProbe probe;
        probe.tempoChanges = c.tempoChanges;
        const bool handled =
            window_keys::handle(probe.actions(), c.special, c.character, c.down, c.repeat, c.shift,
                                [&probe] { ++probe.refreshes; });
        const std::string name = std::to_string(static_cast<int>(c.special)) + " " +
                                 std::to_string(c.character) + (c.down ? " down" : " up") +
                                 (c.repeat ? " repeat" : "");
        EXPECT_EQ(handled, c.handled) << name;
        EXPECT_EQ(probe.calls, c.calls) << name;
        EXPECT_EQ(probe.refreshes, c.refreshes) << name;
    }
}

} // namespace
