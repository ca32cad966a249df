/*
 * Drives the instrument's editor without a window, so that tests can press controls by tag and
 * compare what the instrument holds with what the editor shows. Mouse helpers go through the
 * editor's own handlers, and the values it reports collect in one list of edits. The opposite
 * direction has two routes: records handed straight to the editor, or a change in the sequencer
 * carried over by an audio block and an idle call. The set-up must finish before the editor
 * pointer is used.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "Corvane.h"
#include "CorvaneLayout.h"
#include "EditorFactory.h"
#include "SenderRecord.h"

// Whether two patterns hold the same steps.
inline bool sameSteps(const Pattern& a, const Pattern& b) {
    // Compares five fields of each step and nothing else of the pattern, so two patterns that
    // differ outside their steps still count as the same.
    for (size_t i = 0; i < a.steps.size(); ++i) {
        const Step &x = a.steps[i], &y = b.steps[i];
        if (x.key != y.key || x.octave != y.octave || x.accent != y.accent || x.slide != y.slide ||
            x.gate != y.gate)
            return false;
    }
    return true;
}

// The real instrument after its start-up parameter reset, with the editor
// opened headless on the committed resources.
struct CorvaneEditor : ::testing::Test {
    // The defaulted comparison lets a test match the whole list of edits at once; values must then
    // be exactly equal, without tolerance.
    struct Edit {
        int param;
        double value;
        bool operator==(const Edit&) const = default;
    };

    // Members are destroyed in reverse order, so the editor goes before the instrument it was made
    // on; keep this declaration first.
    Corvane plugin;
    std::unique_ptr<IGraphics> editor;
    std::vector<Edit> edits;

    void SetUp() override {
        installCorvaneEditor(plugin);
        plugin.parameterReset();
        editor = createEditor(plugin, ResourceLocator({CORVANE_TEST_RESOURCE_DIR}));
        // Attached last, so the list starts empty of anything reported while the editor was being
        // made.
        editor->setEditListener([this](int p, double v) { edits.push_back({p, v}); });
    }

    PatternSequencer& seq() { return plugin.sequencer(); }
    IControl* withTag(int tag) const { return editor->getControlWithTag(tag); }
    double valueOf(int tag) const { return withTag(tag)->value(); }
    double param(int index) const { return plugin.param(index)->value(); }

    void pressAt(double x, double y) {
        editor->onMouseDown(x, y, IMouseMod{true, false, false, false, false});
        editor->onMouseUp(x, y, IMouseMod{true, false, false, false, false});
    }
    void click(int tag) {
        const IRect r = withTag(tag)->rect();
        pressAt(r.left + r.width() / 2.0, r.top + r.height() / 2.0);
    }
    void doubleClick(int tag) {
        const IRect r = withTag(tag)->rect();
        const double x = r.left + r.width() / 2.0, y = r.top + r.height() / 2.0;
        const IMouseMod left{true, false, false, false, false};
        editor->onMouseDown(x, y, left);
        editor->onMouseUp(x, y, left);
        // The double-click call takes the place of the second press, after one complete click, and
        // has its own release.
        editor->onMouseDoubleClick(x, y, left);
        editor->onMouseUp(x, y, left);
    }
    // Right press on the control, choosing menu item `item` (-1: dismiss).
    std::vector<std::string> contextMenu(int tag, int item) {
        // Stays empty when the press opens no menu, which a test can tell from a menu with items.
        std::vector<std::string> shown;
        editor->setPopupMenuHandler([&](const IPopupMenu& m, double, double) {
            shown = m.items();
            return item;
        });
        const IRect r = withTag(tag)->rect();
        editor->onMouseDown(r.left + 2, r.top + r.height() / 2.0,
                            IMouseMod{false, true, false, false, false});
        return shown;
    }

    void sendValue(int tag, int32_t v) {
        const ValueRecord r = makeValueRecord(tag, v);
        editor->deliverControlMessage(tag, 0, static_cast<int>(r.size()), r.data());
    }
    // A pattern selection made on the audio side (as by MIDI): one block
    // posts the grid and the pattern number, and the idle call delivers them.
    void selectFromInstrument(int pattern) {
        seq().currentPattern = pattern;
        seq().gridDirty = true;
        std::vector<double> left(64), right(64);
        double* out[2] = {left.data(), right.data()};
        plugin.blockCallback(nullptr, out, 64);
        plugin.idleCallback();
    }
    void sendGrid(const GridCells& cells) {
        const GridRecord r = makeGridRecord(1, cells);
        editor->deliverControlMessage(1, 0, static_cast<int>(r.size()), r.data());
    }
    GridCells shownGrid() const {
        GridCells cells{};
        for (int g = 0; g < grid::kCells; ++g)
            cells[size_t(g)] = valueOf(g + 1) == 1.0;
        return cells;
    }
    // Gives the index, not the tag: row 2, column 3 is 2 * 16 + 3 = 35, and that cell's control
    // has tag 36.
    static int cell(int row, int column) { return row * 16 + column; }
};
