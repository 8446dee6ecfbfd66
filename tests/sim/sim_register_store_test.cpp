// The stored register file shared by every process of a simulated host:
// a value written is seen by another process at once and survives a
// process killed before it released the device; registers.txt is written
// only when a process that changed a value releases the device, and the
// edits a test or user makes to it are taken in.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "sim_control.h"
#include "sim_device.h"
#include "sim_host.h"
#include "sim_host_fixture.h"

namespace {
const char kHost[] = "[host]\nvirtual_clock = yes\n"
                     "[adapter nic0]\nlocation = 0000:01:00.0\ndevice = 0x7E50\ndriver = teskn\nfamily = test\n"
                     "[adapter nic1]\nlocation = 0000:02:00.0\ndevice = 0x7E50\ndriver = xoln\nfamily = test\n";

std::string ReadWhole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

SimDevice *Nic(size_t index) { return SimDeviceOf(SimHostCurrent().adapters.at(index)); }

// Runs Change in a child process that loads the same host afresh and then
// dies by SIGKILL, as a tool killed in the middle of a run: true when Change
// held and the child was killed.
bool InAKilledProcess(const std::function<bool(SimDevice *)> &Change)
{
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        SimHostReload();
        if (!Change(Nic(0))) {
            _exit(1);
        }
        kill(getpid(), SIGKILL);
        _exit(2);
    }
    int status = -1;
    return child > 0 && waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

class SimRegisterStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host_.Ok()) << host_.Error(); }
    std::string Text(const char *adapter = "nic0") const
    {
        return ReadWhole(host_.Directory() + "/state/" + adapter + "/registers.txt");
    }
    void WriteText(const std::string &text, std::ios::openmode mode = std::ios::trunc)
    {
        std::ofstream(host_.Directory() + "/state/nic0/registers.txt", std::ios::binary | std::ios::out | mode)
            << text;
    }
    TempSimHost host_{kHost};
};

TEST_F(SimRegisterStoreTest, AValueWrittenByAKilledProcessIsSeenAtOnceAndKept)
{
    ASSERT_TRUE(SimDeviceStoreRegister(Nic(0), 0x5200, 0x11));
    EXPECT_EQ(0x11u, SimDeviceStoredRegister(Nic(0), 0x5200));
    // A process that holds the device sees what another one wrote, at the
    // next access: a changed value and an offset written for the first time.
    ASSERT_TRUE(InAKilledProcess([](SimDevice *device) {
        return SimDeviceStoredRegister(device, 0x5200) == 0x11 && SimDeviceStoreRegister(device, 0x5200, 0x22) &&
               SimDeviceStoreRegister(device, 0x5300, 0x33);
    }));
    EXPECT_EQ(0x22u, SimDeviceStoredRegister(Nic(0), 0x5200));
    EXPECT_EQ(0x33u, SimDeviceStoredRegister(Nic(0), 0x5300));
    EXPECT_TRUE(SimDeviceHasStoredRegister(Nic(0), 0x5300));
    EXPECT_FALSE(SimDeviceHasStoredRegister(Nic(0), 0x5304));
    EXPECT_EQ(0u, SimDeviceStoredRegister(Nic(1), 0x5300)) << "another adapter's register";
    // The killed process wrote no registers.txt; the next process finds the
    // values, and a release writes them out.
    EXPECT_EQ(std::string::npos, Text().find("0x00000022")) << Text();
    host_.Reload();
    EXPECT_EQ("0x00005200 = 0x00000022\n0x00005300 = 0x00000033\n", Text());
    EXPECT_EQ(0x33u, SimDeviceStoredRegister(Nic(0), 0x5300));
    EXPECT_EQ("", Text("nic1"));
}

TEST_F(SimRegisterStoreTest, WritesLeaveTheTextUntilAChangingProcessReleasesTheDevice)
{
    for (uint32_t i = 0; i < 20000; i++) {
        ASSERT_TRUE(SimDeviceStoreRegister(Nic(0), 0x5200 + 4 * (i % 64), i));
    }
    EXPECT_EQ("", Text()) << "the text is written at the release, not at each write";
    host_.Reload();
    const std::string text = Text();
    EXPECT_EQ(64 * 24u, text.size());
    EXPECT_EQ(0, text.rfind("0x00005200 = 0x00004e00\n0x00005204 = 0x00004e01\n", 0)) << text;
    // A process that only reads, or writes the values already there, leaves
    // the file as it is (the same file).
    struct stat before = {}, after = {};
    ASSERT_EQ(0, stat((host_.Directory() + "/state/nic0/registers.txt").c_str(), &before));
    EXPECT_EQ(19999u, SimDeviceStoredRegister(Nic(0), 0x527C));
    ASSERT_TRUE(SimDeviceStoreRegister(Nic(0), 0x527C, 19999));
    host_.Reload();
    ASSERT_EQ(0, stat((host_.Directory() + "/state/nic0/registers.txt").c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(text, Text());
}

TEST_F(SimRegisterStoreTest, EditsOfTheTextAreTakenIn)
{
    ASSERT_TRUE(SimDeviceStoreRegister(Nic(0), 0x10, 1));
    host_.Reload();
    ASSERT_EQ("0x00000010 = 0x00000001\n", Text());
    // Lines appended while a process holds the device and has changed a
    // value: both are there for the next process.
    ASSERT_TRUE(SimDeviceStoreRegister(Nic(0), 0x20, 2));
    WriteText("0x30=0x3\n0x10 = 0x7\n", std::ios::app);
    host_.Reload();
    EXPECT_EQ(7u, SimDeviceStoredRegister(Nic(0), 0x10));
    EXPECT_EQ(2u, SimDeviceStoredRegister(Nic(0), 0x20));
    EXPECT_EQ(3u, SimDeviceStoredRegister(Nic(0), 0x30));
    host_.Reload();
    EXPECT_EQ("0x00000010 = 0x00000007\n0x00000020 = 0x00000002\n0x00000030 = 0x00000003\n", Text());
    // A text written anew is the whole register file.
    WriteText("0x40 = 0x4\n");
    host_.Reload();
    EXPECT_FALSE(SimDeviceHasStoredRegister(Nic(0), 0x10));
    EXPECT_EQ(4u, SimDeviceStoredRegister(Nic(0), 0x40));
    // So is a removed one: no register is stored.
    ASSERT_EQ(0, std::remove((host_.Directory() + "/state/nic0/registers.txt").c_str()));
    host_.Reload();
    EXPECT_FALSE(SimDeviceHasStoredRegister(Nic(0), 0x40));
    EXPECT_FALSE(SimDeviceHasStoredRegister(Nic(0), 0x10));
}

} // namespace
