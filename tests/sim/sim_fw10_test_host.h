// A test of the 10-gigabit simulated firmware on a simulated host: the host started from a
// description on the virtual clock, its adapters found by name, and their registers read and
// written as the driver would, each access expected to reach the device.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kep_platform.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_host.h"
#include "sim_host_fixture.h"

// Lets the virtual clock run on by the given time.
inline void AdvanceUs(uint64_t microseconds)
{
    uint64_t now = 0;
    KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now);
    KepPlatWaitUntil(now + microseconds * 1000u);
}

class SimFw10HostTest : public ::testing::Test {
protected:
    void StartHost(const std::string &text)
    {
        m_host = std::make_unique<TempSimHost>(text);
        ASSERT_TRUE(m_host->Ok()) << m_host->Error();
        SimClockUseVirtual(true);
    }
    void TearDown() override
    {
        m_host.reset();
        SimClockUseVirtual(false);
    }
    static SimDevice *Device(const std::string &name)
    {
        for (const SimAdapter &adapter : SimHostCurrent().adapters) {
            if (adapter.name == name) {
                return SimDeviceOf(adapter);
            }
        }
        ADD_FAILURE() << "no adapter " << name;
        return nullptr;
    }
    static uint32_t Read(SimDevice *device, uint32_t offset)
    {
        uint32_t value = 0xDEADBEEF;
        EXPECT_TRUE(SimDeviceReadRegister(device, offset, &value)) << std::hex << offset;
        return value;
    }
    static void Write(SimDevice *device, uint32_t offset, uint32_t value)
    {
        EXPECT_TRUE(SimDeviceWriteRegister(device, offset, value)) << std::hex << offset;
    }

    std::unique_ptr<TempSimHost> m_host;
};
