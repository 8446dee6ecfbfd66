// Bus information, LAN function and the PCI Express bus-primary and
// no-snoop controls of the generic MAC on the register model.
#include <gtest/gtest.h>

#include <string>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_generic_mac_fixture.h"
#include "fumo_generic.h"
#include "fumo_mac.h"
#include "fumo_mac_fakes.h"
#include "kepdebugcategories.h"
#include "olvi_register_model.h"
#include "sim_control.h"

namespace {

// These tests set bus type, status and control values in the simulated registers, call one routine
// and check the decoded fields or the exact register traffic. The disable routine sets a control
// bit and then polls status on a virtual clock, so its full timeout can be measured without real
// waiting. The PCI Express controls depend on the bus type stored in the record, which each of
// their tests sets first.
constexpr uint32_t kPrimaryDisable = 0x4;
// While this status bit reads set, the disable routine keeps polling.
constexpr uint32_t kPrimaryEnableStatus = 0x00080000;
constexpr uint32_t kNoSnoop = 0x5B00;

class FumoMacBusTest : public FumoGenericMacTest {};

TEST_F(FumoMacBusTest, BusInfoFromTheStatusThenTheLanId)
{
    struct Case {
        uint32_t Status;
        uint32_t Type;
        uint32_t Speed;
        uint32_t Width;
    };
    // Bit 13 selects PCI-X and bit 12 the 64-bit width. Bit 11 means 66 MHz in PCI mode but is
    // ignored in PCI-X mode, where bits 14 and 15 give the speed. 0xE804 covers that: bit 11 is
    // set, yet the speed comes from the value 3 in the upper bits.
    const Case cases[] = {
        {0x00000000, FUMO_BUS_TYPE_PCI, FUMO_BUS_SPEED_33, FUMO_BUS_WIDTH_32},
        {0x00001800, FUMO_BUS_TYPE_PCI, FUMO_BUS_SPEED_66, FUMO_BUS_WIDTH_64},
        {0x00002000, FUMO_BUS_TYPE_PCIX, FUMO_BUS_SPEED_66, FUMO_BUS_WIDTH_32},
        {0x00006000, FUMO_BUS_TYPE_PCIX, FUMO_BUS_SPEED_100, FUMO_BUS_WIDTH_32},
        {0x0000B000, FUMO_BUS_TYPE_PCIX, FUMO_BUS_SPEED_133, FUMO_BUS_WIDTH_64},
        {0x0000E804, FUMO_BUS_TYPE_PCIX, FUMO_BUS_SPEED_RESERVED, FUMO_BUS_WIDTH_32},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(OlviHex(c.Status));
        model_.Register(kTestStatus) = c.Status;
        // A two-bit field cannot yield 9, so a LAN-id step that did not run would show.
        hw().bus.func = 9;
        EXPECT_EQ(FUMO_SUCCESS, fumo_get_bus_info_pci_generic(&hw()));
        EXPECT_EQ(c.Type, hw().bus.type);
        EXPECT_EQ(c.Speed, hw().bus.speed);
        EXPECT_EQ(c.Width, hw().bus.width);
        EXPECT_EQ((c.Status >> 2) & 3u, hw().bus.func) << "the installed LAN-id operation ran";
    }
    // Status still holds 0xE804, whose function field is 1, so the result 0 shows that the
    // single-port variant does not take it from there.
    hw().bus.func = 3;
    fumo_set_lan_id_single(&hw());
    EXPECT_EQ(0u, hw().bus.func);
}

TEST_F(FumoMacBusTest, PrimaryDisableWaitsForPendingRequests)
{
    hw().bus.type = FUMO_BUS_TYPE_PCI_EXPRESS;
    model_.Register(kTestCtrl) = 0x1;
    EXPECT_EQ(FUMO_SUCCESS, fumo_disable_pcie_primary_generic(&hw()));
    EXPECT_EQ(0x5u, model_.Register(kTestCtrl));

    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    // The model never clears this bit by itself, so the poll runs to its limit.
    model_.Register(kTestStatus) = kPrimaryEnableStatus;
    model_.ClearLog();
    const uint64_t start = SimClockNow();
    const uint64_t waits = SimClockWaitCount();
    EXPECT_EQ(FUMO_ERR_PRIMARY_REQUESTS_PENDING, fumo_disable_pcie_primary_generic(&hw()));
    EXPECT_EQ(800u, SimClockWaitCount() - waits);
    // The clock counts nanoseconds, so dividing by 1000000 gives milliseconds.
    EXPECT_EQ(80u, (SimClockNow() - start) / 1000000u) << "800 x 100 us";
    size_t statusReads = 0;
    for (uint32_t offset : model_.Reads()) {
        statusReads += offset == kTestStatus ? 1 : 0;
    }
    EXPECT_EQ(800u, statusReads);
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_disable_pcie_primary_generic: Primary requests are pending.\n"));

    // The disable bit stays set after the timeout; enabling must clear it and keep bit 0.
    fumo_enable_pcie_primary_generic(&hw());
    EXPECT_EQ(0x1u, model_.Register(kTestCtrl));
}

TEST_F(FumoMacBusTest, PcieControlsDoNothingOnOtherBuses)
{
    for (uint32_t type : {FUMO_BUS_TYPE_PCI, FUMO_BUS_TYPE_PCIX}) {
        SCOPED_TRACE(type);
        hw().bus.type = type;
        // Both registers are loaded so that a missing bus check would show: disable would poll and
        // enable would clear a bit. The nonzero 0x3F matters too, because a zero mask writes
        // nothing on any bus.
        model_.Register(kTestStatus) = kPrimaryEnableStatus;
        model_.Register(kTestCtrl) = kPrimaryDisable;
        model_.ClearLog();
        EXPECT_EQ(FUMO_SUCCESS, fumo_disable_pcie_primary_generic(&hw()));
        fumo_enable_pcie_primary_generic(&hw());
        fumo_set_pcie_no_snoop_generic(&hw(), 0x3F);
        EXPECT_TRUE(model_.Writes().empty());
        EXPECT_TRUE(model_.Reads().empty());
    }
}

TEST_F(FumoMacBusTest, NoSnoopReplacesTheLowSixBits)
{
    hw().bus.type = FUMO_BUS_TYPE_PCI_EXPRESS;
    model_.Register(kNoSnoop) = 0xABCD00FF;
    fumo_set_pcie_no_snoop_generic(&hw(), 0x15);
    // Bits 6 and 7 survive: 0xFF without 0x3F is 0xC0, and 0xC0 | 0x15 = 0xD5.
    EXPECT_EQ(0xABCD00D5u, model_.Register(kNoSnoop));
    model_.ClearLog();
    // A zero mask is a no-op, so this call cannot be used to clear the bits.
    fumo_set_pcie_no_snoop_generic(&hw(), 0);
    EXPECT_TRUE(model_.Writes().empty());
}

} // namespace
