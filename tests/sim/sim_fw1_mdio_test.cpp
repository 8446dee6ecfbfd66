// The simulated Q19's MDIO lines on its device control register, clocked
// by hand: a frame after 32 preamble ones reads and writes the PHY model,
// a shorter preamble or an address nobody answers gets no answer (the line
// stays high), a write needs its 10 turnaround, and only Q19 has the lines.
// The global reset bit of the same register clears itself, so that the
// lines' read-modify-writes after a reset reset nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "kep_platform.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw1.h"
#include "sim_fw1_mdio.h"
#include "sim_fw1_phy.h"
#include "sim_fw1_shadow.h"
#include "sim_fw_cable.h"
#include "sim_fw1_register_host.h"

namespace {

constexpr uint32_t kDriven = SIM_FW1_CTRL_MDIO_DATA_OUTPUT | SIM_FW1_CTRL_MDIO_CLOCK_OUTPUT;

class SimFw1Mdio : public SimFw1RegisterHost {
protected:
    static void Ctrl(uint32_t Value) { SimFw1RegisterHost::Write(SIM_FW1_CTRL, Value); }
    static uint32_t CtrlRead() { return SimFw1RegisterHost::Read(SIM_FW1_CTRL); }
    // Count bits of Data, most significant first, each clocked in on a rising edge.
    static void Out(uint64_t Data, uint32_t Count)
    {
        for (uint32_t bit = Count; bit > 0; bit--) {
            const uint32_t data = ((Data >> (bit - 1)) & 1u) != 0 ? SIM_FW1_CTRL_MDIO_DATA : 0;
            Ctrl(kDriven | data);
            Ctrl(kDriven | data | SIM_FW1_CTRL_MDIO_CLOCK);
        }
        Ctrl(kDriven);
    }
    // The line released: turnaround, then 16 bits sampled on the high clock, then the closing clock.
    static uint16_t In()
    {
        const uint32_t released = SIM_FW1_CTRL_MDIO_CLOCK_OUTPUT;
        Ctrl(released);
        Ctrl(released | SIM_FW1_CTRL_MDIO_CLOCK);
        Ctrl(released);
        uint16_t data = 0;
        for (uint32_t i = 0; i < 16; i++) {
            Ctrl(released | SIM_FW1_CTRL_MDIO_CLOCK);
            data = static_cast<uint16_t>((data << 1) | ((CtrlRead() & SIM_FW1_CTRL_MDIO_DATA) != 0 ? 1 : 0));
            Ctrl(released);
        }
        Ctrl(released | SIM_FW1_CTRL_MDIO_CLOCK);
        Ctrl(released);
        return data;
    }
    static uint16_t Read(uint32_t Preamble, uint32_t Address, uint32_t Reg)
    {
        Out(~0ull, Preamble);
        Out(0x1800 | (Address << 5) | Reg, 14);
        return In();
    }
    static void Write(uint32_t Address, uint32_t Reg, uint16_t Value, uint32_t Turnaround = 2)
    {
        Out(~0ull, 32);
        Out(0x50000000u | (Address << 23) | (Reg << 18) | (Turnaround << 16) | Value, 32);
    }
    static uint32_t Frames(bool Writes)
    {
        uint32_t reads = 0;
        uint32_t writes = 0;
        SimFw1MdioFrames(Device(), &reads, &writes);
        return Writes ? writes : reads;
    }

};

TEST_F(SimFw1Mdio, FramesReachThePhyOnlyWhenWellFormed)
{
    Start(0x1D10);
    const struct {
        const char *Name;
        uint32_t Preamble;
        uint32_t Address;
        uint32_t Reg;
        uint16_t Expected;
        uint32_t Frames;
    } reads[] = {
        {"identifier high word", 32, 1, 2, 0x0141, 1},
        {"identifier low word after a long preamble", 40, 1, 3, 0x0C50, 2},
        {"31 preamble ones: no frame", 31, 1, 2, 0xFFFF, 2},
        {"nobody at address 5", 32, 5, 2, 0xFFFF, 3},
    };
    for (const auto &row : reads) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(row.Expected, Read(row.Preamble, row.Address, row.Reg));
        EXPECT_EQ(row.Frames, Frames(false));
    }

    Write(1, 4, 0x0DE1);
    EXPECT_EQ(1u, Frames(true));
    uint16_t held = 0;
    ASSERT_TRUE(SimFw1PhyRegister(Device(), 1, 0, 4, &held));
    EXPECT_EQ(0x0DE1u, held);
    EXPECT_EQ(0x0DE1u, Read(32, 1, 4));
    // A write frame without its 10 turnaround is dropped.
    Write(1, 4, 0x0001, 3);
    EXPECT_EQ(1u, Frames(true));
    EXPECT_EQ(0x0DE1u, Read(32, 1, 4));
}

TEST_F(SimFw1Mdio, OnlyQ19HasTheLines)
{
    Start(0x1D20); // Q30 reaches its PHY through MDIC
    EXPECT_EQ(0x0000u, Read(32, 1, 2)) << "bit 20 is a plain stored bit: it reads back as written";
    EXPECT_EQ(0u, Frames(false));
}

// A cabled Q19 after its global reset: the bit reads clear once written,
// the link comes back after the relink time, and the MDIO frames that
// follow (each bit a read-modify-write of CTRL) leave it up.
TEST_F(SimFw1Mdio, TheGlobalResetClearsItselfAndTheLinesKeepTheCablesLink)
{
    SimClockUseVirtual(true);
    Start(0x1D10, "cable_to = a1\n[adapter a1]\nfamily = 1g\nlocation = 0000:41:00.0\ndevice = 0x1D10\n"
                  "driver = xoln\n");
    const SimAdapter &port = SimHostCurrent().adapters.at(0);
    Ctrl(CtrlRead() | SIM_FW1_CTRL_GLOBAL_RESET);
    EXPECT_EQ(0u, CtrlRead() & SIM_FW1_CTRL_GLOBAL_RESET);
    EXPECT_FALSE(SimFwCableLinkUp(port));
    KepPlatWaitUntil(SimClockNow() + SIM_FW_CABLE_RELINK_MS * 1000000ull);
    ASSERT_TRUE(SimFwCableLinkUp(port));
    // The driver's frames read CTRL and write it back with the line bits.
    for (uint32_t reg : {2u, 3u}) {
        const uint32_t kept = CtrlRead() & ~(kDriven | SIM_FW1_CTRL_MDIO_DATA | SIM_FW1_CTRL_MDIO_CLOCK);
        Ctrl(kept | kDriven);
        (void)Read(32, 1, reg);
        EXPECT_TRUE(SimFwCableLinkUp(port)) << "register " << reg;
    }
    EXPECT_EQ(0x0C50u, Read(32, 1, 3));
}

} // namespace
