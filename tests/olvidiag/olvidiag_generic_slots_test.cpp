// Which 1-gigabit MAC ids get the library's RSS, Qorvix and VLAN tests:
// RSS from MAC id 66 on, the Qorvix test up to MAC id 69, the VLAN test
// from MAC id 20 on.
#include <gtest/gtest.h>

#include "olvidiag_fixture.h"

namespace {

TEST_F(OlviDiagTest, TheGenericRssQorvixAndVlanTestsGoToTheirMacIds)
{
    const struct {
        const char *Name;
        uint16_t DeviceId;
        bool Rss, Qorvix, Vlan;
    } rows[] = {
        {"Q19 (MAC id 3)", 0x1D10, false, true, false},
        {"Q61 (MAC id 64)", 0x1EF0, false, true, true},
        {"Q64 (MAC id 66)", 0x1F00, true, true, true},
        {"Q70 (MAC id 70)", 0x1F30, true, false, true},
        {"Q71 (MAC id 72)", 0x1F50, true, false, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TearDown();
        ASSERT_NE(nullptr, Start(row.DeviceId));
        EXPECT_EQ(row.Rss, node_->Functions.FuncTestRssOffload != nullptr);
        EXPECT_EQ(row.Qorvix, node_->Functions.FuncTestQorvix != nullptr);
        EXPECT_EQ(row.Vlan, node_->Functions.FuncTestVlan != nullptr);
    }
}

} // namespace
