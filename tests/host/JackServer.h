#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "ChildProcess.h"
#include "MachineLock.h"

// A private JACK server with the dummy driver (48000 Hz, period 256) that a
// test can stop and start again under the same name. Its log goes next to the
// test's other logs; every start writes a numbered log.
//
// The name comes from a small fixed pool, the first one no running server
// answers to. jackd sometimes dies of SIGPIPE when a client goes while it
// shuts down, and then leaves its entry in the machine's table of JACK
// servers, which holds eight; a later server of the same name takes the stale
// entry back, one of a new name needs a free one. Unique names would fill the
// table after a few such deaths and stop every server on the machine.
class JackServer {
public:
    explicit JackServer(std::filesystem::path logFolder);
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // Empty until the first successful start.
    const std::string& name() const { return name_; }
    // Starts jackd and waits until a client can connect (at most 10 s).
    bool start();
    // SIGTERM, as a user quitting the server would.
    void stop();

private:
    bool launch(const std::string& name);

    // Held from the first start until this server object goes (see MachineLock).
    std::unique_ptr<MachineLock> jackTests_;
    std::string name_;
    std::filesystem::path logFolder_;
    std::unique_ptr<ChildProcess> process_;
    int starts_ = 0;
};

// Makes the test's own JACK clients (recorder, MIDI keyboards) talk to this
// server and keeps libjack quiet.
void useJackServer(const std::string& name);
