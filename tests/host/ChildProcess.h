#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A program started by a test, stopped by the same test at the latest when
// this object goes away (SIGTERM, then SIGKILL).
class ChildProcess {
public:
    // environment: variables to set (an empty value unsets). Output goes to logPath.
    ChildProcess(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& environment, const std::string& logPath,
                 int extraFd = -1);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    int pid() const { return pid_; }
    bool running();
    // Exit status (or 128 + signal), once it has ended within the timeout.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    void terminate();

private:
    int pid_ = -1;
    std::optional<int> status_;
};
