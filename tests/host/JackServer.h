#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "ChildProcess.h"

// A private JACK server with the dummy driver (48000 Hz, period 256) that a
// test can stop and start again under the same name. Its log goes next to the
// test's other logs; every start appends a numbered log.
class JackServer {
public:
    JackServer(std::string name, std::filesystem::path logFolder);
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    const std::string& name() const { return name_; }
    // Starts jackd and waits until a client can connect (at most 10 s).
    bool start();
    // SIGTERM, as a user quitting the server would.
    void stop();

private:
    std::string name_;
    std::filesystem::path logFolder_;
    std::unique_ptr<ChildProcess> process_;
    int starts_ = 0;
};

// Makes the test's own JACK clients (recorder, MIDI keyboards) talk to this
// server and keeps libjack quiet.
void useJackServer(const std::string& name);
