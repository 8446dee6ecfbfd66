// Test fixture of the adapter list: a simulated host whose adapters of all
// four families (device IDs from the families' own tables) are described,
// and so enumerated, out of PCI order, beside a function of the maker that
// no family supports; the OS layer is up in driverless mode with fresh
// handle-table, channel and OS-service state.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "broxapi.h"
#include "device_priv_i.h"
#include "esxinbasedriver_i.h"
#include "esxinosstate_i.h"
#include "kepos_system.h"
#include "sim_control.h"
#include "os_state_fixture.h"
#include "sim_host_fixture.h"

// In PCI order: 0000:02:00.0 (100-gigabit), 0000:18:00.0 and .1 (40-gigabit,
// two functions), 0000:3b:00.0 (100-gigabit), 0000:5e:00.0 (1-gigabit),
// 0000:af:00.0 (10-gigabit), 0000:c1:00.0 (a device of the maker that no
// family supports). The host reports every function on segment 0.
inline std::string ShuffledHostDescription()
{
    return "[host]\n"
           "sysname = VMkernel\n"
           "\n[adapter tesk]\nfamily = 10g\nlocation = 0000:af:00.0\ndevice = 0x1563\ndriver = teskn\n"
           "\n[adapter sivo1]\nfamily = 100g\nlocation = 0000:02:00.0\ndevice = 0x1592\ndriver = sivon\n"
           "subsystem = 0x0002\n"
           "\n[adapter dorv1]\nfamily = 40g\nlocation = 0000:18:00.1\ndevice = 0x1572\ndriver = dorvn\n"
           "\n[adapter other]\nlocation = 0000:c1:00.0\ndevice = 0x1209\ndriver = xoln\n"
           "\n[adapter olvi]\nfamily = 1g\nlocation = 0000:5e:00.0\ndevice = 0x1EB0\ndriver = xoln\n"
           "\n[adapter sivo0]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = 0x1592\ndriver = sivon\n"
           "subsystem = 0x0002\n"
           "\n[adapter dorv0]\nfamily = 40g\nlocation = 0000:18:00.0\ndevice = 0x1572\ndriver = dorvn\n";
}

class AdapterListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_ = std::make_unique<TempSimHost>(ShuffledHostDescription());
        ASSERT_TRUE(host_->Ok()) << host_->Error();
        KepResetLayerStateForTest();
        BroxResetLayerStateForTest();
        SimShellClearAnswers();
        SimClockUseVirtual(true);
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
    }

    void TearDown() override
    {
        BroxFreeAdapterList(&list_);
        _BroxSetKepInitializeAdapterForTest(nullptr);
        BroxResetLayerStateForTest();
        ExitOsStateForTest();
        SimClockUseVirtual(false);
        host_.reset();
    }

    // The enumerated location on a bus (the first one listed).
    static KEP_DEVICE_LOCATION LocationOnBus(uint8_t bus, uint32_t function = 0);

    std::unique_ptr<TempSimHost> host_;
    BROX_ADAPTER_LIST list_ = nullptr;
};

// "SSSS:BB:DD.F VVVV:DDDD" of a node, from its location and its
// configuration image.
std::string DescribeNode(const BROX_ADAPTER_NODE *node);
