// The NVM owner a host's processes share: taking and giving back the NVM
// around every chunk costs a write of the owner file only when the NVM
// changes hands, while a given-back NVM is free to every other agent of the
// process and the file is given back when the process exits.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "sim_control.h"
#include "sim_fw_nvm_owner.h"
#include "sim_host.h"
#include "sim_host_fixture.h"

namespace {

const char kHost[] = "[host]\nuid = 0\n[adapter port0]\nfamily = 40g\nlocation = 0000:5e:00.0\n"
                     "device = 0x1572\ndriver = dorvn\n";
constexpr uint64_t kHoldMs = 180000;

std::string OwnerFile(const TempSimHost &host) { return host.Directory() + "/state/port0/nvm_owner.txt"; }

// The identity of the owner file (its inode), 0 when there is none.
ino_t OwnerInode(const TempSimHost &host)
{
    struct stat info = {};
    return stat(OwnerFile(host).c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST(SimFwNvmOwner, ChunksOfOneAgentWriteTheOwnerOnce)
{
    TempSimHost host(kHost);
    ASSERT_TRUE(host.Ok()) << host.Error();
    const SimAdapter &adapter = SimHostCurrent().adapters.at(0);
    const std::string agent = SimFwAgentName(1);
    std::set<ino_t> files;
    uint64_t now = 1000;
    for (int chunk = 0; chunk < 50; ++chunk, now += 10) {
        uint64_t left = 0;
        ASSERT_EQ(SIM_FW_NVM_GRANTED, SimFwRequestNvmOwner(adapter, agent, true, kHoldMs, now, &left)) << chunk;
        EXPECT_GT(left, kHoldMs / 2);
        EXPECT_TRUE(SimFwNvmHeldBy(adapter, agent, true, now)) << chunk;
        files.insert(OwnerInode(host));
        ASSERT_TRUE(SimFwReleaseNvmOwner(adapter, agent, now)) << chunk;
        EXPECT_FALSE(SimFwNvmHeldBy(adapter, agent, true, now)) << chunk;
        EXPECT_TRUE(SimFwLoadNvmOwner(adapter, now).agent.empty()) << chunk;
        files.insert(OwnerInode(host));
    }
    // One file written at the first grant, neither replaced nor removed.
    EXPECT_EQ(1u, files.size());
    EXPECT_EQ(0u, files.count(0));
}

// A given-back NVM is free to the process's other agents at once, and the
// file then names the new owner; an agent's own request after its release
// is a new grant, not a request of what it still holds.
TEST(SimFwNvmOwner, GivenBackNvmIsFreeToEveryAgentOfTheProcess)
{
    TempSimHost host(kHost);
    ASSERT_TRUE(host.Ok()) << host.Error();
    const SimAdapter &adapter = SimHostCurrent().adapters.at(0);
    const std::string first = SimFwAgentName(1);
    const std::string second = SimFwAgentName(2);
    uint64_t left = 0;
    ASSERT_EQ(SIM_FW_NVM_GRANTED, SimFwRequestNvmOwner(adapter, first, true, kHoldMs, 1000, &left));
    EXPECT_EQ(SIM_FW_NVM_HELD_BY_SELF, SimFwRequestNvmOwner(adapter, first, true, kHoldMs, 1001, &left));
    EXPECT_EQ(SIM_FW_NVM_HELD_BY_OTHER, SimFwRequestNvmOwner(adapter, second, false, 3000, 1002, &left));
    ASSERT_TRUE(SimFwReleaseNvmOwner(adapter, first, 1003));
    ASSERT_EQ(SIM_FW_NVM_GRANTED, SimFwRequestNvmOwner(adapter, second, false, 3000, 1004, &left));
    EXPECT_EQ(second, SimFwLoadNvmOwner(adapter, 1005).agent);
    std::string text;
    ASSERT_TRUE(SimReadFile(OwnerFile(host), &text));
    EXPECT_NE(std::string::npos, text.find("agent = " + second + "\n")) << text;
    EXPECT_NE(std::string::npos, text.find("access = read\n")) << text;
    EXPECT_FALSE(SimFwReleaseNvmOwner(adapter, first, 1006)); // the other agent holds it
    ASSERT_TRUE(SimFwReleaseNvmOwner(adapter, second, 1007));
    ASSERT_EQ(SIM_FW_NVM_GRANTED, SimFwRequestNvmOwner(adapter, first, true, kHoldMs, 1008, &left));
    EXPECT_EQ(first, SimFwLoadNvmOwner(adapter, 1009).agent);
}

// A change by another process (here simhost hold's record written in the
// file) is seen at once: the given-back record is not taken back.
TEST(SimFwNvmOwner, AnotherProcessesRecordIsSeenAfterARelease)
{
    TempSimHost host(kHost);
    ASSERT_TRUE(host.Ok()) << host.Error();
    const SimAdapter &adapter = SimHostCurrent().adapters.at(0);
    const std::string agent = SimFwAgentName(1);
    uint64_t left = 0;
    ASSERT_EQ(SIM_FW_NVM_GRANTED, SimFwRequestNvmOwner(adapter, agent, true, kHoldMs, 1000, &left));
    ASSERT_TRUE(SimFwReleaseNvmOwner(adapter, agent, 1001));
    ASSERT_TRUE(SimWriteFile(OwnerFile(host), "agent = 1.beef/0\naccess = write\ngranted_ms = 1002\n"
                                              "hold_ms = 5000\nrenews = no\n"));
    EXPECT_EQ(SIM_FW_NVM_HELD_BY_OTHER, SimFwRequestNvmOwner(adapter, agent, true, kHoldMs, 1003, &left));
    EXPECT_EQ(4999u, left);
}

// The process that gave the NVM back leaves no owner behind when it exits.
TEST(SimFwNvmOwner, AnExitGivesTheFileBack)
{
    TempSimHost host(kHost);
    ASSERT_TRUE(host.Ok()) << host.Error();
    const SimAdapter &adapter = SimHostCurrent().adapters.at(0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string agent = SimFwAgentName(1);
        uint64_t left = 0;
        bool ok = SimFwRequestNvmOwner(adapter, agent, true, kHoldMs, 1000, &left) == SIM_FW_NVM_GRANTED &&
                  SimFwReleaseNvmOwner(adapter, agent, 1001);
        std::exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ(0u, OwnerInode(host)) << "the owner file is still there";
}

} // namespace
