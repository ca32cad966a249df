#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iostream>
#include <pthread.h>
#include <string>
#include <unistd.h>

#include "Drivers.h"
#include "RtAudioBackend.h"

namespace {

void* writeALine(void*) {
    std::cerr << "RtApiJack: the Jack server is shutting down this client" << std::endl;
    return nullptr;
}

// What libjack does to RtAudio's shutdown handler when the server quits: the
// thread writing to std::cerr is cancelled inside the write. Here the write
// blocks on a full pipe, so the cancellation lands in it every time.
void cancelAWriterInsideStdCerr() {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    ::fcntl(pipeFds[1], F_SETFL, O_NONBLOCK);
    const char block[4096] = {};
    while (::write(pipeFds[1], block, sizeof block) > 0) {
    }
    ASSERT_EQ(errno, EAGAIN);
    ::fcntl(pipeFds[1], F_SETFL, 0);
    const int savedStderr = ::dup(2);
    ::dup2(pipeFds[1], 2);
    pthread_t writer;
    ASSERT_EQ(::pthread_create(&writer, nullptr, &writeALine, nullptr), 0);
    ::pthread_cancel(writer);
    ::pthread_join(writer, nullptr);
    ::dup2(savedStderr, 2);
    ::close(savedStderr);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

} // namespace

// The program's "audio stopped" line comes after RtAudio's own; it must not
// be lost because libjack cancelled RtAudio's thread in the middle of a write.
TEST(RtAudioBackend, StoppingTheStreamMakesStdCerrUsableAgainAfterACancelledWriter) {
    cancelAWriterInsideStdCerr();
    ASSERT_TRUE(std::cerr.bad()) << "a writer cancelled inside std::cerr leaves it bad";
    RtAudioBackend backend(drivers::kLowLatency);
    backend.stopStream();
    testing::internal::CaptureStderr();
    std::cerr << "Corvane: audio stopped\n";
    const std::string written = testing::internal::GetCapturedStderr();
    std::cerr.clear(); // whatever happened above, the test program's own output
    EXPECT_EQ(written, "Corvane: audio stopped\n");
}
