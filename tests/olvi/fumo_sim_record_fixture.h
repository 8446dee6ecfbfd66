// A 1-gigabit shared-code record over the simulated host's first adapter:
// the host (virtual clock) built from a description, a record whose MAC
// register slots reach the simulated device, and the PHY registers the
// model holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "fumo_api.h"
#include "fumo_hw.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw1_phy.h"
#include "sim_host.h"
#include "sim_host_fixture.h"
#include "test_adapter.h"

class FumoSimRecordTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        m_host.reset();
        SimClockUseVirtual(false);
    }

    // The section of one 1-gigabit adapter of DeviceId.
    static std::string AdapterSection(uint16_t DeviceId)
    {
        char text[200];
        std::snprintf(text, sizeof text,
                      "[adapter a0]\nfamily = 1g\nlocation = 0000:40:00.0\ndevice = 0x%04X\ndriver = xoln\n", DeviceId);
        return text;
    }

    // A host of Description on the virtual clock, Files in its directory,
    // and m_hw a fresh record reaching its first adapter.
    void StartHost(const std::string &Description, const std::map<std::string, std::string> &Files = {})
    {
        m_host.reset();
        m_host = std::make_unique<TempSimHost>("[host]\nvirtual_clock = yes\n" + Description, Files);
        ASSERT_TRUE(m_host->Ok()) << m_host->Error();
        SimClockUseVirtual(true);
        m_adapter.Table().ReadMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value) -> KEP_STATUS {
            return SimDeviceReadRegister(Device(), Offset, Value) ? KEP_SUCCESS : KEP_STATUS_HARDWARE_FAILURE;
        };
        m_adapter.Table().WriteMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value) -> KEP_STATUS {
            return SimDeviceWriteRegister(Device(), Offset, Value) ? KEP_SUCCESS : KEP_STATUS_HARDWARE_FAILURE;
        };
        m_hw = fumo_hw{};
        m_hw.back = m_adapter.Record();
        m_hw.hw_addr = m_window;
    }

    static SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }

    // A register of the PHY at address 1 as the model holds it.
    static uint16_t Held(uint32_t Page, uint32_t Reg)
    {
        uint16_t value = 0;
        EXPECT_TRUE(SimFw1PhyRegister(Device(), 1, Page, Reg, &value));
        return value;
    }

    std::unique_ptr<TempSimHost> m_host;
    TestAdapter m_adapter;
    fumo_hw m_hw{};
    uint8_t m_window[4] = {};
};
