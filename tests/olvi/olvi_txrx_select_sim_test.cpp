// Selecting a receive queue that has no ring yet allocates and programs
// it: its split receive control carries the queue's descriptor type, on
// the ports from MAC id 66 on as on those of MAC ids 63 to 65, so that a
// queue set to the advanced format before its first selection receives in
// that format.
#include "olvi_txrx_sim_fixture.h"

namespace {

constexpr uint32_t kSplitTypeShift = 25;
constexpr uint32_t kSplitTypeBits = 0x3u;

TEST_F(OlviTxRxSim, ANewlySelectedReceiveQueueTakesItsDescriptorType)
{
    for (const uint8_t bus : {kQ64Bus, kQ60Bus}) {
        SCOPED_TRACE(static_cast<int>(bus));
        KEP_ADAPTER_HANDLE handle = Open(bus);
        ASSERT_NE(nullptr, handle);
        ASSERT_NO_FATAL_FAILURE(StartQueues(handle, OLVI_DESCRIPTOR_ADVANCED, OLVI_DESCRIPTOR_ADVANCED));
        const uint32_t count = Interface(handle)->RxQueueCount;
        ASSERT_LE(2u, count);
        for (const uint32_t queue : {1u, count - 1}) {
            ASSERT_EQ(nullptr, Interface(handle)->RxQueues[queue].Ring) << queue;
            ASSERT_EQ(KEP_SUCCESS, KepSetCurrentRxQueue(handle, queue));
            const uint32_t split = Read(handle, OLVI_REG_RX_QUEUE(queue) + OLVI_RX_SPLIT_CONTROL);
            EXPECT_EQ(OLVI_DESCRIPTOR_ADVANCED, (split >> kSplitTypeShift) & kSplitTypeBits) << queue;
        }
    }
}

} // namespace
