/*
 * Builds a knob's MIDI learn menu from the state of the editor's MidiLearnControl and turns the
 * chosen entry into a command for the plug-in.
 */
#include "LearnableKnobControl.h"

#include <array>
#include <string>

#include "EditorTags.h"
#include "IGraphics.h"
#include "MidiLearn.h"
#include "MidiLearnControl.h"

void LearnableKnobControl::createContextMenu(IPopupMenu& menu) {
    const IGraphics* g = graphics();
    const auto* learn =
        g != nullptr ? dynamic_cast<const MidiLearnControl*>(g->getControlWithTag(tag::kMidiLearn))
                     : nullptr;
    if (learn == nullptr || !MidiLearn::learnableParameter(paramIdx())) return;
    // Remembered so that a choice is read against the entries shown, even if learning or the
    // pairing changes while the menu is open.
    menuCancels_ = learn->learning() == paramIdx();
    menuController_ = learn->controllerFor(paramIdx());
    menu.addItem(menuCancels_ ? "Cancel MIDI learn" : "Learn MIDI CC");
    if (menuController_ != MidiLearn::kNone)
        menu.addItem("Forget MIDI CC " + std::to_string(menuController_));
}

void LearnableKnobControl::onContextMenuSelection(int index) {
    if (index == 0)
        send(menuCancels_ ? midi_learn_command::kCancel : midi_learn_command::kLearn, paramIdx());
    else if (index == 1 && menuController_ != MidiLearn::kNone)
        send(midi_learn_command::kForget, menuController_);
}

// The value is a parameter index for learn and cancel, but a controller number for forget.
void LearnableKnobControl::send(int command, int value) {
    IGraphics* g = graphics();
    if (g == nullptr) return;
    std::array<uint8_t, midi_learn_command::kSize> bytes{};
    writeInt32LE(bytes.data(), value);
    g->sendMessageToPlugin(command, static_cast<int>(bytes.size()), bytes.data());
}
