// Which 1-gigabit MAC ids get the library's RSS, Qorvix, VLAN and flash
// security tests: RSS from MAC id 66 on, the Qorvix test up to MAC id 69,
// the VLAN test from MAC id 20 on, the flash security test on MAC id 70;
// the IPsec test with segmentation on every MAC id (it answers itself
// where the port has no IPsec).
#include <gtest/gtest.h>

#include "olvidiag_fixture.h"

namespace {

TEST_F(OlviDiagTest, TheGenericRssQorvixVlanAndFlashSecurityTestsGoToTheirMacIds)
{
    const struct {
        const char *Name;
        uint16_t DeviceId;
        bool Rss, Qorvix, Vlan, FlashSecurity;
    } rows[] = {
        {"Q19 (MAC id 3)", 0x1D10, false, true, false, false},
        {"Q61 (MAC id 64)", 0x1EF0, false, true, true, false},
        {"Q64 (MAC id 66)", 0x1F00, true, true, true, false},
        {"Q70 (MAC id 70)", 0x1F30, true, false, true, true},
        {"Q71 (MAC id 72)", 0x1F50, true, false, true, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        ASSERT_NE(nullptr, Start(row.DeviceId));
        EXPECT_EQ(row.Rss, node_->Functions.FuncTestRssOffload != nullptr);
        EXPECT_EQ(row.Qorvix, node_->Functions.FuncTestQorvix != nullptr);
        EXPECT_EQ(row.Vlan, node_->Functions.FuncTestVlan != nullptr);
        EXPECT_EQ(row.FlashSecurity, node_->Functions.FuncTestFlashSecurity != nullptr);
        EXPECT_NE(nullptr, node_->Functions.FuncTestIpSecTsoOffload);
    }
}

} // namespace
