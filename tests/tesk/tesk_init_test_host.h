// A test on a simulated host: the host written out from its description, the access layer started
// afresh on it with the virtual clock, and all of it stopped again after the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kepos_system.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_host_fixture.h"
#include "tesk_sim_writes.h"

// A VMkernel host with the virtual clock and one simulated J63 adapter
// ("j63", bus 0x61, the default flash).
inline constexpr char kTeskJ63SimHost[] =
    "[host]\n"
    "sysname = VMkernel\n"
    "virtual_clock = yes\n"
    "\n[adapter j63]\nfamily = 10g\nlocation = 0000:61:00.0\ndevice = 0x57AE\ndriver = teskn\n";

class TeskOnSimHost : public ::testing::Test {
protected:
    explicit TeskOnSimHost(const char *HostText) : hostText_(HostText) {}
    void SetUp() override
    {
        host_ = std::make_unique<TempSimHost>(hostText_);
        ASSERT_TRUE(host_->Ok()) << host_->Error();
        KepResetLayerStateForTest();
        SimClockUseVirtual(true);
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
    }
    void TearDown() override
    {
        ExitOsStateForTest();
        SimClockUseVirtual(false);
        host_.reset();
    }
    // Sets a fault switch of an adapter and brings the access layer up
    // afresh on the reloaded host.
    void SetFault(const std::string &Name, const char *Value)
    {
        ExitOsStateForTest();
        ASSERT_TRUE(host_->SetFault(Name, Value != nullptr ? Value : "off"));
        Restart();
    }
    // The access layer started again on the host read back from its files.
    void Restart()
    {
        ExitOsStateForTest();
        host_->Reload();
        KepResetLayerStateForTest();
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
    }
    // Puts a value straight into a simulated adapter's stored register file
    // (past the family model).
    static void Store(uint8_t Bus, uint32_t Offset, uint32_t Value)
    {
        ASSERT_TRUE(SimDeviceStoreRegister(TeskSimDevice(Bus), Offset, Value));
    }
    static KEP_DEVICE_LOCATION OnBus(uint8_t Bus)
    {
        KEP_DEVICE_LOCATION location = {};
        location.Bus = Bus;
        return location;
    }
    const char *hostText_;
    std::unique_ptr<TempSimHost> host_;
};
