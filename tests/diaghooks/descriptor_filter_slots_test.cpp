// The transmit descriptor type and EtherType filter calls on each family's
// opened adapter: the 1- and 10-gigabit families fill them, the 40- and
// 100-gigabit ones leave the descriptor slots empty (the set answers "not
// implemented", the get 0) and answer "not implemented" for the filter.
#include <gtest/gtest.h>

#include "diaghooks_fixture.h"
#include "kepfunctiontable.h"

namespace {

TEST_F(DiagHooksTest, EachFamilyAnswersTheDescriptorTypeAndEthertypeFilterCalls)
{
    const struct {
        uint8_t Bus;
        bool Filled;
    } rows[] = {{kBusOlviQ61, true}, {kBusTeskJ46, true}, {kBusDorvGen1, false}, {kBusSivo, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Bus);
        BROX_ADAPTER_NODE *node = row.Bus == kBusSivo ? OpenSivo() : Open(row.Bus);
        ASSERT_NE(nullptr, node);
        KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
        if (row.Filled) {
            EXPECT_EQ(KEP_SUCCESS, KepSetTxDescriptorType(handle, 1));
            EXPECT_EQ(1u, KepGetTxDescriptorType(handle));
            EXPECT_EQ(KEP_SUCCESS, KepSetTxDescriptorType(handle, 0));
            EXPECT_EQ(0u, KepGetTxDescriptorType(handle));
            EXPECT_NE(KEP_STATUS_NOT_IMPLEMENTED, KepSetupEthertypeFilter(handle, 0, 0, 0, 0));
        } else {
            EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepSetTxDescriptorType(handle, 1));
            EXPECT_EQ(0u, KepGetTxDescriptorType(handle));
            EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepSetupEthertypeFilter(handle, 0, 0, 0, 0));
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

}  // namespace
