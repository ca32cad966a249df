#pragma once

#include <functional>

#include "IPlugAPP.h"

// The plug-in as an editor sees it when the instrument runs elsewhere (an
// LV2 user interface is a separate instance, maybe in another process): the
// same parameter table, but a user edit is handed to a sink that sends it to
// the instrument, and so is an editor command. Values coming back from the
// instrument are taken with takeRemoteValue, which stores them without an
// edit, so they are not sent back.
//
// Threads: everything on the user-interface thread.
class RemotePlugAPP : public IPlugAPP {
public:
    using EditSink = std::function<void(int index, double value)>;
    using CommandSink = std::function<bool(int messageTag, int dataSize, const void* data)>;

    RemotePlugAPP(const PluginConfig& config, const std::function<void(IPlugAPP&)>& declare)
        : IPlugAPP(config) {
        declare(*this);
    }

    void setEditSink(EditSink sink) { editSink_ = std::move(sink); }
    void setCommandSink(CommandSink sink) { commandSink_ = std::move(sink); }

    void paramChangeCallback(int index) override {
        if (editSink_) editSink_(index, param(index)->value());
    }
    bool editorMessageCallback(int messageTag, int dataSize, const void* data) override {
        return commandSink_ && commandSink_(messageTag, dataSize, data);
    }

    // A value the instrument holds: stored without an edit. Returns whether it changed.
    bool takeRemoteValue(int index, double value) {
        IParam* p = param(index);
        if (p == nullptr || p->value() == value) return false;
        p->set(value);
        return true;
    }

private:
    EditSink editSink_;
    CommandSink commandSink_;
};
