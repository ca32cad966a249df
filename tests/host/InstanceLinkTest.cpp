/*
 * Exercises InstanceLink through a real filesystem path: one object listens, the static knock()
 * signals it, and takeRaiseRequest() reports the request and clears it. The checks in the first
 * test depend on their order, since each relies on what earlier calls left at the path.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "InstanceLink.h"

namespace fs = std::filesystem;

TEST(InstanceLink, AKnockReachesTheListenerOnceAndNobodyListeningIsReported) {
    char pattern[] = "/tmp/corvane-link-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path socket = fs::path(pattern) / "corvane.sock";
    EXPECT_FALSE(InstanceLink::knock(socket));
    // A file left by a process that is gone is replaced.
    std::ofstream(socket) << "stale";
    {
        InstanceLink link;
        ASSERT_TRUE(link.listen(socket));
        EXPECT_FALSE(link.takeRaiseRequest());
        // Two knocks before anyone looks merge into one request: the first take returns true, the
        // second false.
        EXPECT_TRUE(InstanceLink::knock(socket));
        EXPECT_TRUE(InstanceLink::knock(socket));
        EXPECT_TRUE(link.takeRaiseRequest());
        EXPECT_FALSE(link.takeRaiseRequest());
    }
    EXPECT_FALSE(fs::exists(socket)) << "the listener removes its socket";
    EXPECT_FALSE(InstanceLink::knock(socket));
    fs::remove_all(pattern);
}

TEST(InstanceLink, APathTooLongForASocketIsRefusedWithoutHarm) {
    InstanceLink link;
    const fs::path longPath = "/tmp/" + std::string(200, 'x') + "/corvane.sock";
    EXPECT_FALSE(link.listen(longPath));
    EXPECT_FALSE(link.takeRaiseRequest());
    EXPECT_FALSE(InstanceLink::knock(longPath));
}
