// The Strevan PHY's power-down and link-disconnect tests through the
// library's dispatcher (and the check pass through its entry): a healthy
// PHY powers down and up again, and reports the partner gone once its
// energy-detect power-down is on; each fault of the emulator fails the
// test with its status and line. Other PHYs have neither slot.
#include <gtest/gtest.h>

#include <string>

#include "broxentries.h"
#include "broxtestids.h"
#include "debug_capture.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "olvidiag_fixture.h"

namespace {

// The Q39 (MAC id 31) with the Strevan PHY, and a part with another PHY.
constexpr uint16_t kQ39 = 0x1DF0;
constexpr uint16_t kQ61 = 0x1EF0;
constexpr uint32_t kEnergyDetectControl = 16;
constexpr uint16_t kEnergyDetectBits = 0x0300;
constexpr uint32_t kPhyVendorId = 2;
constexpr uint16_t kStrevanVendor = 0x04B1;

TEST_F(OlviDiagTest, OnlyTheStrevanPhyHasThePowerDownTests)
{
    ASSERT_NE(nullptr, Start(kQ61));
    EXPECT_EQ(nullptr, node_->Functions.FuncTestPhyPowerDown);
    EXPECT_EQ(nullptr, node_->Functions.FuncTestLinkDisconnect);
    TearDown();
    ASSERT_NE(nullptr, Start(kQ39));
    EXPECT_NE(nullptr, node_->Functions.FuncTestPhyPowerDown);
    EXPECT_NE(nullptr, node_->Functions.FuncTestLinkDisconnect);
}

TEST_F(OlviDiagTest, ThePhyPowersDownThroughCtrlAndAnswersAgainAfterAReset)
{
    const OlviDiagCase rows[] = {
        {"healthy", kQ39, "", KEP_SUCCESS, "Vendor ID correctly returned value. Test passed!\n"},
        {"stays powered", kQ39, "phy_power_down_ignored = yes", BROX_STATUS_PHY_REGISTER_TEST_FAILED,
         "PHY ID Vendor did not return 0 - returned 0x04b1. PHY did not power down\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        ASSERT_NE(nullptr, StartWithFault(row.DeviceId, row.Keys, row.Faults));
        RunExpecting(BROX_TEST_PHY_POWER_DOWN, row.Expected, row.Message);
        // Whatever the test found, the PHY answers after it.
        uint16_t vendor = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadPhyRegister16(node_->AdapterHandle, kPhyVendorId, &vendor));
        EXPECT_EQ(kStrevanVendor, vendor);
    }
}

TEST_F(OlviDiagTest, ThePreparePassNeedsALinkAndTurnsTheEnergyDetectOff)
{
    const OlviDiagCase rows[] = {
        {"linked", kQ39, "", KEP_SUCCESS, "Disabling EDPD bits 9:8 in register 16 then soft resetting...\n"},
        {"no link", kQ39, "", KEP_STATUS_NO_LINK, "Couldnt link. Returning error.\n", "link = Down\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        ASSERT_NE(nullptr, StartWithFault(row.DeviceId, row.Keys, row.Faults));
        ASSERT_EQ(KEP_SUCCESS,
                  KepWritePhyRegister16(node_->AdapterHandle, kEnergyDetectControl, kEnergyDetectBits));
        RunExpecting(BROX_TEST_PHY_LINK_DISCONNECT, row.Expected, row.Message);
        uint16_t control = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadPhyRegister16(node_->AdapterHandle, kEnergyDetectControl, &control));
        EXPECT_EQ(row.Expected == KEP_SUCCESS ? 0 : kEnergyDetectBits, control & kEnergyDetectBits);
    }
}

TEST_F(OlviDiagTest, TheCheckPassSeesThePartnerGoneOnceTheEnergyDetectIsOn)
{
    struct Row {
        OlviDiagCase Case;
        bool EnergyDetectOn;  // left on before the check pass
    };
    const Row rows[] = {
        {{"partner gone", kQ39, "", KEP_SUCCESS, "Link disconnect was validated successfully!\n", "link = Down\n"},
         false},
        {{"partner still there", kQ39, "", BROX_STATUS_PHY_REGISTER_TEST_FAILED,
          "0x11.4 is not set. No link disconnect verified\n"},
         false},
        {{"never sleeps", kQ39, "phy_edpd_ignored = yes", BROX_STATUS_PHY_REGISTER_TEST_FAILED,
          "0x11.4 is not set. No link disconnect verified\n", "link = Down\n"},
         false},
        {{"already asleep", kQ39, "", BROX_STATUS_PHY_REGISTER_TEST_FAILED,
          "0x11.4 is still set. No link disconnect verified\n", "link = Down\n"},
         true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Case.Name);
        TearDown();
        ASSERT_NE(nullptr, StartWithFault(row.Case.DeviceId, row.Case.Keys, row.Case.Faults));
        ASSERT_EQ(KEP_SUCCESS, KepWritePhyRegister16(node_->AdapterHandle, kEnergyDetectControl,
                                                     row.EnergyDetectOn ? kEnergyDetectBits : 0));
        std::string text;
        {
            DebugCapture capture(0x900000u | 0x100000u);
            EXPECT_EQ(row.Case.Expected, BroxTestLinkDisconnect(node_, 0));
            text = capture.Text();
        }
        EXPECT_NE(std::string::npos, text.find(row.Case.Message)) << text;
    }
}

} // namespace
