// The boot configuration library's adapter walk over the simulated host's
// real adapter list.
#include <vector>

#include "adapterlist_fixture.h"
#include "drevkep.h"

namespace {

TEST_F(AdapterListTest, BootConfigurationWalkOpensEverySupportedAdapter)
{
    std::vector<DREV_ADAPTER> adapters(DREV_WALK_CAPACITY);
    uint32_t count = 0;
    ASSERT_EQ(DREV_SUCCESS, DrevGetAllAdapters(DREV_WALK_CAPACITY, adapters.data(), &count));
    ASSERT_EQ(6u, count);
    // PCI order: 100G, 40G function 0 and 1, 100G, 1G, 10G.
    const uint32_t kinds[] = {DREV_KIND_100G, DREV_KIND_40G, DREV_KIND_40G,
                              DREV_KIND_100G, DREV_KIND_1G,  DREV_KIND_10G};
    const uint8_t functions[] = {0, 0, 1, 0, 0, 0};
    for (uint32_t i = 0; i < count; i++) {
        EXPECT_EQ(kinds[i], adapters[i].FamilyKind) << i;
        EXPECT_EQ(functions[i], adapters[i].FunctionNumber) << i;
        EXPECT_TRUE(KepIsAdapterHandleValid(adapters[i].Handle)) << i;
        EXPECT_EQ(adapters[0].AdapterList, adapters[i].AdapterList) << i;
        EXPECT_EQ(0x60000000u, BroxGetInitFlags(BroxGetNthAdapter(adapters[i].AdapterList, (int32_t)i))) << i;
    }
    EXPECT_EQ(6u, _KepGetAdapterHandleCountForTest());
    DrevFreeAllAdapters(count, adapters.data());
    EXPECT_EQ(0u, _KepGetAdapterHandleCountForTest());
}

TEST_F(AdapterListTest, BootConfigurationWalkRefusesATooSmallArray)
{
    std::vector<DREV_ADAPTER> adapters(5);
    uint32_t count = 99;
    EXPECT_EQ(DREV_ARRAY_TOO_SMALL, DrevGetAllAdapters(5, adapters.data(), &count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(0u, _KepGetAdapterHandleCountForTest());
}

}  // namespace
