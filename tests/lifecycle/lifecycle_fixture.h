// Test fixture of the adapter life cycle: a simulated host with one adapter
// per family (device IDs taken from the families' own tables) and one
// function of the maker that no family supports, the OS layer brought up in
// driverless mode, and fresh handle-table, channel and OS-service state.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device_i.h"
#include "device_priv_i.h"
#include "devicegen_i.h"
#include "esxinbasedriver_i.h"
#include "esxinosstate_i.h"
#include "kepos_debug.h"
#include "kepos_system.h"
#include "sim_control.h"
#include "os_state_fixture.h"
#include "sim_host_fixture.h"

// The host: bus 0x10 the 100-gigabit, 0x20 the 40-gigabit, 0x30 the
// 10-gigabit and 0x40 the 1-gigabit adapter, 0x21 a 40-gigabit adapter of
// the module's device class; 0x50 a device of the maker that no family
// module supports.
inline std::string LifecycleHostDescription()
{
    return "[host]\n"
           "sysname = VMkernel\n"
           "\n[adapter sivo]\nfamily = 100g\nlocation = 0000:10:00.0\ndevice = 0x1592\ndriver = sivon\n"
           "subsystem = 0x0002\nserial = 0x0011223344556677\n"
           "\n[adapter dorv]\nfamily = 40g\nlocation = 0000:20:00.0\ndevice = 0x1572\ndriver = dorvn\n"
           "\n[adapter tesk]\nfamily = 10g\nlocation = 0000:30:00.0\ndevice = 0x1563\ndriver = teskn\n"
           "\n[adapter olvi]\nfamily = 1g\nlocation = 0000:40:00.0\ndevice = 0x1EB0\ndriver = xoln\n"
           "\n[adapter dorvclass]\nfamily = 40g\nlocation = 0000:21:00.0\ndevice = 0x1583\ndriver = dorvn\n"
           "\n[adapter other]\nlocation = 0000:50:00.0\ndevice = 0x1209\ndriver = xoln\n";
}

class LifecycleTest : public ::testing::Test {
protected:
    virtual std::string Description() const { return LifecycleHostDescription(); }

    void SetUp() override
    {
        host_ = std::make_unique<TempSimHost>(Description());
        ASSERT_TRUE(host_->Ok()) << host_->Error();
        KepResetLayerStateForTest();
        SimShellClearAnswers();
        SimClockUseVirtual(true);
        _KepSetDebugSyslog(true);
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
    }

    void TearDown() override
    {
        ExitOsStateForTest();
        SimClockUseVirtual(false);
        host_.reset();
    }

    // The enumerated location on a bus (the first one listed).
    KEP_DEVICE_LOCATION LocationOnBus(uint8_t bus)
    {
        uint32_t count = KepGetDeviceCount();
        std::vector<KEP_DEVICE_LOCATION> locations(count ? count : 1);
        EXPECT_EQ(0u, KepScanForDevices(locations.data(), &count));
        for (uint32_t i = 0; i < count && i < locations.size(); i++) {
            if (locations[i].Bus == bus) {
                return locations[i];
            }
        }
        ADD_FAILURE() << "no enumerated function on bus " << static_cast<int>(bus);
        return KEP_DEVICE_LOCATION{};
    }

    // A location as a caller writes it: bus, device and function only.
    static KEP_DEVICE_LOCATION PlainLocation(uint8_t bus)
    {
        KEP_DEVICE_LOCATION location = {};
        location.Bus = bus;
        return location;
    }

    std::unique_ptr<TempSimHost> host_;
};
