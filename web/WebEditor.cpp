#include "WebEditor.h"

#include "CorvaneLayout.h"
#include "EditorFactory.h"
#include "ParameterTable.h"
#include "ResourceError.h"

WebEditor::WebEditor(const std::string& resourceFolder, Sinks sinks)
    : sinks_(std::move(sinks)),
      remote_(corvaneConfig(), [](IPlugAPP& p) { declareParameters(p); }) {
    remote_.setEditSink(sinks_.edit);
    remote_.setCommandSink(sinks_.command);
    remote_.setLayoutFunction([](IGraphics& g) { layoutCorvaneEditor(g); });
    try {
        editor_ = createEditor(remote_, ResourceLocator({resourceFolder}));
    } catch (const ResourceError& e) {
        error_ = e.what();
        return;
    }
    editor_->setGestureListener([this](bool begins) {
        if (sinks_.gesture) sinks_.gesture(begins);
    });
    view_ = std::make_unique<WebEditorView>(*editor_);
}

void WebEditor::takeValue(int index, double value) {
    if (remote_.takeRemoteValue(index, value) && editor_ != nullptr)
        editor_->updateControlsForParameter(index);
}

void WebEditor::takeRecord(int tag, int kind, int size, const void* bytes) {
    if (editor_ != nullptr) editor_->deliverControlMessage(tag, kind, size, bytes);
}

bool WebEditor::computerKey(int key, bool down, bool shift) {
    if (!ComputerKeyboard::handles(key)) return false;
    const auto message = down ? keyboard_.press(key, shift) : keyboard_.release(key);
    if (message && sinks_.midi) sinks_.midi(*message);
    return true;
}
