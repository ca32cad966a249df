/*
 * Runs jackd as a child process and tells by connecting to it whether it is up. A start ends the
 * previous child, takes the machine-wide lock, then launches under the name kept from an earlier
 * start or tries the pool in order. The launch polls with a short-lived client until the server
 * answers, the child exits or ten seconds pass.
 */
#include "JackServer.h"

#include <chrono>
#include <cstdlib>
#include <jack/jack.h>
#include <thread>
#include <vector>

namespace {

constexpr int kPoolSize = 4;

void silent(const char*) {}

// Whether a server of this name accepts a client.
bool answers(const std::string& server) {
    jack_set_error_function(&silent);
    jack_set_info_function(&silent);
    jack_status_t status;
    jack_client_t* c =
        jack_client_open("corvane-test-probe", JackOptions(JackNoStartServer | JackServerName),
                         &status, server.c_str());
    if (c == nullptr) return false;
    jack_client_close(c);
    return true;
}

} // namespace

JackServer::JackServer(std::filesystem::path logFolder) : logFolder_(std::move(logFolder)) {}

JackServer::~JackServer() {
    stop();
}

bool JackServer::start() {
    stop();
    // Taken before the pool is probed, so that two tests using this lock do not settle on the same
    // name; a restart keeps it.
    if (!jackTests_) jackTests_ = std::make_unique<MachineLock>("corvane-jack-tests");
    if (!name_.empty()) return launch(name_);
    for (int i = 0; i < kPoolSize; ++i) {
        const std::string candidate = "corvane-test-jack-" + std::to_string(i);
        if (answers(candidate)) continue; // another test's server
        if (launch(candidate)) {
            name_ = candidate;
            return true;
        }
    }
    return false;
}

bool JackServer::launch(const std::string& name) {
    // Failed launches count too: if the first candidate fails and the second comes up, the second
    // one's log is jackd-2.log.
    ++starts_;
    // Period 256: shorter periods underrun on small virtual machines.
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"jackd", "-n", name, "-d", "dummy", "-r", "48000", "-p", "256"},
        std::map<std::string, std::string>{},
        (logFolder_ / ("jackd-" + std::to_string(starts_) + ".log")).string());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        // Checked before probing: another server holding the name would answer the probe although
        // this child has exited.
        if (!process_->running()) break; // e.g. the name was taken just now
        if (answers(name)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    stop();
    return false;
}

void JackServer::stop() {
    if (process_) process_->terminate();
    process_.reset();
}

void useJackServer(const std::string& name) {
    ::setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    jack_set_error_function(&silent);
    jack_set_info_function(&silent);
}
