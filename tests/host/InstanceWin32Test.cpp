/*
 * Checks on Windows that a lock and a link are each tied to the folder in the path they are given.
 * Both tests build paths from the temp folder and the process id, then use scopes to end the first
 * holder or listener and check that its claim ends with it.
 */
#include <windows.h>

#include <cwctype>
#include <filesystem>
#include <gtest/gtest.h>

#include "InstanceLink.h"
#include "InstanceLock.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own per test run: the kernel objects are named after it.
fs::path uniqueFolder(const char* what) {
    // Only the path is built here; the tests expect acquire() and listen() to succeed without
    // creating the folder first.
    return fs::temp_directory_path() /
           ("corvane-" + std::string(what) + "-" + std::to_string(GetCurrentProcessId()));
}

} // namespace

TEST(InstanceLockWin32, OneHolderPerSettingsFolderWhateverTheCaseOfItsPath) {
    const fs::path lockFile = uniqueFolder("lock") / "corvane.lock";
    {
        InstanceLock first;
        ASSERT_EQ(first.acquire(lockFile), InstanceLock::Result::Acquired);
        InstanceLock second;
        EXPECT_EQ(second.acquire(lockFile), InstanceLock::Result::HeldElsewhere);
        // Windows paths name the same folder in any case.
        InstanceLock upper;
        std::wstring shouted = lockFile.parent_path().wstring();
        // Only the folder part is upper-cased; the file name is appended unchanged.
        for (auto& c : shouted)
            c = static_cast<wchar_t>(towupper(c));
        EXPECT_EQ(upper.acquire(fs::path(shouted) / "corvane.lock"),
                  InstanceLock::Result::HeldElsewhere);
        InstanceLock elsewhere;
        // Succeeds while first still holds its own lock, so holders in different folders do not
        // exclude each other.
        EXPECT_EQ(elsewhere.acquire(uniqueFolder("lock-other") / "corvane.lock"),
                  InstanceLock::Result::Acquired);
    }
    // The holder is gone: the next start is the one instance.
    InstanceLock next;
    EXPECT_EQ(next.acquire(lockFile), InstanceLock::Result::Acquired);
}

TEST(InstanceLinkWin32, AKnockReachesTheListenerOnceAndNobodyListeningIsReported) {
    const fs::path socket = uniqueFolder("link") / "corvane.sock";
    EXPECT_FALSE(InstanceLink::knock(socket));
    {
        InstanceLink link;
        ASSERT_TRUE(link.listen(socket));
        EXPECT_FALSE(link.takeRaiseRequest());
        EXPECT_TRUE(InstanceLink::knock(socket));
        EXPECT_TRUE(InstanceLink::knock(socket));
        EXPECT_TRUE(link.takeRaiseRequest());
        EXPECT_FALSE(link.takeRaiseRequest());
        // The link is still listening here, but on another folder's path, so this knock must find
        // nobody.
        EXPECT_FALSE(InstanceLink::knock(uniqueFolder("link-other") / "corvane.sock"));
    }
    EXPECT_FALSE(InstanceLink::knock(socket));
}
