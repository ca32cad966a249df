#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "EditorDelegate.h"
#include "HostTimeInfo.h"
#include "IParam.h"
#include "MidiMessage.h"
#include "PluginConfig.h"

class IGraphics;

// Base class of an instrument or effect built as a standalone application or
// driven by another host (an offline renderer, a test). It owns the parameter
// objects and routes the host's calls to the virtual callbacks below.
//
// Threads, as the hosts call them:
// - blockCallback and midiCallback: the audio thread.
// - paramChangeCallback: the thread that made the edit (setParameterFromUser and
//   the others call it at once). That is the user-interface thread for the
//   editor's edits, a loaded state and parameterReset. The plug-in formats
//   call it on the audio thread, just before a block, for a host's change of
//   a parameter the plug-in applies there, and on their main thread (CLAP's
//   main thread, the LV2 worker, the VST3 service thread) for the others: a
//   plug-in's paramChangeCallback must be safe on both for what it lets each apply.
// - idleCallback and editorMessageCallback: the user-interface or main thread, never
//   while another of its calls runs.
// - resetCallback: only while no audio is being processed.
class IPlugAPP {
public:
    explicit IPlugAPP(const PluginConfig& config);
    virtual ~IPlugAPP() = default;
    IPlugAPP(const IPlugAPP&) = delete;
    IPlugAPP& operator=(const IPlugAPP&) = delete;

    // Callbacks a plug-in overrides, all named for what calls them: "...Callback".
    virtual void blockCallback(double** inputs, double** outputs, int frameCount);
    virtual void midiCallback(const MidiMessage& message);
    virtual void resetCallback() {}
    virtual void paramChangeCallback(int index);
    virtual void idleCallback() {}
    // An editor is about to open (user-interface thread): parameters that
    // mirror the plug-in's own state can be brought up to date here, so the
    // editor shows that state from its first picture.
    virtual void editorOpenCallback() {}
    // A command from the editor (user-interface thread): a tag of the
    // plug-in's choosing and its bytes. Returns whether it was understood.
    virtual bool editorMessageCallback(int messageTag, int dataSize, const void* data);

    const PluginConfig& config() const { return config_; }
    int paramCount() const { return static_cast<int>(params_.size()); }
    IParam* param(int index);
    const IParam* param(int index) const;
    // Index of the parameter with this exact name, or -1.
    int paramIndex(const std::string& name) const;

    // Calls paramChangeCallback for every parameter, in ascending index order.
    void parameterReset();
    // A user edit (editor, host automation, renderer): clamps and snaps the
    // value, stores it and calls paramChangeCallback, also when the value did not
    // change. A NaN is ignored: the value is kept and no change is reported.
    void setParameterFromUser(int index, double value);
    void setParameterNormalizedFromUser(int index, double normalized);
    // A value read back from a saved state: as a user edit, except that the
    // parameter's default is kept exactly as given (a default may lie off the
    // step grid), so a saved state reads back as it was written.
    void setParameterFromState(int index, double value);

    // --- state (user-interface thread) ---
    // The whole state as text. The base writes every parameter by name.
    virtual std::string saveState() const;
    // Reads a state that saveState wrote and applies it as user edits would.
    // A damaged, truncated, foreign or newer state is refused with a reason
    // and changes nothing. The base sets every parameter it names (others
    // take their defaults) and ignores names it does not know.
    virtual bool loadState(std::string_view text, std::string& reason);
    // Format name and newest version of the state text.
    virtual std::string stateFormat() const { return config_.pluginName + " state"; }
    virtual int stateVersion() const { return 1; }

    double sampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }
    void setSampleRate(double rate) { sampleRate_.store(rate, std::memory_order_relaxed); }

    // Host time information, written by the host before each block: the
    // report in force at the block's first frame, and the reports that take
    // over at later frames of the block (a host call that starts inside it).
    struct TimeChange {
        int32_t frame = 0;
        HostTimeInfo info;
    };
    static constexpr int kMaxTimeChanges = 8;
    const HostTimeInfo& timeInfo() const { return timeInfo_; }
    void setTimeInfo(const HostTimeInfo& info) {
        timeInfo_ = info;
        timeChangeCount_ = 0;
    }
    // A report taking over at `frame` of the block (after setTimeInfo, in
    // frame order). When the list is full the newest report replaces the
    // last one: it supersedes it anyway, a few frames later.
    void addTimeChange(int32_t frame, const HostTimeInfo& info) {
        if (timeChangeCount_ == kMaxTimeChanges) --timeChangeCount_;
        timeChanges_[static_cast<size_t>(timeChangeCount_++)] = TimeChange{frame, info};
    }
    int timeChangeCount() const { return timeChangeCount_; }
    const TimeChange& timeChange(int i) const { return timeChanges_[static_cast<size_t>(i)]; }

    // Delivers a message to the editor control with that tag; nothing happens
    // without an attached editor.
    void sendControlMessage(int tag, int kind, int byteCount, const void* bytes);
    void attachEditor(EditorDelegate* editor) { editor_ = editor; }
    void detachEditor() { editor_ = nullptr; }
    EditorDelegate* editor() const { return editor_; }

    // Editor factory: the layout function the GUI layer runs once with a new editor.
    using LayoutFunction = std::function<void(IGraphics&)>;
    void setLayoutFunction(LayoutFunction layout) { layout_ = std::move(layout); }
    const LayoutFunction& layoutFunction() const { return layout_; }

private:
    PluginConfig config_;
    std::vector<std::unique_ptr<IParam>> params_;
    std::atomic<double> sampleRate_{44100.0};
    HostTimeInfo timeInfo_;
    std::array<TimeChange, kMaxTimeChanges> timeChanges_{};
    int timeChangeCount_ = 0;
    EditorDelegate* editor_ = nullptr;
    LayoutFunction layout_;
};
