#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "Vst3Api.h"

namespace vst3 {

class Instrument;

// The plug-in's two classes as the factory lists them.
static constexpr const v3_tuid kProcessorClassId =
    V3_ID(0x8E3A51C2, 0x47D94B1E, 0x9F0C6A3D, 0x21B7E584);
static constexpr const v3_tuid kControllerClassId =
    V3_ID(0x3D7F92A6, 0xC1584E0B, 0xB26E1F97, 0x4A05D8C3);

// What the processor and the controller say through their connection
// points: the processor sends the address of its instrument (a shared
// pointer the controller copies while the message is delivered, the two
// being in one process); the controller, connecting second, asks for it.
constexpr const char* kInstrumentMessage = "corvane.instrument";
constexpr const char* kInstrumentKey = "address";
constexpr const char* kHelloMessage = "corvane.hello";

inline std::string instrumentAddress(const std::shared_ptr<Instrument>& instrument) {
    const std::shared_ptr<Instrument>* address = &instrument;
    return std::string(reinterpret_cast<const char*>(&address), sizeof address);
}

inline std::shared_ptr<Instrument> instrumentAt(const std::string& bytes) {
    const std::shared_ptr<Instrument>* address = nullptr;
    if (bytes.size() != sizeof address) return nullptr;
    std::memcpy(&address, bytes.data(), sizeof address);
    return address != nullptr ? *address : nullptr;
}

} // namespace vst3
