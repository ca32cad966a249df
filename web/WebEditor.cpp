/*
 * Sends edits, commands, gestures and MIDI out through the sinks, and brings returning values and
 * records in to the controls. An incoming value goes first to the editor's own parameter copy,
 * then to the controls showing it. When the editor failed to load, control updates are skipped but
 * keys are still handled.
 */
#include "WebEditor.h"

#include "CorvaneLayout.h"
#include "ParameterIds.h"
#include "ParameterTable.h"

namespace {

// The parameter table is declared and the layout set before the view opens the editor.
RemotePlugAPP& prepared(RemotePlugAPP& remote, const WebEditor::Sinks& sinks) {
    remote.setEditSink(sinks.edit);
    remote.setCommandSink(sinks.command);
    remote.setLayoutFunction([](IGraphics& g) { layoutCorvaneEditor(g); });
    return remote;
}

} // namespace

// The header's declaration order sets the initialisation order: sinks_ and remote_ must stay ahead
// of view_, since prepared() uses both.
WebEditor::WebEditor(const std::string& resourceFolder, Sinks sinks)
    : sinks_(std::move(sinks)), remote_(corvaneConfig(), [](IPlugAPP& p) { declareParameters(p); }),
      view_(prepared(remote_, sinks_), ResourceLocator({resourceFolder})),
      transportKeys_(remote_, [this](bool begins) {
          if (sinks_.gesture) sinks_.gesture(begins);
      }) {
    if (IGraphics* editor = view_.editor())
        editor->setGestureListener([this](bool begins) {
            if (sinks_.gesture) sinks_.gesture(begins);
        });
}

void WebEditor::takeValue(int index, double value) {
    // remote_ gets the value before ok() is tested, so a failed editor load doesn't keep it out.
    if (remote_.takeRemoteValue(index, value) && ok()) graphics().updateControlsForParameter(index);
}

void WebEditor::takeRecord(int tag, int kind, int size, const void* bytes) {
    if (ok()) graphics().deliverControlMessage(tag, kind, size, bytes);
}

bool WebEditor::computerKey(int key, bool down, bool shift) {
    if (!ComputerKeyboard::handles(key)) return false;
    const auto message = down ? keyboard_.press(key, shift) : keyboard_.release(key);
    if (message && sinks_.midi) sinks_.midi(*message);
    // True even when no message resulted: the key still belongs to the piano.
    return true;
}

void WebEditor::toggleStop() {
    transportKeys_.toggleStop();
    showTransportKeys();
}

void WebEditor::tapTempo(TapTempo::Clock::time_point now) {
    if (transportKeys_.tapTempo(now)) showTransportKeys();
}

void WebEditor::showTransportKeys() {
    // The edits changed this editor's own copy of the values; its controls follow.
    if (!ok()) return;
    graphics().updateControlsForParameter(param::kTempo);
    for (const int index : param::kModeSwitches)
        graphics().updateControlsForParameter(index);
}
