#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What corvane-render plays for the same notes and settings: the reference
// the plug-in formats are compared with, sample for sample.
struct StereoSignal {
    std::vector<double> left;
    std::vector<double> right;
    std::string error; // empty when the render worked
};

struct ReferenceRenderJob {
    double sampleRate = 44100.0;
    int64_t frames = 0;
    std::vector<std::string> settings; // "NAME=VALUE"
    std::string eventsText;            // corvane-render's --events format
    std::string stateText;             // empty: start from the defaults
};

StereoSignal renderReference(const std::string& renderExe, const ReferenceRenderJob& job);

// A fresh folder under the temporary folder, removed with the object.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

bool writeTextFile(const std::string& path, const std::string& text);
