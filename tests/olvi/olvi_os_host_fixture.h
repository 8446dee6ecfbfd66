// One 1-gigabit adapter at 0000:40:00.0 on a simulated VMkernel host with
// the own kernel access driver installed (so that configuration writes
// land), the OS layer up on the virtual clock, and the adapter's PCI
// command word as the host holds it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <ios>
#include <memory>

#include "fumo_osdep.h"
#include "kepos_system.h"
#include "os_state_fixture.h"
#include "pci_i.h"
#include "sim_control.h"
#include "sim_host_fixture.h"
#include "sim_moxdriver.h"
#include "test_adapter.h"

class OlviOsHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_ = std::make_unique<TempSimHost>("[host]\nsysname = VMkernel\ndrivers = revazoza64e\n"
                                              "\n[adapter olvi]\nfamily = 1g\nlocation = 0000:40:00.0\n"
                                              "device = 0x1533\ndriver = xoln\nproc_listed = yes\n");
        ASSERT_TRUE(host_->Ok()) << host_->Error();
        KepResetLayerStateForTest();
        SimMoxReset();
        SimClockUseVirtual(true);
        // The driver's module file, so that the driver counts as installed.
        std::ofstream(host_->RootPath("/var/log/vmware/revazoza64e.ko"), std::ios::binary) << "\x7F" "ELF";
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000000u));
        location_.Bus = 0x40;
        adapter_ = std::make_unique<TestAdapter>(location_);
    }

    void TearDown() override
    {
        adapter_.reset();
        ExitOsStateForTest();
        SimMoxReset();
        SimClockUseVirtual(false);
        host_.reset();
    }

    uint16_t CommandWord()
    {
        uint16_t value = 0;
        EXPECT_EQ(0u, KepReadPciConfigWord(location_, FUMO_PCI_COMMAND_REGISTER, &value));
        return value;
    }

    std::unique_ptr<TempSimHost> host_;
    KEP_DEVICE_LOCATION location_ = {};
    std::unique_ptr<TestAdapter> adapter_;
};
