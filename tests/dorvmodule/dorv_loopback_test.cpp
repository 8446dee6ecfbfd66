// Loopback modes of 40-gigabit ports against the simulated firmware and
// PHY: the firmware's loopback command by firmware and board (applied,
// reported back and cleared, through mode 0 when the mode changes), the
// Tamsker PHY's external loopback, the MAC loopback by registers, the
// emulation platform's MAC loopback and the line loopback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dorv_i_link.h"
#include "dorv_loopback.h"
#include "dorv_module_fixture.h"
#include "dorv_services.h"
#include "kepbytes.h"
#include "keplink.h"
#include "sim_device.h"
#include "sim_fw40_i.h"
#include "sim_fw_common.h"
#include "sim_host.h"
#include "sim_phy.h"

namespace {
constexpr uint32_t kFirmwareFlags = 0x78001020u;
constexpr uint16_t kSetLoopback = 0x0618;

class DorvLoopbackTest : public DorvModuleTest {
protected:
    uint16_t DeviceId() const override { return m_device; }
    std::string AdapterLines() const override { return m_lines; }
    void SetUp() override
    {
        DorvModuleTest::SetUp();
        ASSERT_EQ(0u, Open(kFirmwareFlags));
    }
    void Restart(uint16_t Device, const std::string &Lines)
    {
        m_device = Device;
        m_lines = Lines;
        TearDown();
        ASSERT_NO_FATAL_FAILURE(StartHost(Device));
        ASSERT_EQ(0u, Open(kFirmwareFlags));
    }
    SimDevice *Device() const { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }
    const SimFw40PhyConfig &Config() const { return SimFw40Of(Device())->phyConfig; }
    uint32_t Mode()
    {
        uint32_t mode = 0xEE;
        EXPECT_EQ(0u, _KepDorvGetLoopbackMode(Handle(), &mode));
        return mode;
    }

    uint16_t m_device = 0x1572;
    std::string m_lines = "module_identifier = 0x0D\nlink = Down\n";
};

TEST_F(DorvLoopbackTest, FirmwareLoopbacksAppliedReportedAndCleared)
{
    struct Row {
        const char *name;
        uint16_t device;
        uint32_t mode;
        uint8_t type;     // the firmware's loopback type sent
        uint32_t reported; // the mode the port reports afterwards
    };
    const Row rows[] = {
        {"MAC on a plain port", 0x1572, DORV_LOOPBACK_MAC, 1, DORV_LOOPBACK_MAC},
        {"PHY on 0x15FF: type 5, reported as the second PHY mode", 0x15FF, DORV_LOOPBACK_PHY, 5,
         DORV_LOOPBACK_PHY_SECOND},
        {"second PHY mode on 0x0DD2", 0x0DD2, DORV_LOOPBACK_PHY_SECOND, 5, DORV_LOOPBACK_PHY_SECOND},
        {"external on 0x101F", 0x101F, DORV_LOOPBACK_EXTERNAL, 6, DORV_LOOPBACK_EXTERNAL},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(Restart(row.device, "module_identifier = 0x0D\nlink = Down\n"));
        ASSERT_EQ(DORV_LOOPBACK_NONE, Mode());
        ASSERT_TRUE(_KepDorvSetLoopbackMode(Handle(), row.mode));
        EXPECT_EQ(row.type, Config().loopbackType);
        EXPECT_EQ(row.reported, Mode());
        // The loop closes the link the partner does not give.
        uint8_t state[DORV_LINK_STATE_SIZE] = {};
        ASSERT_EQ(0u, KepGetLinkState(Handle(), state));
        EXPECT_EQ(1u, KepGetLe32(state + DORV_LINK_STATE_OFFSET_LINK_UP));
        EXPECT_EQ(row.reported, KepGetLe32(state + DORV_LINK_STATE_OFFSET_LOOPBACK));
        // Asking for the reported mode changes nothing.
        SimFwClearCommandLog(Device());
        EXPECT_TRUE(_KepDorvSetLoopbackMode(Handle(), row.reported));
        EXPECT_EQ(0u, SimFwCommandCount(Device(), kSetLoopback));
        ASSERT_TRUE(_KepDorvSetLoopbackMode(Handle(), DORV_LOOPBACK_NONE));
        EXPECT_EQ(0u, Config().loopbackType);
        EXPECT_EQ(1u, SimFwCommandCount(Device(), kSetLoopback));
        EXPECT_EQ(DORV_LOOPBACK_NONE, Mode());
    }
}

TEST_F(DorvLoopbackTest, NewerFirmwaresPhyLoopbackReportKeepsItsExternalBit)
{
    struct Row {
        uint8_t report; // the link status's loopback byte
        uint32_t mode;
    };
    const Row rows[] = {
        {0x03, DORV_LOOPBACK_PHY},      {0x04, DORV_LOOPBACK_PHY},      {0x43, DORV_LOOPBACK_EXTERNAL},
        {0x44, DORV_LOOPBACK_EXTERNAL}, {0x41, DORV_LOOPBACK_MAC},      {0x00, DORV_LOOPBACK_NONE},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(static_cast<int>(row.report));
        SimFw40Of(Device())->phyConfig.boardLoopback = row.report;
        EXPECT_EQ(row.mode, Mode());
        EXPECT_EQ(row.report, Hw()->link_info.loopback);
    }
}

TEST_F(DorvLoopbackTest, ChangingModesPassesThroughNoneAndUnknownModesAreRefused)
{
    ASSERT_TRUE(_KepDorvSetLoopbackMode(Handle(), DORV_LOOPBACK_MAC));
    SimFwClearCommandLog(Device());
    // The internal switch loopback: the MAC loopback is taken off first.
    EXPECT_TRUE(_KepDorvSetLoopbackMode(Handle(), DORV_LOOPBACK_SWITCH));
    EXPECT_EQ(1u, SimFwCommandCount(Device(), kSetLoopback));
    EXPECT_EQ(0u, Config().loopbackType);
    EXPECT_EQ(DORV_LOOPBACK_SWITCH, Mode());
    ASSERT_TRUE(_KepDorvSetLoopbackMode(Handle(), DORV_LOOPBACK_NONE));
    EXPECT_EQ(DORV_LOOPBACK_NONE, Mode());
    for (uint32_t mode : {3u, 5u, 8u}) {
        SCOPED_TRACE(mode);
        SimFwClearCommandLog(Device());
        EXPECT_FALSE(_KepDorvSetLoopbackMode(Handle(), mode));
        EXPECT_EQ(0u, SimFwCommandCount(Device(), kSetLoopback));
    }
    // A PHY loopback on a board whose firmware has none.
    EXPECT_FALSE(_KepDorvSetLoopbackMode(Handle(), DORV_LOOPBACK_PHY));
    EXPECT_EQ(0u, SimFwCommandCount(Device(), kSetLoopback));
}

TEST_F(DorvLoopbackTest, TamskerExternalLoopbackThroughThePhy)
{
    ASSERT_NO_FATAL_FAILURE(
        Restart(0x1589, "module_identifier = 0x0D\nexternal_phy = mdio\nphy_registers = 4.0xE812=0x3310, 7.0x0001=0x0024\n"));
    SimPhy *phy = SimPhyOf(SimHostCurrent().adapters.at(0));
    ASSERT_NE(nullptr, phy);
    ASSERT_TRUE(_KepDorvSetLoopbackMode(Handle(), DORV_LOOPBACK_EXTERNAL));
    EXPECT_EQ(0x8000u, SimPhyStored(phy, 1, 0xE400) & 0x8000u);
    EXPECT_EQ(0x80000404u, Register(0x8C260 + 4u * Hw()->port));
    EXPECT_EQ(DORV_LOOPBACK_EXTERNAL, Mode());
    ASSERT_TRUE(_KepDorvSetLoopbackMode(Handle(), DORV_LOOPBACK_NONE));
    EXPECT_EQ(0u, SimPhyStored(phy, 1, 0xE400) & 0x8000u);
    EXPECT_EQ(DORV_LOOPBACK_NONE, Mode());
    // Without the PHY in its expected state the loopback is not found set
    // within its ten checks a second apart, and is taken off again.
    SimPhyStore(phy, 4, 0xE812, 0);
    const uint64_t before = NowMs();
    EXPECT_FALSE(_KepDorvSetLoopbackMode(Handle(), DORV_LOOPBACK_EXTERNAL));
    EXPECT_EQ(9000u, NowMs() - before);
    EXPECT_EQ(0u, SimPhyStored(phy, 1, 0xE400) & 0x8000u);
}

TEST_F(DorvLoopbackTest, MacLoopbackByRegistersAndItsUndoing)
{
    const uint32_t port = Hw()->port;
    const uint32_t control = 0x8C260 + 4u * port;
    SetRegister(control, 0x20000300u | 0x00800000u); // mode field 3, bit 23 set
    SetRegister(0x1E2000 + 4u * port, 0x400);       // CRC strip stays
    ASSERT_TRUE(_KepDorvSetLoopbackModeMac(Handle(), true));
    EXPECT_EQ(0x40000400u, Register(control)); // bit 29 and 23 cleared, bit 30 set, mode 4
    EXPECT_EQ(0x8400u, Register(0x1E2000 + 4u * port));
    EXPECT_EQ(7u, Register(port == 1 ? 0x8E044 : 0x8E040));
    ASSERT_TRUE(_KepDorvSetLoopbackModeMac(Handle(), false));
    EXPECT_EQ(0x20000300u, Register(control)); // the saved mode field back, bit 29 set
    EXPECT_EQ(0x400u, Register(0x1E2000 + 4u * port));
    EXPECT_EQ(1u, Register(port == 1 ? 0x8E044 : 0x8E040));
}

TEST_F(DorvLoopbackTest, EmulationPlatformAndLineLoopbacks)
{
    SetRegister(0x1E24E0, 0x10);
    SetRegister(0x1E3550, 0x10);
    ASSERT_EQ(0u, KepSetLineLoopback(Handle(), true));
    EXPECT_EQ(0x12u, Register(0x1E24E0));
    EXPECT_EQ(0x11u, Register(0x1E3550));
    ASSERT_EQ(0u, KepSetLineLoopback(Handle(), false));
    EXPECT_EQ(0x10u, Register(0x1E24E0));
    EXPECT_EQ(0x10u, Register(0x1E3550));

    Hw()->fpga_platform = true;
    SimFwClearCommandLog(Device());
    ASSERT_TRUE(_KepDorvSetLoopbackMode(Handle(), DORV_LOOPBACK_MAC));
    EXPECT_EQ(0x8000u, Register(0x1E2000) & 0x8000u);
    EXPECT_EQ(DORV_LOOPBACK_MAC, Mode());
    EXPECT_FALSE(_KepDorvSetLoopbackMode(Handle(), DORV_LOOPBACK_PHY));
    ASSERT_TRUE(_KepDorvSetLoopbackMode(Handle(), DORV_LOOPBACK_NONE));
    EXPECT_EQ(0u, Register(0x1E2000) & 0x8000u);
    EXPECT_EQ(0u, SimFwCommandCount(Device(), kSetLoopback));
    Hw()->fpga_platform = false;
}
} // namespace
