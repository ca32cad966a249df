/*
 * Builds, sends and reads the messages that pass between connection points. One object answers
 * both as message and as attribute list, through two faces that share its reference count. send
 * fills the maps directly, calls the peer's notify and drops its own reference. The receiver reads
 * with messageId and messageBinary, which go through the interface tables alone and so don't
 * depend on the sender's class.
 */
#include "Vst3Message.h"

#include <cstring>

namespace vst3 {

namespace {

const v3_message_cpp kMessageTable = {
    VST3_UNKNOWN_METHODS,
    {
        [](void* self) -> const char* { return vst3::self<Message>(self).id.c_str(); },
        [](void* self, const char* id) { vst3::self<Message>(self).id = id != nullptr ? id : ""; },
        [](void* self) -> v3_attribute_list** {
            // The vst3:: qualifier is needed because the parameter named self hides the function.
            Message& m = vst3::self<Message>(self);
            void* list = nullptr;
            // The list lives as long as the message: no reference is handed out.
            if (m.queryInterface(v3_attribute_list_iid, &list) != V3_OK) return nullptr;
            m.release();
            return static_cast<v3_attribute_list**>(list);
        },
    },
};

const v3_attribute_list_cpp kAttributeTable = {
    VST3_UNKNOWN_METHODS,
    {
        [](void* self, const char* id, int64_t value) -> v3_result {
            if (id == nullptr) return kInvalidArg;
            vst3::self<Message>(self).integers[id] = value;
            return V3_OK;
        },
        [](void* self, const char* id, int64_t* value) -> v3_result {
            auto& values = vst3::self<Message>(self).integers;
            const auto at = id != nullptr ? values.find(id) : values.end();
            // A missing key gives V3_FALSE and leaves the caller's value untouched.
            if (at == values.end() || value == nullptr) return V3_FALSE;
            *value = at->second;
            return V3_OK;
        },
        [](void*, const char*, double) -> v3_result { return kNotImplemented; },
        [](void*, const char*, double*) -> v3_result { return kNotImplemented; },
        [](void*, const char*, const int16_t*) -> v3_result { return kNotImplemented; },
        [](void*, const char*, int16_t*, uint32_t) -> v3_result { return kNotImplemented; },
        [](void* self, const char* id, const void* data, uint32_t size) -> v3_result {
            if (id == nullptr || (data == nullptr && size > 0)) return kInvalidArg;
            // Copies the bytes, replacing an earlier value under the same key, so the sender's
            // buffer need not outlive the call.
            vst3::self<Message>(self).binaries[id].assign(static_cast<const char*>(data), size);
            return V3_OK;
        },
        [](void* self, const char* id, const void** data, uint32_t* size) -> v3_result {
            auto& values = vst3::self<Message>(self).binaries;
            const auto at = id != nullptr ? values.find(id) : values.end();
            // On success the caller gets a pointer into the stored string, not a copy: it holds
            // until the key is set again or the message is destroyed.
            if (at == values.end() || data == nullptr || size == nullptr) return V3_FALSE;
            *data = at->second.data();
            *size = static_cast<uint32_t>(at->second.size());
            return V3_OK;
        },
    },
};

} // namespace

Message::Message() : message_{&kMessageTable, this}, attributes_{&kAttributeTable, this} {}

v3_result Message::queryInterface(const v3_tuid iid, void** face) {
    if (handOut(*this, iid, message_, face, v3_message_iid, v3_funknown_iid)) return V3_OK;
    if (handOut(*this, iid, attributes_, face, v3_attribute_list_iid)) return V3_OK;
    return kNoInterface;
}

void send(v3_connection_point** to, const std::string& id, const std::string& key,
          const std::string& bytes) {
    if (to == nullptr) return;
    auto* message = new Message;
    message->id = id;
    // An empty key sends the id alone, with no attribute.
    if (!key.empty()) message->binaries[key] = bytes;
    // The release that follows drops the only reference made here, so a receiver that wants the
    // message after notify returns must add its own.
    methods(to).notify(to, message->message());
    message->release();
}

std::string messageId(v3_message** message) {
    if (message == nullptr) return {};
    const char* id = methods(message).get_message_id(message);
    // A std::string can't be built from a null pointer, so a missing id becomes an empty one.
    return id != nullptr ? id : "";
}

bool messageBinary(v3_message** message, const char* key, std::string& bytes) {
    v3_attribute_list** list = methods(message).get_attributes(message);
    if (list == nullptr) return false;
    const void* data = nullptr;
    uint32_t size = 0;
    // On failure bytes keeps its old content; on success it gets a copy that outlives the message.
    if (methods(list).get_binary(list, key, &data, &size) != V3_OK) return false;
    bytes.assign(static_cast<const char*>(data), size);
    return true;
}

} // namespace vst3
