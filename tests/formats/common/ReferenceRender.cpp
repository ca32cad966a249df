/*
 * Runs corvane-render as a child process and reads its WAV file back as two channels of doubles.
 * Events and state travel through files in a scratch folder that lives until the function returns,
 * so they exist for as long as the child and the reader need them. A failed start, a bad exit or
 * an unreadable file gives an error text and empty channels.
 */
#include "ReferenceRender.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

ScratchFolder::ScratchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "corvane-formats-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy. If it
    // fails, path_ stays empty and the destructor removes nothing.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) != nullptr) path_ = name.data();
}

ScratchFolder::~ScratchFolder() {
    // With an error code a failed removal is not thrown, which in a destructor would end the
    // program.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

bool writeTextFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

StereoSignal renderReference(const std::string& renderExe, const ReferenceRenderJob& job) {
    StereoSignal result;
    ScratchFolder scratch;
    const std::string wav = scratch.file("reference.wav");
    std::vector<std::string> args = {
        renderExe,
        "-o",
        wav,
        "--format",
        "f64",
        "--rate",
        std::to_string(static_cast<int>(job.sampleRate)),
        "--seconds",
        std::to_string(static_cast<double>(job.frames) / job.sampleRate)};
    for (const auto& s : job.settings) {
        args.push_back("--set");
        args.push_back(s);
    }
    if (!job.eventsText.empty()) {
        writeTextFile(scratch.file("events.txt"), job.eventsText);
        args.push_back("--events");
        args.push_back(scratch.file("events.txt"));
    }
    if (!job.stateText.empty()) {
        writeTextFile(scratch.file("state.corvane"), job.stateText);
        args.push_back("--state");
        args.push_back(scratch.file("state.corvane"));
    }
    // The pointers lead into the strings of args, so args must not change from here on.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, renderExe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        result.error = "cannot start " + renderExe;
        return result;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code, so WIFEXITED is asked first.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        result.error = "corvane-render failed";
        return result;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
    if (file == nullptr || info.channels != 2) {
        result.error = "cannot read the reference render";
        if (file != nullptr) sf_close(file);
        return result;
    }
    // Samples alternate left and right: frame 3 is at indices 6 and 7.
    std::vector<double> interleaved(static_cast<std::size_t>(info.frames) * 2);
    sf_readf_double(file, interleaved.data(), info.frames);
    sf_close(file);
    for (sf_count_t i = 0; i < info.frames; ++i) {
        result.left.push_back(interleaved[2 * static_cast<std::size_t>(i)]);
        result.right.push_back(interleaved[2 * static_cast<std::size_t>(i) + 1]);
    }
    return result;
}
