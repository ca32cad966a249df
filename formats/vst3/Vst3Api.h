#pragma once

// The VST3 interfaces as the travesty headers describe them (a C ABI), and
// the few helpers this plug-in needs to call objects it is handed.

#include <travesty/audio_processor.h>
#include <travesty/base.h>
#include <travesty/bstream.h>
#include <travesty/component.h>
#include <travesty/edit_controller.h>
#include <travesty/events.h>
#include <travesty/factory.h>
#include <travesty/host.h>
#include <travesty/message.h>
#include <travesty/view.h>

#include <string>
#include <string_view>

namespace vst3 {

// The result codes whose values (COM's on Windows) do not fit the headers'
// enumeration's conversion to v3_result without a cast.
constexpr v3_result kOk = V3_OK;
constexpr v3_result kFalse = V3_FALSE;
constexpr v3_result kNoInterface = static_cast<v3_result>(V3_NO_INTERFACE);
constexpr v3_result kInvalidArg = static_cast<v3_result>(V3_INVALID_ARG);
constexpr v3_result kNotImplemented = static_cast<v3_result>(V3_NOT_IMPLEMENTED);

// An object's method table as it lies in memory: IUnknown's three methods,
// then the interface's own (the headers' C++ structs leave the first out).
template <class Interface> struct Table {
    v3_funknown unknown;
    Interface methods;
};

// The methods of an interface pointer a host hands over (the address of an
// object whose first word points to its table).
template <class Interface> const Interface& methods(Interface** object) {
    return reinterpret_cast<const Table<Interface>*>(*object)->methods;
}

template <class Interface> const v3_funknown& unknown(Interface** object) {
    return *reinterpret_cast<const v3_funknown*>(*object);
}

// Asks an object for another of its interfaces; null when it has none.
template <class Wanted, class Interface> Wanted** query(Interface** object, const v3_tuid iid) {
    if (object == nullptr) return nullptr;
    void* found = nullptr;
    if (unknown(object).query_interface(object, iid, &found) != V3_OK) return nullptr;
    return static_cast<Wanted**>(found);
}

template <class Interface> void release(Interface** object) {
    if (object != nullptr) unknown(object).unref(object);
}

inline bool sameId(const v3_tuid a, const v3_tuid b) {
    return v3_tuid_match(a, b);
}

// VST3's strings are UTF-16. The plug-in's own texts are ASCII or UTF-8;
// characters outside the basic plane do not occur in them.
void copyUtf16(int16_t* target, std::size_t capacity, std::string_view utf8);
std::string fromUtf16(const int16_t* text, std::size_t capacity);
void copyAscii(char* target, std::size_t capacity, std::string_view text);

} // namespace vst3
