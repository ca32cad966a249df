#include "SingleInstance.h"

#include <iostream>
#include <system_error>

SingleInstance::SingleInstance(std::filesystem::path folder) : folder_(std::move(folder)) {}

bool SingleInstance::claim() {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    switch (lock_.acquire(lockPath())) {
    case InstanceLock::Result::Acquired:
        return true;
    case InstanceLock::Result::HeldElsewhere:
        // The first instance may still be starting and not listen yet; then
        // its window comes up by itself.
        InstanceLink::knock(linkPath());
        return false;
    case InstanceLock::Result::Unavailable:
        std::cerr << "Corvane: cannot lock " << lockPath()
                  << "; a second start will not be noticed\n";
        return true;
    }
    return true;
}

void SingleInstance::listen() {
    link_.listen(linkPath());
}
