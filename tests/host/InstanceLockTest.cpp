#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "InstanceLock.h"

namespace fs = std::filesystem;

namespace {

class LockFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-lock-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path lockFile() const { return root_ / "corvane.lock"; }
    fs::path root_;
};

// Tries the lock in a child process: 0 acquired, 1 held elsewhere, 2 unavailable.
int tryInChild(const fs::path& file) {
    const pid_t child = ::fork();
    if (child == 0) {
        InstanceLock lock;
        ::_exit(static_cast<int>(lock.acquire(file)));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST_F(LockFolder, OneHolderAtATimeAndReleasedWhenTheHolderGoes) {
    {
        InstanceLock first;
        ASSERT_EQ(first.acquire(lockFile()), InstanceLock::Result::Acquired);
        EXPECT_EQ(tryInChild(lockFile()), 1);
        InstanceLock second; // the same process opening it again is another holder too
        EXPECT_EQ(second.acquire(lockFile()), InstanceLock::Result::HeldElsewhere);
    }
    EXPECT_EQ(tryInChild(lockFile()), 0);
}

TEST_F(LockFolder, LeftoverFileFromAnEarlierRunDoesNotBlock) {
    // Whatever an earlier run (or an older version) left in the file, such as
    // the process id of a program that runs now, only a live holder counts.
    std::ofstream(lockFile()) << "1\n";
    InstanceLock lock;
    EXPECT_EQ(lock.acquire(lockFile()), InstanceLock::Result::Acquired);
}

TEST_F(LockFolder, HolderThatDiesReleasesTheLock) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        InstanceLock lock;
        const char ok = lock.acquire(lockFile()) == InstanceLock::Result::Acquired ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    EXPECT_EQ(tryInChild(lockFile()), 1);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(tryInChild(lockFile()), 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(LockFolder, MissingFolderMakesTheLockUnavailable) {
    InstanceLock lock;
    EXPECT_EQ(lock.acquire(root_ / "missing" / "corvane.lock"), InstanceLock::Result::Unavailable);
}
