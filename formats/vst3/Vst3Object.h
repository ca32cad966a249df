#pragma once

#include <atomic>
#include <cstdint>

#include "Vst3Api.h"

namespace vst3 {

// A reference-counted object of the plug-in's that hosts reach through one
// or more interfaces. Each interface is a Face: the address a host holds,
// whose first word is the interface's method table and whose second leads
// back to the object. The methods find their object from the face.
//
// Threads: the count is atomic (hosts release from any thread); everything
// else is the concrete object's business.
class Object {
public:
    Object() = default;
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t addRef() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t release() {
        const uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }
    // Hands out the face for iid (counting a reference), or kNoInterface.
    virtual v3_result queryInterface(const v3_tuid iid, void** face) = 0;

private:
    std::atomic<uint32_t> refs_{1};
};

struct Face {
    const void* table;
    Object* owner;
};

inline Object* ownerOf(void* face) {
    return static_cast<Face*>(face)->owner;
}

template <class T> T& self(void* face) {
    return *static_cast<T*>(ownerOf(face));
}

// IUnknown's methods, the same for every face.
inline v3_result V3_API queryFace(void* face, const v3_tuid iid, void** out) {
    if (out == nullptr) return kInvalidArg;
    *out = nullptr;
    return ownerOf(face)->queryInterface(iid, out);
}
inline uint32_t V3_API refFace(void* face) {
    return ownerOf(face)->addRef();
}
inline uint32_t V3_API unrefFace(void* face) {
    return ownerOf(face)->release();
}
#define VST3_UNKNOWN_METHODS                                                                       \
    { &vst3::queryFace, &vst3::refFace, &vst3::unrefFace }

// For queryInterface: hands out `face` when iid is one of `ids`.
template <class... Ids>
bool handOut(Object& owner, const v3_tuid iid, Face& face, void** out, const Ids&... ids) {
    if (!(sameId(iid, ids) || ...)) return false;
    owner.addRef();
    *out = &face;
    return true;
}

} // namespace vst3
