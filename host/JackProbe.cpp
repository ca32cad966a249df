/*
 * Each question to the JACK server opens a short-lived client, asks through it and closes it
 * again; a failed open gives false or nothing.
 */
#include "JackProbe.h"

#include <jack/jack.h>

namespace {

void silent(const char*) {}

} // namespace

bool jackClientListed(const char* clientName) {
    // JACK keeps these callbacks per process, so they stay in force after the return. Set before
    // the open, they also silence its messages when no server runs.
    jack_set_error_function(&silent);
    jack_set_info_function(&silent);
    jack_status_t status;
    jack_client_t* probe = jack_client_open("Corvane probe", JackNoStartServer, &status);
    if (probe == nullptr) return false;
    char* uuid = jack_get_uuid_for_client_name(probe, clientName);
    const bool listed = uuid != nullptr;
    // JACK allocated the string, so jack_free has to release it.
    if (uuid != nullptr) jack_free(uuid);
    jack_client_close(probe);
    return listed;
}

std::optional<JackServerClock> jackServerClock() {
    jack_set_error_function(&silent);
    jack_set_info_function(&silent);
    jack_status_t status;
    jack_client_t* probe = jack_client_open("Corvane probe", JackNoStartServer, &status);
    if (probe == nullptr) return std::nullopt;
    const JackServerClock clock{static_cast<int>(jack_get_sample_rate(probe)),
                                static_cast<int>(jack_get_buffer_size(probe))};
    jack_client_close(probe);
    return clock;
}
