/*
 * Starts a program with its own environment and log file, then polls for its end and stops it on
 * request or on destruction. The constructor sets pid_, and wait() is where the child is reaped
 * and status_ filled in. Once status_ is set, the other methods leave the pid alone, because the
 * system may give it to another process. A program that cannot be executed still counts as started
 * and ends with status 127.
 */
#include "ChildProcess.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& environment,
                           const std::string& logPath, int extraFd) {
    // Everything the child needs is built before fork.
    std::map<std::string, std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        // Splits at the first equals sign, so "A=b=c" gives A the value "b=c". Entries without one
        // are dropped.
        const char* eq = std::strchr(*e, '=');
        if (eq != nullptr) env[std::string(*e, static_cast<std::size_t>(eq - *e))] = eq + 1;
    }
    for (const auto& [k, v] : environment) {
        if (v.empty())
            env.erase(k);
        else
            env[k] = v;
    }
    std::vector<std::string> envStrings;
    for (const auto& [k, v] : env)
        envStrings.push_back(k + "=" + v);
    // These pointers refer into envStrings, which must not change or go away before the exec.
    std::vector<char*> envp;
    for (auto& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& s : args)
        argp.push_back(s.data());
    argp.push_back(nullptr);

    // Close-on-exec drops this descriptor in the new program; the copies dup2 makes on 1 and 2 do
    // not inherit the flag and stay open.
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = ::fork();
    if (pid_ == 0) {
        // A test that crashes must not leave its servers running.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::setpgid(0, 0);
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
        }
        // Done after the fork, so the flag is cleared in the child's descriptor table and the
        // parent's copy keeps its setting.
        if (extraFd >= 0) {
            const int flags = ::fcntl(extraFd, F_GETFD);
            ::fcntl(extraFd, F_SETFD, flags & ~FD_CLOEXEC);
        }
        ::execvpe(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    if (log >= 0) ::close(log);
}

ChildProcess::~ChildProcess() {
    terminate();
}

bool ChildProcess::running() {
    if (pid_ <= 0 || status_) return false;
    // A zero timeout still polls once, so this also reaps a child that has ended and stores its
    // status.
    return !wait(std::chrono::milliseconds(0));
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
    if (status_ || pid_ <= 0) return status_;
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            // A child ended by SIGTERM (15) gives 143.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        if (std::chrono::steady_clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void ChildProcess::terminate() {
    if (pid_ <= 0 || status_) return;
    ::kill(pid_, SIGTERM);
    if (wait(std::chrono::seconds(5))) return;
    ::kill(pid_, SIGKILL);
    wait(std::chrono::seconds(5));
}
