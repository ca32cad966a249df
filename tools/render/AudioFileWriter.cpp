/*
 * Streams stereo samples through libsndfile into a temporary file beside the target, then moves
 * that file over the target. The calls run open(), write() for the blocks, then commit(); write()
 * and commit() fail with a message when no file is open. Two members carry the state: a non-null
 * file_ means samples can be written, and a non-empty tempPath_ means there is a file on disk to
 * remove. discard() acts on both, so open(), commit() and the destructor rely on it for cleanup.
 */
#include "AudioFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileReplace.h"

namespace {

// A value outside the four cases falls through to the last return and is written as 32-bit float.
int sndfileFormat(SampleFormat format) {
    switch (format) {
    case SampleFormat::Float32:
        return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    case SampleFormat::Float64:
        return SF_FORMAT_WAV | SF_FORMAT_DOUBLE;
    case SampleFormat::Int16:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case SampleFormat::Int24:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    }
    return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
}

// "out/mix.wav" gives "out" and "mix.wav" gives ".". "/mix.wav" needs its own case, because
// cutting at position 0 would leave an empty string.
std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

AudioFileWriter::~AudioFileWriter() {
    discard();
}

bool AudioFileWriter::open(const std::string& targetPath, SampleFormat format, int sampleRate,
                           std::string& error) {
    // Reopening drops an unfinished file first; otherwise tempPath_ would be overwritten and the
    // old temporary file left behind.
    discard();
    struct stat info {};
    if (stat(targetPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = "cannot write " + targetPath + ": it is a folder";
        return false;
    }
    if (targetPath.empty() || targetPath.back() == '/') {
        error = "cannot write \"" + targetPath + "\": not a file name";
        return false;
    }

    // For "out/mix.wav" the pattern is "out/.mix.wav.XXXXXX". mkstemp replaces the six X
    // characters in place, so it needs a writable, null-terminated copy.
    std::string pattern = folderOf(targetPath) + "/." + baseNameOf(targetPath) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        error = "cannot write " + targetPath + ": " + std::strerror(errno);
        return false;
    }
    // Recorded before libsndfile is involved, so that discard() can remove the file if opening
    // fails.
    tempPath_ = name.data();
    file_replace::giveNewFilePermissions(fd); // mkstemp makes the file private

    SF_INFO sfInfo{};
    sfInfo.samplerate = sampleRate;
    sfInfo.channels = 2;
    sfInfo.format = sndfileFormat(format);
    file_ = sf_open_fd(fd, SFM_WRITE, &sfInfo, SF_TRUE);
    if (file_ == nullptr) {
        error = "cannot write " + targetPath + ": " + sf_strerror(nullptr);
        close(fd);
        discard();
        return false;
    }
    // Integer formats: clip instead of wrapping around when a sample exceeds full scale.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    targetPath_ = targetPath;
    return true;
}

bool AudioFileWriter::write(const double* left, const double* right, int frames,
                            std::string& error) {
    if (file_ == nullptr) {
        error = "no file is open";
        return false;
    }
    interleaved_.resize(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        interleaved_[2 * static_cast<std::size_t>(i)] = left[i];
        interleaved_[2 * static_cast<std::size_t>(i) + 1] = right[i];
    }
    // The count is in frames, not single samples, and a short count is treated as a failure.
    if (sf_writef_double(file_, interleaved_.data(), frames) != frames) {
        error = "writing " + targetPath_ + " failed: " + sf_strerror(file_);
        return false;
    }
    return true;
}

bool AudioFileWriter::commit(std::string& error) {
    if (file_ == nullptr) {
        error = "no file is open";
        return false;
    }
    sf_write_sync(file_);
    const int closed = sf_close(file_);
    // The handle is gone even when closing reports an error, so it is cleared before discard()
    // could close it again.
    file_ = nullptr;
    if (closed != 0) {
        error = "finishing " + targetPath_ + " failed: " + sf_error_number(closed);
        discard();
        return false;
    }
    // An empty string means success. After a failure tempPath_ still names the file, so discard()
    // deletes it.
    if (const std::string failure = file_replace::moveOver(tempPath_, targetPath_);
        !failure.empty()) {
        error = "cannot move the finished file to " + targetPath_ + ": " + failure;
        discard();
        return false;
    }
    tempPath_.clear();
    return true;
}

// Both members are cleared once dealt with, so repeated calls do nothing.
void AudioFileWriter::discard() {
    if (file_ != nullptr) {
        sf_close(file_);
        file_ = nullptr;
    }
    if (!tempPath_.empty()) {
        unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}
