// The record's PHY options on an m88 PHY (vendor 0x0141) when its routine
// leaves the test to the 1-gigabit set-up: option a in register 16 bit 10,
// options b and c in bits 8 and 9 on MAC type 3, the MDI mode in bits 6-5,
// register 16 written twice, and the autonegotiation mode in register 0.
#include <cstring>
#include <utility>

#include "diag_host_session.h"
#include "diag_port_host.h"

#include "ieee.h"
#include "ieee_fixture.h"
#include "ieee_olvi.h"
#include "kepregister.h"
#include "sim_fw1_phy.h"

TEST_F(IeeeTest, TheM88OptionsAndMdiModeGoToRegister16AndTheAutonegModeToRegister0)
{
    BROX_ADAPTER_NODE *node = Open(kIeeeQ61);
    ASSERT_NE(nullptr, node);
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(node);
    const struct Row {
        uint32_t Test;
        uint32_t MdiMode;
        bool OptionA;  // bit 10 set, else cleared
        int Mdi;       // bits 6-5 as written, -1: as they were
        bool Restart;  // register 0 bits 12 and 9 set, else bit 12 cleared
    } rows[] = {
        {1, 0, true, -1, false},     // option a set, MDI left
        {1, 1, true, 0x20, false},   // MDI mode 1: 01
        {1, 2, true, 0x60, false},   // MDI mode 2: 11
        {1, 3, true, 0x00, false},   // MDI mode 3: 00
        {6, 2, false, 0x60, false},  // option a cleared
        {8, 0, false, -1, true},     // autonegotiation restarted
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "test " << row.Test << " MDI " << row.MdiMode);
        ASSERT_EQ(KEP_SUCCESS, KepWritePhyRegister16(handle, 16, 0x0460));
        SimFw1PhyClearWrites(Device(kIeeeQ61));
        IEEE_TEST_RECORD record;
        std::memset(&record, 0, sizeof record);
        record.MdiMode = row.MdiMode;
        EXPECT_EQ(KEP_SUCCESS, IeeeSetupTest(node, row.Test, &record));
        const auto writes = Writes(kIeeeQ61);
        ASSERT_GE(writes.size(), 4u);
        const size_t n = writes.size();
        // The m88 routine's own last write cleared bit 10; the options
        // start from it.
        ASSERT_EQ(16u, writes[n - 4].first);
        const uint16_t before = writes[n - 4].second;
        EXPECT_EQ(0, before & 0x0400);
        uint16_t specific = row.OptionA ? static_cast<uint16_t>(before | 0x0400) : before;
        if (row.Mdi >= 0) {
            specific = static_cast<uint16_t>((specific & ~0x0060) | row.Mdi);
        }
        EXPECT_EQ(std::make_pair(16u, specific), writes[n - 3]);
        EXPECT_EQ(std::make_pair(16u, specific), writes[n - 2]);
        EXPECT_EQ(0u, writes[n - 1].first);
        if (row.Restart) {
            EXPECT_EQ(0x1200, writes[n - 1].second & 0x1200);
        } else {
            EXPECT_EQ(0, writes[n - 1].second & 0x1000);
        }
        EXPECT_EQ(KEP_SUCCESS, IeeeStopTest(node));
    }
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

// Options b and c (register 16 bits 8 and 9) belong to 1-gigabit MAC type 3
// (the Q19) alone: test 1's options (b and c cleared) clear them there and
// leave them on other m88 ports.
TEST(IeeeM88Options, OptionsBAndCAreMacType3s)
{
    constexpr uint8_t kQ19 = 0xC0;
    constexpr uint8_t kQ61 = 0xC1;
    constexpr DiagPort kPorts[] = {{kQ19, "q19", "1g", "0x1D10", "xoln"}, {kQ61, "q61", "1g", "0x1EF0", "xoln"}};
    DiagHostSession host;
    ASSERT_TRUE(host.Start(DiagPortHostText(kPorts, "media = copper\n")));
    for (const auto &[bus, cleared] : {std::pair<uint8_t, bool>{kQ19, true}, std::pair<uint8_t, bool>{kQ61, false}}) {
        SCOPED_TRACE(int(bus));
        BROX_ADAPTER_NODE *node = host.Open(bus);
        ASSERT_NE(nullptr, node);
        KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(node);
        ASSERT_EQ(KEP_SUCCESS, KepWritePhyRegister16(handle, 16, 0x0300));
        IEEE_TEST_RECORD record = {};
        EXPECT_EQ(KEP_SUCCESS, IeeeSetupTest(node, 1, &record));
        uint16_t specific = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadPhyRegister16(handle, 16, &specific));
        EXPECT_EQ(cleared ? 0 : 0x0300, specific & 0x0300);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
    host.Stop();
}
