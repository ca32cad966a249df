#pragma once

#include <filesystem>

#include "InstanceLink.h"
#include "InstanceLock.h"

// The program's one-instance rule, shared by its front ends: a lock in the
// settings folder held while the program runs, and a link through which a
// later start asks the running instance to come to the front.
//
// User-interface thread only.
class SingleInstance {
public:
    explicit SingleInstance(std::filesystem::path folder);

    // Creates the settings folder and takes the lock. False when another
    // instance holds it: that one has been asked to come to the front, and
    // this start should end (exit status 0). When the lock cannot be taken at
    // all, says so on stderr and goes on as the only instance.
    bool claim();
    // The running instance: listens for later starts (once its window can
    // come up; a start before then ends without knocking anyone).
    void listen();
    // True when one or more later starts knocked since the last call.
    bool takeRaiseRequest() { return link_.takeRaiseRequest(); }

private:
    std::filesystem::path lockPath() const { return folder_ / "corvane.lock"; }
    std::filesystem::path linkPath() const { return folder_ / "corvane.sock"; }

    std::filesystem::path folder_;
    InstanceLock lock_;
    InstanceLink link_; // closed before the lock is released
};
