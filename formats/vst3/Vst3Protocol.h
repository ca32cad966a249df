#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "PluginIdentity.h"
#include "Vst3Api.h"

namespace vst3 {

class Instrument;

// The plug-in's two classes as the factory lists them.
static constexpr const v3_tuid kProcessorClassId =
    V3_ID(identity::kVst3ProcessorId[0], identity::kVst3ProcessorId[1],
          identity::kVst3ProcessorId[2], identity::kVst3ProcessorId[3]);
static constexpr const v3_tuid kControllerClassId =
    V3_ID(identity::kVst3ControllerId[0], identity::kVst3ControllerId[1],
          identity::kVst3ControllerId[2], identity::kVst3ControllerId[3]);

// What the processor and the controller say through their connection
// points: the processor sends the address of its instrument (a shared
// pointer the controller copies while the message is delivered, the two
// being in one process); the controller, when it connects first, asks for it.
constexpr const char* kInstrumentMessage = "corvane.instrument";
constexpr const char* kInstrumentKey = "address";
constexpr const char* kHelloMessage = "corvane.hello";

// The message's bytes: a word only this module in this process has (the
// address of a variable of its own), then the shared pointer's address. A
// message from elsewhere (another process, another copy of the module) is
// ignored rather than followed.
inline const void* moduleMark() {
    static const char mark = 0;
    return &mark;
}

inline std::string instrumentAddress(const std::shared_ptr<Instrument>& instrument) {
    const void* words[2] = {moduleMark(), &instrument};
    return std::string(reinterpret_cast<const char*>(words), sizeof words);
}

inline std::shared_ptr<Instrument> instrumentAt(const std::string& bytes) {
    const void* words[2] = {nullptr, nullptr};
    if (bytes.size() != sizeof words) return nullptr;
    std::memcpy(words, bytes.data(), sizeof words);
    if (words[0] != moduleMark() || words[1] == nullptr) return nullptr;
    return *static_cast<const std::shared_ptr<Instrument>*>(words[1]);
}

} // namespace vst3
