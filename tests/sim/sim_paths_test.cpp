// Host paths map the host's system folders under the host directory and
// never lead out of it.
#include <gtest/gtest.h>

#include "kep_platform.h"
#include "sim_host_fixture.h"

// Each test creates a temporary simulated host and compares the string from KepPlatHostPath with
// an exact expectation, without opening a file. A path in a mapped folder gains the root prefix,
// another path comes back unchanged, and a refused path gives an empty string.
TEST(SimHostPath, MapsSystemFoldersUnderTheHostRoot)
{
    TempSimHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    const std::string root = host.Directory() + "/root";
    // Folder names match as whole components: /variable/x and /procfs stay unchanged although they
    // begin with /var and /proc. Dots are resolved too, so /proc/../etc/passwd ends up under etc.
    struct Case {
        const char *path;
        std::string expected;
    } cases[] = {
        {"/proc/bus/pci", root + "/proc/bus/pci"},
        {"/proc/bus/pci/3b/00.0", root + "/proc/bus/pci/3b/00.0"},
        {"/etc/vmware/esx.conf", root + "/etc/vmware/esx.conf"},
        {"/var/log/revazoza.log", root + "/var/log/revazoza.log"},
        {"/var/run/romsmith.pid", root + "/var/run/romsmith.pid"},
        {"/dev/char/vmkdriver/vmnic0", root + "/dev/char/vmkdriver/vmnic0"},
        {"/var", root + "/var"},
        {"//etc//vmware/./esx.conf", root + "/etc/vmware/esx.conf"},
        {"/proc/../etc/passwd", root + "/etc/passwd"},
        {"/home/user/image.bin", "/home/user/image.bin"},
        {"image.bin", "image.bin"},
        {"proc/bus/pci", "proc/bus/pci"},
        {"/dev/null", "/dev/null"},
        {"/variable/x", "/variable/x"},
        {"/procfs", "/procfs"},
        {"", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.expected, KepPlatHostPath(c.path)) << c.path;
    }
}

TEST(SimHostPath, RefusesComponentsThatClimbOutOfTheRoot)
{
    TempSimHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    // In /proc/../../etc/passwd the first .. cancels proc and the second has nothing left to
    // remove, so the whole path is refused.
    for (const char *path : {"/..", "/../proc/bus/pci", "/proc/../../etc/passwd", "/var/log/../../../../tmp/x",
                             "/etc/vmware/../../.."}) {
        EXPECT_EQ("", KepPlatHostPath(path)) << path;
    }
    EXPECT_EQ("", KepPlatHostPath(nullptr));
}
