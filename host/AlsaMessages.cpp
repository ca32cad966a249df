/*
 * Replaces the ALSA library's error handler with one that discards every message.
 */
#include "AlsaMessages.h"

#include <alsa/asoundlib.h>

namespace {

void ignore(const char*, int, const char*, int, const char*, ...) {}

} // namespace

void silenceAlsaLibraryMessages() {
    snd_lib_error_set_handler(&ignore);
}
