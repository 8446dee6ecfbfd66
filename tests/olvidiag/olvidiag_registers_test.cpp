// The 1-gigabit register tests through the library's dispatcher: every
// generation passes on a healthy emulator, and each checked behaviour of the
// emulator, switched off by its fault, fails the test with its status.
#include <gtest/gtest.h>

#include <string>

#include "broxtestids.h"
#include "kepstatus.h"
#include "olvidiag_fixture.h"

namespace {

// clang-format off
constexpr OlviDiagCase kCases[] = {
    // MAC id 3: client pattern rows, no PHY register test.
    {"Q19", 0x1D10, "", KEP_SUCCESS, nullptr},
    // MAC id 7: client rows, then the PHY registers (copper).
    {"Q13", 0x1D30, "", KEP_SUCCESS, nullptr},
    {"Q36", 0x1DC0, "", KEP_SUCCESS, nullptr},
    {"Q39", 0x1DF0, "", KEP_SUCCESS, nullptr},
    // MAC id 50: the LOM rows; 53 has none and only reads CTRL.
    {"Rux8Lan", 0x1E20, "", KEP_SUCCESS, nullptr},
    {"VogLan", 0x1E50, "stuck_register_bit = 0x2804", KEP_SUCCESS, nullptr},
    // The server family and later: the values after a reset.
    {"Q60", 0x1EE0, "", KEP_SUCCESS, nullptr},
    {"Q61", 0x1EF0, "", KEP_SUCCESS, nullptr},
    {"Q64", 0x1F00, "", KEP_SUCCESS, nullptr},
    {"Q73", 0x1F10, "", KEP_SUCCESS, nullptr},
    {"Q74", 0x1F20, "", KEP_SUCCESS, nullptr},
    {"Q70", 0x1F30, "", KEP_SUCCESS, nullptr},
    {"Q70Flashless", 0x1F40, "", KEP_SUCCESS, nullptr},
    // A stuck bit in a register of each client row set.
    {"Q19StuckRing", 0x1D10, "stuck_register_bit = 0x2804", BROX_STATUS_REGISTER_TEST_FAILED,
     "Last register tested CSR offset 00002804\n"},
    {"Q39StuckTimer", 0x1DF0, "stuck_register_bit = 0x0178", BROX_STATUS_REGISTER_TEST_FAILED,
     "Last register tested CSR offset 00000178\n"},
    {"Rux8LanStuckTail", 0x1E20, "stuck_register_bit = 0x3818", BROX_STATUS_REGISTER_TEST_FAILED,
     "Last register tested CSR offset 00003818\n"},
    // A register the reset leaves wrong.
    {"Q60WrongVlanType", 0x1EE0, "reset_value_wrong = 0x38", BROX_STATUS_REGISTER_TEST_FAILED,
     "Offset 0x00000038 not expected value."},
    {"Q61WrongCtrl", 0x1EF0, "reset_value_wrong = 0x0", BROX_STATUS_REGISTER_TEST_FAILED,
     "Offset 0x00000000 not expected value."},
    // A skipped row of Q74 is not compared.
    {"Q74SkippedStatRow", 0x1F20, "reset_value_wrong = 0x103C", KEP_SUCCESS, nullptr},
    // The wake-up, manageability and statistics rows count on the one
    // integrated-NVM device that has them.
    {"Q70FlashlessManageability", 0x1F41, "", KEP_SUCCESS, nullptr},
    {"Q70FlashlessManageabilityWrong", 0x1F41, "reset_value_wrong = 0x5B00", BROX_STATUS_REGISTER_TEST_FAILED,
     "Offset 0x00005b00 not expected value."},
    {"Q70FlashlessOtherDevice", 0x1F40, "reset_value_wrong = 0x5B00", KEP_SUCCESS, nullptr},
    // The 2.5-gigabit part's own CTRL and its receive control row (its PHY
    // does not answer on this emulator, so a healthy run ends in the PHY test).
    {"Q71WrongCtrl", 0x1F50, "reset_value_wrong = 0x0", BROX_STATUS_REGISTER_TEST_FAILED,
     "Offset 0x00000000 not expected value. Expected/Masked = 0x08140641/"},
    {"Q71WrongReceiveControl", 0x1F50, "reset_value_wrong = 0x100",
     BROX_STATUS_REGISTER_TEST_FAILED, "Offset 0x00000100 not expected value."},
    // The PHY's advertisement after a reset, and its write.
    {"Q13PhyAbilities", 0x1D30, "phy_abilities_lost = yes", BROX_STATUS_PHY_REGISTER_TEST_FAILED,
     "PHY Reset Test FAILED - PHY reg 4 read 0x0001 after reset\n"},
    {"Q13PhyWrite", 0x1D30, "phy_write_lost = 4", BROX_STATUS_PHY_WRITE_FAILED,
     "PHY Read/Write Test FAILED - PHY reg 4 wrote 0x0c61 but read 0x01e1\n"},
    {"Q61PhyWrite", 0x1EF0, "phy_write_lost = 4", BROX_STATUS_PHY_WRITE_FAILED, nullptr},
    // Off copper the PHY is not tested.
    {"Q61Fibre", 0x1EF0, "", KEP_SUCCESS, nullptr, "media = fiber\n"},
    {"Q61FibrePhyWrite", 0x1EF0, "phy_write_lost = 4", KEP_SUCCESS, nullptr, "media = fiber\n"},
};
// clang-format on

class OlviRegisterTest : public OlviDiagTest, public ::testing::WithParamInterface<OlviDiagCase> {};

TEST_P(OlviRegisterTest, PassesHealthyAndFailsUnderItsFault)
{
    const OlviDiagCase &row = GetParam();
    ASSERT_NE(nullptr, StartWithFault(row.DeviceId, row.Keys, row.Faults));
    RunExpecting(BROX_TEST_REGISTER, row.Expected, row.Message);
}

INSTANTIATE_TEST_SUITE_P(Generations, OlviRegisterTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OlviDiagCase> &info) { return info.param.Name; });

// The failing row's register goes to the out word; a pass leaves all ones.
TEST_F(OlviDiagTest, TheRegisterTestReportsTheFailingRegister)
{
    ASSERT_NE(nullptr, StartWithFault(0x1DF0, "", "stuck_register_bit = 0x3804"));
    uint32_t last = 0;
    EXPECT_EQ(BROX_STATUS_REGISTER_TEST_FAILED, node_->Functions.FuncTestRegisters(node_, &last, nullptr));
    EXPECT_EQ(0x3804u, last);
}

TEST_F(OlviDiagTest, APassingRegisterTestLeavesAllOnes)
{
    ASSERT_NE(nullptr, Start(0x1D10));
    uint32_t last = 0;
    EXPECT_EQ(KEP_SUCCESS, node_->Functions.FuncTestRegisters(node_, &last, nullptr));
    EXPECT_EQ(0xFFFFFFFFu, last);
}

} // namespace
