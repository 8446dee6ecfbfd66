// A simulated host with one 1-gigabit adapter on the virtual clock, for the
// emulator's register tests: started for a device ID with lines after the
// adapter's section (faults, a cable), its registers read and written as
// the module's driver reaches them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "sim_control.h"
#include "sim_device.h"
#include "sim_host.h"
#include "sim_host_fixture.h"

class SimFw1RegisterHost : public ::testing::Test {
protected:
    // Extra follows the adapter's section; a running host is replaced.
    void Start(uint16_t DeviceId, const std::string &Extra = std::string())
    {
        m_host.reset();
        char text[200];
        std::snprintf(text, sizeof text,
                      "[host]\nvirtual_clock = yes\n[adapter a0]\nfamily = 1g\nlocation = 0000:40:00.0\n"
                      "device = 0x%04X\ndriver = xoln\n",
                      DeviceId);
        m_host = std::make_unique<TempSimHost>(text + Extra);
        ASSERT_TRUE(m_host->Ok()) << m_host->Error();
    }
    void TearDown() override
    {
        m_host.reset();
        SimClockUseVirtual(false);
    }

    static SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }
    static void Write(uint32_t Offset, uint32_t Value) { ASSERT_TRUE(SimDeviceWriteRegister(Device(), Offset, Value)); }
    static uint32_t Read(uint32_t Offset)
    {
        uint32_t value = 0;
        EXPECT_TRUE(SimDeviceReadRegister(Device(), Offset, &value));
        return value;
    }

    std::unique_ptr<TempSimHost> m_host;
};
