// A simulated host with one 1-gigabit adapter of a chosen MAC type for the
// tests of its NVM side, its register access as every road reaches it, the
// adapter's NVM image words and a run in another process.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "kep_platform.h"
#include "olvi_devids.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_host.h"
#include "sim_host_fixture.h"

namespace fw1nvm {

constexpr uint64_t kMicrosecond = 1000;
constexpr uint64_t kMillisecond = 1000 * kMicrosecond;

// The first device ID the family's table lists for a MAC type.
inline uint16_t DeviceIdOf(uint32_t macType)
{
    for (uint32_t i = 0; i < olvi_device_id_count; i++) {
        if (olvi_device_id_table[i].MacType == macType &&
            olvi_identify_device_id(olvi_device_id_table[i].DeviceId) == olvi_device_id_table[i].DeviceId) {
            return olvi_device_id_table[i].DeviceId;
        }
    }
    return 0;
}

// A host description with adapter a0 of that MAC type and extra keys.
inline std::string Adapter(uint32_t macType, const std::string &extra = std::string())
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "[adapter a0]\nfamily = 1g\nlocation = 0000:40:00.0\ndevice = 0x%04X\ndriver = xoln\n",
                  DeviceIdOf(macType));
    return "[host]\nvirtual_clock = yes\n" + std::string(text) + extra;
}

inline SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }
inline uint32_t Read(uint32_t offset)
{
    uint32_t value = 0;
    EXPECT_TRUE(SimDeviceReadRegister(Device(), offset, &value));
    return value;
}
inline void Write(uint32_t offset, uint32_t value) { EXPECT_TRUE(SimDeviceWriteRegister(Device(), offset, value)); }
inline void Wait(uint64_t nanoseconds) { KepPlatWaitUntil(SimClockNow() + nanoseconds); }

// A word of the adapter's NVM image (its state file, as the next process finds it).
inline uint16_t ImageWord(const TempSimHost &host, uint32_t byteOffset)
{
    std::ifstream in(host.Directory() + "/state/a0/nvm.bin", std::ios::binary);
    in.seekg(byteOffset);
    unsigned char bytes[2] = {0xFF, 0xFF};
    in.read(reinterpret_cast<char *>(bytes), 2);
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// Runs Change in a child process of its own simulation state, which
// releases its devices before it ends: true when Change returned true.
inline bool InAnotherProcess(const std::function<bool()> &Change)
{
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        SimHostReload();
        const bool changed = Change();
        SimHostReload();
        _exit(changed ? 0 : 1);
    }
    int status = -1;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The fixture: a virtual clock and one host at a time.
class NvmHostTest : public ::testing::Test
{
protected:
    void SetUp() override { SimClockUseVirtual(true); }
    void TearDown() override
    {
        host_.reset();
        SimClockUseVirtual(false);
    }
    void Start(const std::string &description, const std::map<std::string, std::string> &files = {})
    {
        host_.reset();
        host_ = std::make_unique<TempSimHost>(description, files);
        ASSERT_TRUE(host_->Ok()) << host_->Error();
    }
    std::unique_ptr<TempSimHost> host_;
};

} // namespace fw1nvm
