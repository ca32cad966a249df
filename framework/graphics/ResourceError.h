#pragma once

#include <stdexcept>
#include <string>

// A bitmap or font file that is missing, unreadable or damaged. The message
// names the file and says what went wrong.
class ResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
