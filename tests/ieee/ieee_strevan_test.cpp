// The m88 routine's 100BASE-TX steps of the maker's Strevan PHYs: the test
// waveform straight in register 26 (no debug port, register 16 bit 10
// left clear), then register 16 bits 7-4 cleared and the control register
// reset again, as the PHY receives them.
#include "ieee_olvi.h"
#include "ieee_phy_fixture.h"
#include "sim_fw1_phy.h"

TEST_F(IeeePhyTest, TheStrevan100BaseTxModesWriteRegister26AndClearRegister16Bits7To4)
{
    BROX_ADAPTER_NODE *node = Open(kPhyStrevan);
    ASSERT_NE(nullptr, node);
    const struct {
        uint32_t Test;
        uint16_t Waveform;  // register 26, from 0x000C
    } rows[] = {{10, 0x0008}, {11, 0x0000}, {12, 0x000C}, {13, 0x0000}, {14, 0x0000}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Test);
        IeeePut(node, 26, 0x000C);
        IeeePut(node, 16, 0x04F0);
        SimFw1PhyClearWrites(Device(kPhyStrevan));
        IEEE_TEST_RECORD record = IeeeRecordOf(row.Test);
        bool handled = false;
        EXPECT_EQ(KEP_SUCCESS, _IeeeVendor0141PhySetupTest(node, &record, &handled));
        EXPECT_TRUE(handled);
        const WriteList writes = Writes(kPhyStrevan);
        ASSERT_EQ(5u, writes.size()) << ::testing::PrintToString(writes);
        EXPECT_EQ(std::make_pair(16u, uint16_t{0x00F0}), writes[0]);
        EXPECT_EQ(std::make_pair(0u, uint16_t{0xA000}), writes[1]);
        EXPECT_EQ(std::make_pair(26u, row.Waveform), writes[2]);
        EXPECT_EQ(16u, writes[3].first);
        EXPECT_EQ(0, writes[3].second & 0x04F0);
        EXPECT_EQ(std::make_pair(0u, uint16_t{0xA000}), writes[4]);
        EXPECT_EQ(row.Waveform, PhyRegister(kPhyStrevan, 26));
    }
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}
