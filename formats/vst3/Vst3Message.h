#pragma once

#include <map>
#include <string>

#include "Vst3Object.h"

namespace vst3 {

// A message the processor and the controller send each other through their
// connection points (IMessage with its IAttributeList): an id and binary
// attributes. The plug-in makes its own rather than asking the host for
// one, so the pair also talks under hosts that offer no message objects.
//
// Threads: made, sent and read on the host's main thread.
class Message : public Object {
public:
    Message();
    v3_result queryInterface(const v3_tuid iid, void** face) override;
    v3_message** message() { return reinterpret_cast<v3_message**>(&message_); }

    std::string id;
    std::map<std::string, std::string> binaries;
    std::map<std::string, int64_t> integers;

private:
    Face message_;
    Face attributes_;
};

// Sends a message to a connection point, and reads one a peer sent.
void send(v3_connection_point** to, const std::string& id, const std::string& key = {},
          const std::string& bytes = {});
std::string messageId(v3_message** message);
bool messageBinary(v3_message** message, const char* key, std::string& bytes);

} // namespace vst3
