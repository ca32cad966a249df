#pragma once

#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "MachineLock.h"
#include "StandaloneFixture.h"

// Whether a client can connect to the JACK server of that name, tried until
// the timeout passes.
inline bool waitForJack(const std::string& server, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        jack_status_t status;
        jack_client_t* c =
            jack_client_open("corvane-test-probe", JackOptions(JackNoStartServer | JackServerName),
                             &status, server.c_str());
        if (c != nullptr) {
            jack_client_close(c);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Whether the ALSA sequencer opens here: then corvane's MIDI goes through it,
// not through JACK MIDI.
inline void ignoreAlsa(const char*, int, const char*, int, const char*, ...) {}

inline bool alsaSequencerOpens() {
    snd_lib_error_set_handler(&ignoreAlsa);
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) return false;
    snd_seq_close(seq);
    return true;
}

// The whole program against a JACK server of its own with the dummy driver
// (48000 Hz, period 256: shorter periods underrun on small virtual machines).
// The test's own JACK clients (recorders, keyboards, senders) use that server
// too. A test that owns clients resets them in its TearDown after the
// programs (apps_.clear()) and before calling this TearDown, which stops the
// programs first, while their server still runs, then the server.
class StandaloneJackFixture : public StandaloneFixture {
protected:
    void SetUp() override {
        StandaloneFixture::SetUp();
        if (HasFatalFailure()) return;
        server_ = "corvane-e2e-" + std::to_string(::getpid());
        ::setenv("JACK_DEFAULT_SERVER", server_.c_str(), 1);
        ::setenv("JACK_NO_START_SERVER", "1", 1);
        jack_set_error_function(&silent);
        jack_set_info_function(&silent);
        jackd_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"jackd", "-n", server_, "-d", "dummy", "-r", "48000", "-p",
                                     "256"},
            std::map<std::string, std::string>{}, (root_ / "jackd.log").string());
        // Generous: under the sanitizer build on a loaded machine jackd can take a while.
        ASSERT_TRUE(waitForJack(server_, std::chrono::seconds(30))) << "jackd did not start";
    }

    void TearDown() override {
        apps_.clear();
        if (jackd_) jackd_->terminate();
        StandaloneFixture::TearDown();
    }

    // Taken before the server starts, given back after everything stopped.
    MachineLock jackTests_{"corvane-jack-tests"};
    std::string server_;
    std::unique_ptr<ChildProcess> jackd_;

private:
    static void silent(const char*) {}
};
