// The Q67 PHY of the server chipset LAN MAC: register addresses to page
// selects (22, or 29 for registers 30 and 31), the page read back with its
// 200 us waits when the check is on and refused when it differs, the PHY
// lock around every access, the copper set-up, forced speed and duplex,
// the cable length table, the configuration-done poll and the power-down
// guard.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_q66lan.h"
#include "fumo_q66lan_fixture.h"
#include "fumo_q66lan_model.h"
#include "kepdebugcategories.h"

namespace {

// The tests call the PHY operations on a model that keeps its registers by page and number and
// logs each MDIC access with its time. A test plants PHY, MAC or interconnect registers, makes the
// call, then compares the registers, the access log and the virtual time spent. The model lives
// through a whole test, so loops either clear its logs or run SetUp() again before a row. Several
// tests also look at SW_FW_SYNC afterwards, because a lock left taken would block the next access.
constexpr uint32_t kSync = Q66lanModel::kSync;
constexpr uint32_t kSwsm = Q66lanModel::kSwsm;

class FumoQ66lanPhy : public Q66lanModelTest {};

// An address is page * 32 + register: 6192 = 193 * 32 + 16, so page 193 is written to register 22
// and then register 16 is accessed. Registers 30 and 31 select through 29 instead, as in 6206 =
// 193 * 32 + 30. The last row is the largest address whose page still fits the 16-bit select
// register.
TEST_F(FumoQ66lanPhy, AddressesSelectTheirPageThroughRegister22Or29)
{
    const struct {
        uint32_t Address;
        uint32_t Select;
        uint16_t Page;
        uint32_t Reg;
    } rows[] = {
        {0, 22, 0, 0},        {16, 22, 0, 16},     {29, 22, 0, 29},     {30, 29, 0, 30},
        {31, 29, 0, 31},      {85, 22, 2, 21},     {186, 22, 5, 26},    {6192, 22, 193, 16},
        {6196, 22, 193, 20},  {6226, 22, 194, 18}, {6206, 29, 193, 30}, {6239, 29, 194, 31},
        {0x1FFFFF, 29, 0xFFFF, 31},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Address);
        // This also restarts the count of lock takes, which is why each row can expect exactly
        // two: one for the write and one for the read.
        Model().ClearLogs();
        // The value depends on the address, so data left by another row cannot pass for this one.
        // The last row wraps to 0x0FFF.
        const uint16_t value = static_cast<uint16_t>(0x1000 + row.Address);
        ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg(&Hw(), row.Address, value));
        std::vector<Q66lanPhyAccess> expected = {{true, row.Select, row.Page, 0}, {true, row.Reg, value, 0}};
        EXPECT_EQ(expected, Model().PhyLog());
        EXPECT_EQ(row.Page, Model().PageSelect(row.Select));
        uint16_t read = 0;
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_phy_reg(&Hw(), row.Address, &read));
        if (row.Reg != 0) {
            EXPECT_EQ(value, read);
        }
        EXPECT_EQ(0u, Model().Register(kSync)) << "PHY lock released";
        EXPECT_EQ(2u, Model().SyncTakes()) << "one lock per access";
    }
}

// With the check on, an access becomes select, wait, read the page back, wait, then the register
// itself. Any mismatch ends it before the last step, so a value cannot land on a wrong page.
TEST_F(FumoQ66lanPhy, WithThePageCheckThePageIsReadBackBetween200UsWaits)
{
    Hw().dev_spec._Q66lan.mdic_page_check = 1;
    Model().Phy(193, 16) = 0x0ABC;
    uint16_t value = 0;
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_phy_reg(&Hw(), 6192, &value));
    EXPECT_EQ(0x0ABCu, value);
    const std::vector<Q66lanPhyAccess> &log = Model().PhyLog();
    // The last member of each entry is its time, which the comparison leaves out: the entries are
    // all given as 0 here, yet must lie 200 us apart below.
    const std::vector<Q66lanPhyAccess> expected = {{true, 22, 193, 0}, {false, 22, 193, 0}, {false, 16, 0x0ABC, 0}};
    ASSERT_EQ(expected, log);
    EXPECT_GE(log[1].AtNs - log[0].AtNs, 200000u);
    EXPECT_GE(log[2].AtNs - log[1].AtNs, 200000u);

    // A page that does not read back fails the access, which never reaches
    // the register, and leaves the lock released.
    Model().BreakPageReadBack(true);
    Model().ClearLogs();
    // A marker value: a refused read must leave the caller's variable as it was.
    value = 0x5555;
    EXPECT_EQ(FUMO_ERR_PHY, fumo_read_phy_reg(&Hw(), 6192, &value));
    // Address 31 selects its page through register 29, so both select registers are tried with a
    // failing read-back.
    EXPECT_EQ(FUMO_ERR_PHY, fumo_write_phy_reg(&Hw(), 31, 0x1234));
    EXPECT_EQ(0x5555u, value);
    for (const Q66lanPhyAccess &access : Model().PhyLog()) {
        EXPECT_TRUE(access.Reg == 22 || access.Reg == 29) << "register " << access.Reg << " reached";
    }
    EXPECT_EQ(0u, Model().Register(kSync));
    EXPECT_EQ(0u, Model().Register(kSwsm) & 0x3);

    // Without the check the same PHY is reached directly.
    Hw().dev_spec._Q66lan.mdic_page_check = 0;
    Model().ClearLogs();
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_phy_reg(&Hw(), 6192, &value));
    // The read-back is still broken here, but nobody looks at it: only the page select and the
    // register read are logged.
    EXPECT_EQ(2u, Model().PhyLog().size());
}

// The order is lock, page select, register. A failure at the lock leaves the PHY untouched, and a
// failure after it must still release the lock.
TEST_F(FumoQ66lanPhy, ALockOrPageSelectFailureStopsTheAccess)
{
    // The firmware's bits sit 16 above the software's, so 0x2 << 16 blocks the lock of PHY 0.
    Model().HoldFirmware(0x20000);  // the firmware holds PHY 0
    uint16_t value = 0x7777;
    EXPECT_EQ(FUMO_ERR_SWFW_SYNC, fumo_read_phy_reg(&Hw(), 16, &value));
    EXPECT_TRUE(Model().PhyLog().empty());
    EXPECT_EQ(0x7777u, value);

    // The hold has to be lifted first, or the next call would fail at the lock and never reach the
    // failing MDIC.
    Model().HoldFirmware(0);
    Model().FailMdic(true);
    EXPECT_EQ(FUMO_ERR_PHY, fumo_write_phy_reg(&Hw(), 85, 0x17));
    EXPECT_EQ(0u, Model().Register(kSync)) << "released after a failed page select";
}

// The low three bits are the table index and the rest is ignored: 0xFFF8 | 3 is index 3, giving
// 150 to 180. The length is the integer mean of the limits, so index 2 gives (115 + 150) / 2 =
// 132. Indexes 6 and 7 have no entry and are refused.
TEST_F(FumoQ66lanPhy, CableLengthFromPage5Register26)
{
    const struct {
        uint16_t Value;
        int32_t Status;
        uint16_t Min;
        uint16_t Max;
    } rows[] = {
        {0, FUMO_SUCCESS, 0, 60},    {1, FUMO_SUCCESS, 60, 115},   {2, FUMO_SUCCESS, 115, 150},
        {3, FUMO_SUCCESS, 150, 180}, {4, FUMO_SUCCESS, 150, 180},  {5, FUMO_SUCCESS, 60, 255},
        {0xFFF8 | 3, FUMO_SUCCESS, 150, 180}, {6, FUMO_ERR_PHY, 0, 0}, {7, FUMO_ERR_PHY, 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Value);
        // Cleared for each row, since the refused rows expect zeros and would otherwise find the
        // limits of the row before.
        Hw().phy.min_cable_length = Hw().phy.max_cable_length = Hw().phy.cable_length = 0;
        Model().Phy(5, 26) = row.Value;
        EXPECT_EQ(row.Status, fumo_get_cable_length(&Hw()));
        EXPECT_EQ(row.Min, Hw().phy.min_cable_length);
        EXPECT_EQ(row.Max, Hw().phy.max_cable_length);
        EXPECT_EQ((row.Min + row.Max) / 2, Hw().phy.cable_length);
    }
    Hw().phy.ops.read_reg = nullptr;
    // Index 7 would be refused if it were read, so the success below shows that the missing
    // operation ends the call first.
    Model().Phy(5, 26) = 7;
    EXPECT_EQ(FUMO_SUCCESS, fumo_get_cable_length_Q66lan(&Hw())) << "no read operation, nothing to do";
}

// Function 1 waits for 0x80000 and the other IDs tried here, 0 and 2, for 0x40000. The other
// port's bit does not count.
TEST_F(FumoQ66lanPhy, ConfigurationDonePollsThePortsBit)
{
    const struct {
        uint16_t LanId;
        uint32_t Eemngctl;
        int32_t Status;
    } rows[] = {
        {0, 0x40000, FUMO_SUCCESS}, {1, 0x80000, FUMO_SUCCESS}, {2, 0x40000, FUMO_SUCCESS},
        {0, 0x80000, FUMO_ERR_RESET}, {1, 0x40000, FUMO_ERR_RESET}, {0, 0, FUMO_ERR_RESET},
    };
    for (const auto &row : rows) {
        // The ID is placed above the register bits so that each row has its own trace number, such
        // as 0x180000 for ID 1 with 0x80000.
        SCOPED_TRACE(row.LanId * 0x100000u + row.Eemngctl);
        Hw().bus.func = row.LanId;
        Model().Register(0x1010) = row.Eemngctl;
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        const uint64_t start = SimClockNow();
        EXPECT_EQ(row.Status, fumo_get_cfg_done_Q66lan(&Hw()));
        if (row.Status != FUMO_SUCCESS) {
            const uint64_t waited = SimClockNow() - start;
            EXPECT_GE(waited, 100u * 1000000u) << "100 polls 1 ms apart";
            EXPECT_LT(waited, 101u * 1000000u);
            EXPECT_NE(std::string::npos,
                      debug.Text().find("fumo_get_cfg_done_Q66lan: MNG configuration cycle has not completed.\n"));
        } else {
            // The bit is tested before the first wait, so a finished configuration costs no time.
            EXPECT_EQ(start, SimClockNow());
        }
    }
}

// PSCR bits 6-5 hold the crossover mode (00 MDI, 01 MDI-X, 11 automatic) and bit 1 turns polarity
// correction off. From 0x0062, automatic gives 0x0060, and forced MDI-X with correction off gives
// 0x0022. Disabled PHY resets skip PSCR and page 2 register 21 but none of the later steps.
// Manageability leaves registers 16 and 20 of page 193 as they were.
TEST_F(FumoQ66lanPhy, CopperSetUpProgramsThePhyAndTheInterconnect)
{
    const struct {
        const char *Name;
        uint8_t Mdix;
        uint8_t DisablePolarity;
        uint8_t ResetDisable;
        bool Manageability;
        uint16_t Pscr;          // PSCR afterwards (it starts at 0x0062)
    } rows[] = {
        {"automatic MDI-X", 0, 0, 0, false, 0x0060},
        {"forced MDI", 1, 0, 0, false, 0x0000},
        {"forced MDI-X, polarity correction off", 2, 1, 0, false, 0x0022},
        {"PHY resets disabled", 1, 0, 1, false, 0x0062},
        {"manageability on", 0, 0, 0, true, 0x0060},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        // The call rewrites most of the registers planted below, so each row starts again from a
        // new fixture state.
        SetUp();
        Hw().phy.mdix = row.Mdix;
        Hw().phy.disable_polarity_correction = row.DisablePolarity;
        Hw().phy.reset_disable = row.ResetDisable;
        Hw().mac.ops.check_mng_mode = row.Manageability ? [](fumo_hw *) { return true; }
                                                        : [](fumo_hw *) { return false; };
        Model().Phy(0, 16) = 0x0062;
        Model().Phy(2, 21) = 0x0100;
        Model().Phy(0, 26) = 0xFFFF;
        Model().Phy(193, 20) = 0x0040;
        Model().Phy(193, 16) = 0x0FFF;
        Model().Phy(194, 18) = 0x0001;
        Model().Trlw(31) = 0x0004;
        // Bits 23-22 are planted along with bit 0, to show that clearing the link mode keeps its
        // neighbours.
        Model().Register(0x18) = 0x00C00001;
        ASSERT_EQ(FUMO_SUCCESS, fumo_copper_link_setup_q67_Q66lan(&Hw()));
        EXPECT_EQ(row.Pscr, Model().Phy(0, 16));
        EXPECT_EQ(row.ResetDisable ? 0x0100u : 0x0117u, Model().Phy(2, 21));
        EXPECT_EQ(0x0808u, Model().Trlw(0));
        EXPECT_EQ(0x2004u, Model().Trlw(31));
        EXPECT_EQ(0xDFFFu, Model().Phy(0, 26));
        EXPECT_EQ(0x00000001u, Model().Register(0x18)) << "link mode bits cleared";
        EXPECT_EQ(row.Manageability ? 0x0040u : 0x0041u, Model().Phy(193, 20));
        EXPECT_EQ(row.Manageability ? 0x0FFFu : 0x07FFu, Model().Phy(193, 16));
        EXPECT_EQ(0x0011u, Model().Phy(194, 18));
        EXPECT_EQ(0u, Model().Register(kSync));
    }
}

TEST_F(FumoQ66lanPhy, ForcedSpeedSetsTheMacControlSpeedField)
{
    const struct {
        const char *Name;
        uint8_t Forced;
        uint16_t MacControl;
    } rows[] = {
        {"10 half", 0x01, 0x0014}, {"10 full", 0x02, 0x0014}, {"100 half", 0x04, 0x0015}, {"100 full", 0x08, 0x0015},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        SetUp();
        Hw().mac.forced_speed_duplex = row.Forced;
        // Only bits 6-5 may go: 0x0862 becomes 0x0802, with bit 1 kept, unlike in the copper
        // set-up.
        Model().Phy(0, 16) = 0x0862;
        // The low three bits start as 3 so that a missing clear shows: 0x0103 | 0x0014 would give
        // 0x0117 instead of the expected 0x0114.
        Model().Phy(2, 21) = 0x0103;
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        ASSERT_EQ(FUMO_SUCCESS, fumo_phy_force_speed_duplex_Q66lan(&Hw()));
        EXPECT_EQ(0x0802u, Model().Phy(0, 16)) << "forced MDI";
        EXPECT_NE(std::string::npos, debug.Text().find("fumo_phy_force_speed_duplex_Q66lan: Q67 PSCR: 802\n"));
        EXPECT_EQ(static_cast<uint16_t>(0x0100 | row.MacControl), Model().Phy(2, 21));
        EXPECT_EQ(0u, Model().Phy(0, 0) & 0x1000) << "autonegotiation off";
    }
    Hw().phy.ops.read_reg = nullptr;
    EXPECT_EQ(FUMO_SUCCESS, fumo_phy_force_speed_duplex_Q66lan(&Hw()));
}

TEST_F(FumoQ66lanPhy, ForcedSpeedWaitsForLinkWhenAsked)
{
    Hw().mac.forced_speed_duplex = 0x08;
    Hw().phy.autoneg_wait_to_complete = 1;
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    const uint64_t start = SimClockNow();
    // Running out of polls is not a failure. The model never shows link, and the call still
    // returns success.
    ASSERT_EQ(FUMO_SUCCESS, fumo_phy_force_speed_duplex_Q66lan(&Hw()));
    EXPECT_NE(std::string::npos,
              debug.Text().find("fumo_phy_force_speed_duplex_Q66lan: Waiting for forced speed/duplex link on Q67 phy.\n"));
    // Twenty tries have 19 gaps, so two polls last at least 3.8 s of virtual time, whether or not
    // a wait follows the last try.
    EXPECT_GE(SimClockNow() - start, 2u * 19u * 100000000u) << "two polls of 20 tries 100 ms apart without link";

    // A PHY that stops answering ends it with the access's status.
    Model().FailMdic(true);
    EXPECT_EQ(FUMO_ERR_PHY, fumo_phy_force_speed_duplex_Q66lan(&Hw()));
}

TEST_F(FumoQ66lanPhy, PowerDownOnlyWithoutManageabilityAndResetBlock)
{
    const struct {
        const char *Name;
        bool Manageability;
        uint32_t Manc;
        bool PoweredDown;
    } rows[] = {
        {"free", false, 0, true},
        {"manageability on", true, 0, false},
        {"reset blocked", false, FUMO_MANC_BLK_PHY_RST_ON_IDE, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        SetUp();
        Hw().mac.ops.check_mng_mode = row.Manageability ? [](fumo_hw *) { return true; }
                                                        : [](fumo_hw *) { return false; };
        Model().Register(FUMO_MANC) = row.Manc;
        // Bit 11, the MII power-down bit, starts clear, so finding it set afterwards can only come
        // from the call.
        Model().Phy(0, 0) = 0x1140;
        fumo_power_down_phy(&Hw());
        EXPECT_EQ(row.PoweredDown, (Model().Phy(0, 0) & 0x0800) != 0);
    }
}

} // namespace
