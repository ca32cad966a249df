#include "PatternBtnControl.h"

#include <array>
#include <string>

#include "EditorCommands.h"
#include "EditorTags.h"
#include "IGraphics.h"
#include "IPlugAPP.h"
#include "ParameterIds.h"
#include "PatternNames.h"
#include "RecordValue.h"

namespace {
constexpr int kBankSize = 12;
constexpr std::array<const char*, 12> kNoteNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                    "F#", "G",  "G#", "A",  "A#", "B"};

void setAndNotify(IControl* c, double v) {
    if (c == nullptr) return;
    c->setValue(v);
    c->notify();
}

void showIfChanged(IControl* c, double v) {
    if (c == nullptr || c->value() == v) return;
    c->show(v);
}
} // namespace

PatternBtnControl::PatternBtnControl(int x, int y, const IBitmap& bitmap, int paramIdx, int ownTag)
    : IBSwitchControl(x, y, bitmap, paramIdx), ownTag_(ownTag) {}

bool PatternBtnControl::isOctaveButton() const {
    return ownTag_ == tag::kLowerBank || ownTag_ == tag::kUpperBank;
}

IControl* PatternBtnControl::withTag(int t) const {
    return graphics() != nullptr ? graphics()->getControlWithTag(t) : nullptr;
}

void PatternBtnControl::onMouseDown(double x, double y, const IMouseMod& mod) {
    IBSwitchControl::onMouseDown(x, y, mod); // toggles this button and notifies
    if (isOctaveButton()) {
        IControl* octav2 = withTag(tag::kLowerBank);
        IControl* octav3 = withTag(tag::kUpperBank);
        const std::array<std::pair<IControl*, double>, 2> wanted = {
            std::pair{octav2, ownTag_ == tag::kLowerBank ? 1.0 : 0.0},
            std::pair{octav3, ownTag_ == tag::kUpperBank ? 1.0 : 0.0}};
        for (const auto& [c, v] : wanted) {
            if (c == nullptr || c->value() == v) continue;
            setAndNotify(c, v);
        }
        return;
    }
    // Darken every lit key, this one included, then light this one: a click on
    // the lit key selects its pattern again.
    for (int t = tag::kFirstPatternKey; t <= tag::kLastPatternKey; ++t) {
        IControl* key = withTag(t);
        if (key != nullptr && key->value() == 1.0) setAndNotify(key, 0.0);
    }
    setAndNotify(this, 1.0);
}

void PatternBtnControl::onMessage(int msgId, int byteCount, const void* bytes) {
    if (isDisabled() || msgId != 0 || graphics() == nullptr) return;
    const int32_t pattern = recordValue(byteCount, bytes);
    // What the instrument reports is only shown: the instrument has already
    // mirrored its selection into the key and octave parameters, so the
    // record must not come back to it as an edit (a stale record would select
    // an older pattern, and each edit would post the grid once more).
    const int key = static_cast<int>(((pattern % 12) + 12) % 12);
    const int bank = pattern >= 12 ? 1 : 0;
    const std::array<std::pair<int, double>, 2> octaves = {
        std::pair{tag::kLowerBank, bank == 0 ? 1.0 : 0.0},
        std::pair{tag::kUpperBank, bank == 1 ? 1.0 : 0.0}};
    for (const auto& [t, v] : octaves)
        showIfChanged(withTag(t), v);
    for (int t = tag::kFirstPatternKey; t <= tag::kLastPatternKey; ++t)
        showIfChanged(withTag(t), t - tag::kFirstPatternKey == key ? 1.0 : 0.0);
}

void PatternBtnControl::createContextMenu(IPopupMenu& menu) {
    if (isOctaveButton()) return;
    menu.addItem("Clear pattern");
    menu.addItem("Randomize pattern");
    // The banks by the names their buttons show ("Octave 2"), as the
    // parameter table gives them.
    for (const int bankParam : {param::kLowerBank, param::kUpperBank}) {
        const IPlugAPP* plugin = graphics() != nullptr ? graphics()->plugin() : nullptr;
        const std::string bank = plugin != nullptr ? plugin->param(bankParam)->displayName()
                                 : bankParam == param::kLowerBank ? "Octave 2"
                                                                  : "Octave 3";
        for (const char* note : kNoteNames)
            menu.addItem(std::string("Copy to pattern ") + note + " on " + bank);
    }
    // Copy and paste between any two keys, also across the banks.
    menu.addItem("Copy pattern " + pattern_names::name(patternOnKey()));
    if (const int copied = clipboard(); copied >= 0)
        menu.addItem("Paste pattern " + pattern_names::name(copied));
}

int PatternBtnControl::patternOnKey() const {
    const IControl* octav3 = withTag(tag::kUpperBank);
    const int bank = octav3 != nullptr && octav3->value() == 1.0 ? 1 : 0;
    return (ownTag_ - tag::kFirstPatternKey) + kBankSize * bank;
}

int& PatternBtnControl::clipboard() {
    auto* first = dynamic_cast<PatternBtnControl*>(withTag(tag::kFirstPatternKey));
    // Without a C key of this class the key uses its own field, so the reference is valid either
    // way.
    return first != nullptr ? first->copied_ : copied_;
}

void PatternBtnControl::onContextMenuSelection(int index) {
    if (index < 0 || index > kPasteItem || isOctaveButton() || graphics() == nullptr) return;
    const int source = patternOnKey();
    if (index == kCopyItem) {
        // Only the pattern number is kept, not its cells, and nothing is sent yet.
        clipboard() = source;
        return;
    }
    if (index == kPasteItem) {
        // The copied pattern over this key's: the instrument's copy command.
        const int copied = clipboard();
        if (copied < 0) return;
        const auto bytes = editor_command::encode({copied, source});
        graphics()->sendMessageToPlugin(editor_command::kCopyPattern,
                                        static_cast<int>(bytes.size()), bytes.data());
        return;
    }
    const int kind = index == 0   ? editor_command::kClearPattern
                     : index == 1 ? editor_command::kRandomizePattern
                                  : editor_command::kCopyPattern;
    // Item 15 gives target 13, the C# key in the second bank.
    const auto bytes = editor_command::encode({source, index - 2});
    graphics()->sendMessageToPlugin(kind, static_cast<int>(bytes.size()), bytes.data());
}
