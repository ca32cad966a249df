#include "JackServer.h"

#include <chrono>
#include <cstdlib>
#include <jack/jack.h>
#include <thread>
#include <vector>

namespace {

void silent(const char*) {}

} // namespace

JackServer::JackServer(std::string name, std::filesystem::path logFolder)
    : name_(std::move(name)), logFolder_(std::move(logFolder)) {}

JackServer::~JackServer() {
    stop();
}

bool JackServer::start() {
    stop();
    ++starts_;
    // Period 256: shorter periods underrun on small virtual machines.
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"jackd", "-n", name_, "-d", "dummy", "-r", "48000", "-p", "256"},
        std::map<std::string, std::string>{},
        (logFolder_ / ("jackd-" + std::to_string(starts_) + ".log")).string());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        jack_status_t status;
        jack_client_t* c =
            jack_client_open("corvane-test-probe", JackOptions(JackNoStartServer | JackServerName),
                             &status, name_.c_str());
        if (c != nullptr) {
            jack_client_close(c);
            return true;
        }
        if (!process_->running()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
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
