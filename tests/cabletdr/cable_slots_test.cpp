// Which cable routines a 1-gigabit node's slots 44 and 82 get, by the
// first matching rule of PHY type and MAC id: the older m88 MAC ids before
// the other PHY types, MAC ids above 68 whatever their PHY, none on MAC id
// 72 or on a port without copper.
#include <string>

#include "broxsupport.h"
#include "cable_tdr_fixture.h"
#include "diag_port_host.h"
#include "olvi_d_tdr.h"
#include "olvi_i.h"
#include "olvi_phy.h"

namespace {

const void *Address(KEP_STATUS (*Quality)(BROX_ADAPTER_NODE *, uint32_t *, BROX_CABLE_QUALITY *))
{
    return reinterpret_cast<const void *>(Quality);
}
const void *Address(KEP_STATUS (*Test)(BROX_ADAPTER_NODE *, char *, int32_t *))
{
    return reinterpret_cast<const void *>(Test);
}

struct SlotRow {
    const char *Why;
    DiagPort Port;
    const char *Media;
    const void *Quality;
    const void *Test;
    uint32_t PhyType = 0;  // checked when not 0: the PHY type the rule passed over
};

} // namespace

TEST_F(CableTdrTest, TheCableSlotsFollowTheFirstMatchingRule)
{
    const SlotRow rows[] = {
        {"MAC id 7", {0x50, "q13", "1g", "0x1D30", "xoln"}, "copper", Address(_BroxM88GetCableQuality),
         Address(_BroxOlviConnectionTest)},
        {"MAC id 8", {0x51, "q31", "1g", "0x1D40", "xoln"}, "copper", Address(_BroxM88GetCableQuality),
         Address(_BroxOlviConnectionTest)},
        // Above 68 the m88 cable test whatever the PHY.
        {"MAC id 69 with the LSI PHY", {0x54, "q74lsi", "1g", "0x1F20", "xoln\nphy_id = 0x04B10500"}, "copper",
         Address(_BroxM88GetCableQuality), Address(_BroxOlviTdrTest), OLVI_PHY_TYPE_BRENNOCH_LAST},
        {"MAC id 70", {0x55, "q70", "1g", "0x1F30", "xoln"}, "copper", Address(_BroxM88GetCableQuality),
         Address(_BroxOlviTdrTest)},
        {"MAC id 72", {0x56, "q71", "1g", "0x1F50", "xoln"}, "copper", nullptr, nullptr},
        // A fiber port of the Nistrum MAC: no cable to test.
        {"no copper", {0x57, "q36fiber", "1g", "0x1DC2", "xoln"}, "fiber", nullptr, nullptr},
    };
    for (const SlotRow &row : rows) {
        SCOPED_TRACE(row.Why);
        ASSERT_TRUE(StartHost(DiagPortHostText(&row.Port, 1, std::string("media = ") + row.Media + "\n", "")));
        BROX_ADAPTER_NODE *node = Open(row.Port.Bus);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(row.Quality, reinterpret_cast<const void *>(node->Functions.FuncGetCableQuality));
        EXPECT_EQ(row.Test, reinterpret_cast<const void *>(node->Functions.FuncTestTdr));
        if (row.PhyType != 0) {
            const KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviAdapter(node->AdapterHandle));
            ASSERT_NE(nullptr, interface);
            EXPECT_EQ(row.PhyType, interface->Hw.phy.type);
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}
