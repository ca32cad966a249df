// corvane.vst3: the module's entry points and its factory, which lists the
// processor and the controller and makes them.

#include <cstring>

#include "PluginIdentity.h"
#include "Vst3Controller.h"
#include "Vst3Object.h"
#include "Vst3Processor.h"
#include "Vst3Protocol.h"

namespace vst3 {

namespace {

constexpr const char* kVendor = identity::kVendor;
constexpr const char* kVersion = identity::kVersion;
constexpr const char* kSdkVersion = "VST 3.7.7";
// The largest int32_t, given as the cardinality of each class so that it sets no practical limit
// on instances.
constexpr int32_t kManyInstances = 0x7FFFFFFF;
// Tells the host that the factory also gives its class names in UTF-16, which classInfo3 does.
constexpr int32_t kUnicodeFlag = 0x10;

// One row of the class list. A row's place in kClasses is the index a host passes to the class
// info calls.
struct ClassEntry {
    const uint8_t* id;
    const char* category;
    const char* subCategories;
};
const ClassEntry kClasses[] = {
    {kProcessorClassId, "Audio Module Class", "Instrument|Synth"},
    {kControllerClassId, "Component Controller Class", ""},
};
// Must equal the number of rows in kClasses: the index checks rely on it, so a larger value would
// read past the array and a smaller one would hide a row from hosts.
constexpr int32_t kClassCount = 2;

// The factory lives as long as the module: hosts' references only count.
class Factory : public Object {
public:
    Factory();
    // One face answers for all four interfaces, because each factory interface extends the one
    // before it and kFactoryTable lays their methods out in that order.
    v3_result queryInterface(const v3_tuid iid, void** face) override {
        if (handOut(*this, iid, face_, face, v3_plugin_factory_iid, v3_plugin_factory_2_iid,
                    v3_plugin_factory_3_iid, v3_funknown_iid))
            return V3_OK;
        return kNoInterface;
    }
    Face* face() { return &face_; }

private:
    Face face_;
};

// The fields every version of the class info has (ASCII names).
template <class Info> bool fillClassInfo(int32_t at, Info* info) {
    if (info == nullptr || at < 0 || at >= kClassCount) return false;
    // Zeroed first, so fields a caller doesn't fill afterwards reach the host as zeros rather than
    // leftover memory.
    std::memset(info, 0, sizeof *info);
    std::memcpy(info->class_id, kClasses[at].id, sizeof(v3_tuid));
    info->cardinality = kManyInstances;
    copyAscii(info->category, sizeof info->category, kClasses[at].category);
    copyAscii(info->name, sizeof info->name, identity::kName);
    return true;
}

v3_result classInfo(int32_t at, v3_class_info* info) {
    if (!fillClassInfo(at, info)) return kInvalidArg;
    return V3_OK;
}

v3_result classInfo2(int32_t at, v3_class_info_2* info) {
    if (!fillClassInfo(at, info)) return kInvalidArg;
    info->class_flags = 0; // not distributable: processor and controller share one process
    copyAscii(info->sub_categories, sizeof info->sub_categories, kClasses[at].subCategories);
    copyAscii(info->vendor, sizeof info->vendor, kVendor);
    copyAscii(info->version, sizeof info->version, kVersion);
    copyAscii(info->sdk_version, sizeof info->sdk_version, kSdkVersion);
    return V3_OK;
}

// Fills the common fields itself instead of through fillClassInfo, since the name is UTF-16 here.
// The 64 passed to copyUtf16 counts characters; sizeof would count bytes, twice as many.
v3_result classInfo3(int32_t at, v3_class_info_3* info) {
    if (info == nullptr || at < 0 || at >= kClassCount) return kInvalidArg;
    std::memset(info, 0, sizeof *info);
    std::memcpy(info->class_id, kClasses[at].id, sizeof(v3_tuid));
    info->cardinality = kManyInstances;
    copyAscii(info->category, sizeof info->category, kClasses[at].category);
    copyUtf16(info->name, 64, identity::kName);
    info->class_flags = 0;
    copyAscii(info->sub_categories, sizeof info->sub_categories, kClasses[at].subCategories);
    copyUtf16(info->vendor, 64, kVendor);
    copyUtf16(info->version, 64, kVersion);
    copyUtf16(info->sdk_version, 64, kSdkVersion);
    return V3_OK;
}

// A new object starts with one reference. When queryInterface succeeds the count goes to 2 and the
// release below brings it back to 1, the caller's; when it fails the release brings it to 0 and
// deletes the object, with *out left null.
v3_result createInstance(const v3_tuid classId, const v3_tuid iid, void** out) {
    if (classId == nullptr || iid == nullptr || out == nullptr) return kInvalidArg;
    *out = nullptr;
    Object* made = nullptr;
    if (sameId(classId, kProcessorClassId))
        made = new Processor;
    else if (sameId(classId, kControllerClassId))
        made = new Controller;
    else
        return kNoInterface;
    const v3_result r = made->queryInterface(iid, out);
    made->release(); // the reference the caller got, if any, keeps it
    return r;
}

// Hosts call by position, so the blocks must stay in this order: the unknown methods, then factory
// versions 1, 2 and 3. The entries ignore their first argument because the factory keeps no state
// of its own.
const v3_plugin_factory_cpp kFactoryTable = {
    VST3_UNKNOWN_METHODS,
    {
        [](void*, v3_factory_info* info) -> v3_result {
            if (info == nullptr) return kInvalidArg;
            std::memset(info, 0, sizeof *info);
            copyAscii(info->vendor, sizeof info->vendor, kVendor);
            info->flags = kUnicodeFlag;
            return V3_OK;
        },
        [](void*) { return kClassCount; },
        [](void*, int32_t at, v3_class_info* info) { return classInfo(at, info); },
        [](void*, const v3_tuid classId, const v3_tuid iid, void** out) {
            return createInstance(classId, iid, out);
        },
    },
    {[](void*, int32_t at, v3_class_info_2* info) { return classInfo2(at, info); }},
    {
        [](void*, int32_t at, v3_class_info_3* info) { return classInfo3(at, info); },
        [](void*, v3_funknown**) -> v3_result { return V3_OK; },
    },
};

Factory::Factory() : face_{&kFactoryTable, this} {}

// One factory for the module's lifetime (destroyed when it is unloaded).
Factory& factory() {
    // Made on the first call. Its initial reference is never given away, so balanced host calls
    // can't bring the count to 0, where release would delete an object that wasn't allocated with
    // new.
    static Factory instance;
    return instance;
}

} // namespace

} // namespace vst3

#ifdef _WIN32
#define CORVANE_VST3_EXPORT extern "C" __declspec(dllexport)
#else
#define CORVANE_VST3_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// The returned face carries a reference that the host must release, hence the addRef before it.
CORVANE_VST3_EXPORT void* V3_API GetPluginFactory() {
    vst3::Factory& f = vst3::factory();
    f.addRef();
    return f.face();
}

#ifdef _WIN32
// Nothing to prepare: the factory is made when GetPluginFactory is first called. A false here
// would tell the host that loading failed.
CORVANE_VST3_EXPORT bool V3_API InitDll() {
    return true;
}
CORVANE_VST3_EXPORT bool V3_API ExitDll() {
    return true;
}
#else
CORVANE_VST3_EXPORT bool ModuleEntry(void*) {
    return true;
}
CORVANE_VST3_EXPORT bool ModuleExit() {
    return true;
}
#endif
