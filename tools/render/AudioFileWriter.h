#pragma once

#include <string>
#include <vector>

#include "RenderOptions.h"

typedef struct sf_private_tag SNDFILE;

// Writes a two-channel WAV file so that the target path only ever holds a
// complete file: samples go to a temporary file in the same folder, which is
// renamed over the target on commit() and removed if the writer is destroyed
// without a commit.
class AudioFileWriter {
public:
    AudioFileWriter() = default;
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // Creates the temporary file; false with a message when the target cannot
    // be written (missing folder, no permission, a folder of that name).
    bool open(const std::string& targetPath, SampleFormat format, int sampleRate,
              std::string& error);
    // Interleaves and writes one block; false with a message on a write error.
    bool write(const double* left, const double* right, int frames, std::string& error);
    // Finishes the file and moves it into place.
    bool commit(std::string& error);
    // Drops the temporary file (also done by the destructor).
    void discard();

private:
    SNDFILE* file_ = nullptr;
    std::string targetPath_;
    std::string tempPath_;
    std::vector<double> interleaved_;
};
