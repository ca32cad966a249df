/*
 * Holds a plug-in's parameter objects and funnels changes to them into paramChangeCallback. User
 * edits are constrained by IParam before they are stored, and a refused edit produces no callback.
 * Saving writes every parameter into a StateDocument; loading parses and checks the whole text
 * first and only then applies values one by one, so a refused text leaves the parameters as they
 * were.
 */
#include "IPlugAPP.h"

#include "StateDocument.h"

#include <cmath>
#include <cstdlib>

IPlugAPP::IPlugAPP(const PluginConfig& config) : config_(config) {
    // Each IParam sits behind its own pointer because it can be neither copied nor moved. The
    // objects hold IParam's default settings until one of its init methods runs.
    params_.reserve(static_cast<size_t>(config.paramCount));
    for (int i = 0; i < config.paramCount; ++i)
        params_.push_back(std::make_unique<IParam>());
}

void IPlugAPP::blockCallback(double** /*inputs*/, double** outputs, int frameCount) {
    // Default: silence on every output channel of the layout.
    const auto dash = config_.channelLayout.find('-');
    // With "0-2" the dash is at index 1 and atoi reads "2", giving two channels. A layout without
    // a dash gives 0, and outputs is left untouched.
    const int outs =
        dash == std::string::npos ? 0 : std::atoi(config_.channelLayout.c_str() + dash + 1);
    for (int c = 0; c < outs; ++c)
        for (int i = 0; i < frameCount; ++i)
            outputs[c][i] = 0.0;
}

void IPlugAPP::midiCallback(const MidiMessage&) {}

void IPlugAPP::paramChangeCallback(int) {}

IParam* IPlugAPP::param(int index) {
    if (index < 0 || index >= paramCount()) return nullptr;
    return params_[static_cast<size_t>(index)].get();
}

const IParam* IPlugAPP::param(int index) const {
    if (index < 0 || index >= paramCount()) return nullptr;
    return params_[static_cast<size_t>(index)].get();
}

int IPlugAPP::paramIndex(const std::string& name) const {
    for (int i = 0; i < paramCount(); ++i)
        if (params_[static_cast<size_t>(i)]->name() == name) return i;
    return -1;
}

void IPlugAPP::parameterReset() {
    for (int i = 0; i < paramCount(); ++i)
        paramChangeCallback(i);
}

void IPlugAPP::setParameterFromUser(int index, double value) {
    IParam* p = param(index);
    if (p == nullptr) return;
    if (!p->setFromUser(value)) return;
    paramChangeCallback(index);
}

void IPlugAPP::setParameterNormalizedFromUser(int index, double normalized) {
    IParam* p = param(index);
    // NaN would pass both clamping comparisons in fromNormalized, so it is stopped here.
    if (p == nullptr || std::isnan(normalized)) return;
    setParameterFromUser(index, p->fromNormalized(normalized));
}

void IPlugAPP::sendControlMessage(int tag, int kind, int byteCount, const void* bytes) {
    if (editor_ != nullptr) editor_->deliverControlMessage(tag, kind, byteCount, bytes);
}

void IPlugAPP::setParameterFromState(int index, double value) {
    IParam* p = param(index);
    if (p == nullptr) return;
    if (value != p->defaultValue()) {
        setParameterFromUser(index, value);
        return;
    }
    // set() skips constrain, so the default is stored exactly as read.
    p->set(value);
    paramChangeCallback(index);
}

bool IPlugAPP::editorMessageCallback(int, int, const void*) {
    return false;
}

std::string IPlugAPP::saveState() const {
    StateDocument doc(stateFormat(), stateVersion());
    doc.writeParameters(*this, [](int) { return true; });
    return doc.text();
}

bool IPlugAPP::loadState(std::string_view text, std::string& reason) {
    auto doc = StateDocument::parse(text, stateFormat(), stateVersion(), reason);
    if (!doc) return false;
    auto values = doc->parameterValues(
        *this, [](int) { return true; }, reason);
    if (!values) return false;
    // The vector has one entry per parameter, with defaults for names the text lacks, so loading
    // also resets those parameters.
    for (int i = 0; i < paramCount(); ++i)
        setParameterFromState(i, (*values)[static_cast<size_t>(i)]);
    return true;
}
