// The protocol engine's shared-code device and control queue pair of a
// simulated 40-gigabit adapter, reached through the adapter record: what
// they hold after bring-up, and that a failed step or a destroy leaves no
// device memory behind.
#include <gtest/gtest.h>

#include "dorv_d_pe.h"
#include "dorv_i.h"
#include "dorv_pe_adapter.h"
#include "dorviw.h"
#include "dorviw_vchnl.h"
#include "kepstatus.h"
#include "sim_moxdriver.h"

namespace {

TEST(DorvPeDevice, InitializesTheSharedCodeDeviceAndFreesItsBuffers)
{
    const size_t before = SimMoxLiveBlockCount();
    {
        DorvPeAdapter p;
        ASSERT_TRUE(p.a.Ok()) << p.a.Error();
        // The lookup goes from the handle through the adapter record to the interface that the
        // test adapter put there, so it must find this very device.
        EXPECT_EQ(&p.dev, _KepDorvPeDevice(p.handle));
        ASSERT_EQ(KEP_SUCCESS, _KepDorvInitializeProtocolEngineSharedCodeDevice(p.handle, true));
        EXPECT_NE(nullptr, p.dev.fpm_commit_buf);
        EXPECT_NE(nullptr, p.dev.fpm_query_buf);
        EXPECT_NE(0u, p.dev.fpm_query_buf_pa);
        // The test adapter sets the PCI function to 1, the same number expected here.
        EXPECT_EQ(1u, p.dev.hmc_fn_id);
        EXPECT_EQ(1u, p.dev.is_pf);
        EXPECT_EQ(&dorviw_vchnl_recv_pf, p.dev.vchnl_receive);
        EXPECT_EQ(nullptr, p.dev.vchnl_send);
        // The two blocks are the commit and the query buffer. The base count was taken before the
        // adapter was made, so the adapter itself holds no such block.
        EXPECT_EQ(before + 2, SimMoxLiveBlockCount());
        EXPECT_EQ(KEP_SUCCESS, _KepDorvFreeProtocolEngineSharedCodeDevice(p.handle));
        EXPECT_EQ(nullptr, p.dev.fpm_commit_buf);
        EXPECT_EQ(nullptr, p.dev.fpm_query_buf);
        // The physical addresses are cleared with the pointers, so no stale address is left in the
        // device.
        EXPECT_EQ(0u, p.dev.fpm_commit_buf_pa);
        EXPECT_EQ(0u, p.dev.fpm_query_buf_pa);
    }
    EXPECT_EQ(before, SimMoxLiveBlockCount());
}

TEST(DorvPeDevice, AFailedDeviceInitFreesBothBuffers)
{
    const size_t before = SimMoxLiveBlockCount();
    {
        // No fault is set, but the doorbell is off, which is enough to fail the device's
        // initialization.
        DorvPeAdapter p(std::string(), false);
        ASSERT_TRUE(p.a.Ok()) << p.a.Error();
        EXPECT_EQ(KEP_STATUS_INITIALIZATION_FAILED, _KepDorvInitializeProtocolEngineSharedCodeDevice(p.handle, true));
        EXPECT_EQ(nullptr, p.dev.fpm_commit_buf);
        EXPECT_EQ(nullptr, p.dev.fpm_query_buf);
        // Compared inside the scope: the failed call itself must have freed the buffers, not a
        // later clean-up.
        EXPECT_EQ(before, SimMoxLiveBlockCount());
    }
}

TEST(DorvPeDevice, TheControlQueuePairStartsAndIsDestroyed)
{
    const size_t before = SimMoxLiveBlockCount();
    {
        DorvPeAdapter p;
        ASSERT_TRUE(p.a.Ok()) << p.a.Error();
        // Destroying a control queue pair that was never made is refused with a status and does
        // not touch the device.
        EXPECT_EQ(KEP_STATUS_QUEUE_ENABLE_FAILED, _KepDorvDestroyPeControlQueuePair(p.handle));
        ASSERT_EQ(KEP_SUCCESS, _KepDorvInitializeProtocolEngineSharedCodeDevice(p.handle, true));
        // The pair is built on the initialized device, so the device comes first here and is freed
        // last.
        ASSERT_EQ(KEP_SUCCESS, _KepDorvInitializePeControlQueuePair(p.handle));
        ASSERT_NE(nullptr, p.dev.cqp);
        EXPECT_EQ(4u, p.dev.cqp->sq_size);
        EXPECT_EQ(KEP_SUCCESS, _KepDorvDestroyPeControlQueuePair(p.handle));
        EXPECT_EQ(nullptr, p.dev.cqp);
        EXPECT_EQ(KEP_SUCCESS, _KepDorvFreeProtocolEngineSharedCodeDevice(p.handle));
    }
    EXPECT_EQ(before, SimMoxLiveBlockCount());
}

TEST(DorvPeDevice, AControlQueuePairThatNeverStartsLeavesNothing)
{
    const size_t before = SimMoxLiveBlockCount();
    {
        DorvPeAdapter p("port0.rdma_no_start = yes\n");
        ASSERT_TRUE(p.a.Ok()) << p.a.Error();
        ASSERT_EQ(KEP_SUCCESS, _KepDorvInitializeProtocolEngineSharedCodeDevice(p.handle, true));
        // The failed call clears the device's pointer and gives back the pair's memory itself, so
        // no destroy follows. The device's two buffers are still held and need their own free.
        EXPECT_EQ(KEP_STATUS_INITIALIZATION_FAILED, _KepDorvInitializePeControlQueuePair(p.handle));
        EXPECT_EQ(nullptr, p.dev.cqp);
        EXPECT_EQ(KEP_SUCCESS, _KepDorvFreeProtocolEngineSharedCodeDevice(p.handle));
    }
    EXPECT_EQ(before, SimMoxLiveBlockCount());
}
// The queues come up on the started CQP and go again in reverse order,
// each destroy refusing a queue that is not there.
TEST(DorvPeDevice, TheCompletionAndEventQueuesComeUpAndGoAgain)
{
    const size_t before = SimMoxLiveBlockCount();
    {
        DorvPeAdapter p;
        ASSERT_TRUE(p.a.Ok()) << p.a.Error();
        ASSERT_EQ(KEP_SUCCESS, _KepDorvInitializeProtocolEngineSharedCodeDevice(p.handle, true));
        ASSERT_EQ(KEP_SUCCESS, _KepDorvInitializePeControlQueuePair(p.handle));
        // With the control queue pair up but no queue made yet, each of the three destroys must
        // refuse for want of its own queue.
        EXPECT_EQ(KEP_STATUS_QUEUE_ENABLE_FAILED, _KepDorvDestroyPeControlCompletionQueuePair(p.handle));
        EXPECT_EQ(KEP_STATUS_QUEUE_ENABLE_FAILED, _KepDorvDestroyPeControlCompletionEventQueue(p.handle));
        EXPECT_EQ(KEP_STATUS_QUEUE_ENABLE_FAILED, _KepDorvDestroyPeAsynchronousEventQueue(p.handle));
        // The creates are carried out by the control queue pair, so it has to be running before
        // this first queue is made.
        ASSERT_EQ(KEP_SUCCESS, _KepDorvInitializePeControlCompletionQueue(p.handle));
        ASSERT_NE(nullptr, p.dev.ccq);
        EXPECT_EQ(4u, p.dev.ccq->num_entries);
        ASSERT_EQ(KEP_SUCCESS, _KepDorvInitializePeControlCompletionEventQueue(p.handle, 0));
        ASSERT_NE(nullptr, p.dev.ceq[0]);
        EXPECT_EQ(1u, p.dev.ceq[0]->elem_cnt);
        ASSERT_EQ(KEP_SUCCESS, _KepDorvInitializePeAsynchronousEventQueue(p.handle, 0x80000));
        ASSERT_NE(nullptr, p.dev.aeq);
        EXPECT_EQ(1u, p.dev.aeq->elem_cnt);
        // The event queues go before the completion queue, and the control queue pair after all
        // three, since it also has to carry out their destroys.
        EXPECT_EQ(KEP_SUCCESS, _KepDorvDestroyPeAsynchronousEventQueue(p.handle));
        EXPECT_EQ(nullptr, p.dev.aeq);
        EXPECT_EQ(KEP_SUCCESS, _KepDorvDestroyPeControlCompletionEventQueue(p.handle));
        EXPECT_EQ(nullptr, p.dev.ceq[0]);
        EXPECT_EQ(KEP_SUCCESS, _KepDorvDestroyPeControlCompletionQueuePair(p.handle));
        EXPECT_EQ(nullptr, p.dev.ccq);
        EXPECT_EQ(KEP_SUCCESS, _KepDorvDestroyPeControlQueuePair(p.handle));
        EXPECT_EQ(KEP_SUCCESS, _KepDorvFreeProtocolEngineSharedCodeDevice(p.handle));
    }
    EXPECT_EQ(before, SimMoxLiveBlockCount());
}

// A queue whose create the engine never runs is not kept and leaves no memory.
TEST(DorvPeDevice, AQueueTheEngineNeverCreatesIsNotKept)
{
    const size_t before = SimMoxLiveBlockCount();
    {
        // The control queue pair still starts with this fault; it is the work posted to it
        // afterwards that never completes.
        DorvPeAdapter p("port0.rdma_ring_stall = yes\n");
        ASSERT_TRUE(p.a.Ok()) << p.a.Error();
        ASSERT_EQ(KEP_SUCCESS, _KepDorvInitializeProtocolEngineSharedCodeDevice(p.handle, true));
        ASSERT_EQ(KEP_SUCCESS, _KepDorvInitializePeControlQueuePair(p.handle));
        EXPECT_EQ(KEP_STATUS_INITIALIZATION_FAILED, _KepDorvInitializePeControlCompletionQueue(p.handle));
        EXPECT_EQ(nullptr, p.dev.ccq);
        // Each further create is tried although the one before it failed, so every initializer is
        // seen to fail and to clear its own pointer.
        EXPECT_EQ(KEP_STATUS_INITIALIZATION_FAILED, _KepDorvInitializePeControlCompletionEventQueue(p.handle, 1));
        EXPECT_EQ(nullptr, p.dev.ceq[0]);
        EXPECT_EQ(KEP_STATUS_INITIALIZATION_FAILED, _KepDorvInitializePeAsynchronousEventQueue(p.handle, 1));
        EXPECT_EQ(nullptr, p.dev.aeq);
        // The pair must still be destroyable after creates that were never completed, or its
        // memory would show in the last count.
        EXPECT_EQ(KEP_SUCCESS, _KepDorvDestroyPeControlQueuePair(p.handle));
        EXPECT_EQ(KEP_SUCCESS, _KepDorvFreeProtocolEngineSharedCodeDevice(p.handle));
    }
    EXPECT_EQ(before, SimMoxLiveBlockCount());
}
TEST(DorvPeDevice, TheHostMemoryCacheIsSetUpAndFreed)
{
    const size_t before = SimMoxLiveBlockCount();
    {
        DorvPeAdapter p;
        ASSERT_TRUE(p.a.Ok()) << p.a.Error();
        ASSERT_EQ(KEP_SUCCESS, _KepDorvInitializeProtocolEngineSharedCodeDevice(p.handle, true));
        // Freeing a cache that is not there gives an invalid parameter, unlike the queue destroys,
        // which report a queue that is not enabled.
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepDorvFreeHmcForProtocolEngine(p.handle));
        ASSERT_EQ(KEP_SUCCESS, _KepDorvInitializePeControlQueuePair(p.handle));
        // The cache is set up through the control queue pair, so the pair has to be running first
        // and is destroyed only after the cache is freed.
        ASSERT_EQ(KEP_SUCCESS, _KepDorvAllocateHmcForProtocolEngine(p.handle));
        ASSERT_NE(nullptr, p.dev.hmc_info_ptr);
        EXPECT_EQ(DORVIW_SIG_HMC, p.dev.hmc_info_ptr->signature);
        // The last object type is looked at, so a set-up that stopped partway through the types
        // would be noticed.
        EXPECT_NE(0u, p.dev.hmc_info_ptr->hmc_obj[DORVIW_HMC_OBJECT_TYPES - 1].cnt);
        EXPECT_NE(0u, p.dev.hmc_info_ptr->valid_sd_cnt);
        ASSERT_NE(nullptr, p.dev.pble_info);
        // One call takes away both the cache information and the record behind pble_info, so the
        // two pointers must be null afterwards.
        EXPECT_EQ(KEP_SUCCESS, _KepDorvFreeHmcForProtocolEngine(p.handle));
        EXPECT_EQ(nullptr, p.dev.hmc_info_ptr);
        EXPECT_EQ(nullptr, p.dev.pble_info);
        EXPECT_EQ(KEP_SUCCESS, _KepDorvDestroyPeControlQueuePair(p.handle));
        EXPECT_EQ(KEP_SUCCESS, _KepDorvFreeProtocolEngineSharedCodeDevice(p.handle));
    }
    EXPECT_EQ(before, SimMoxLiveBlockCount());
}

TEST(DorvPeDevice, AFailedCacheSetUpLeavesNoCache)
{
    // The two faults strike the same step: one fails the commit, the other stops the control
    // queue's work. Either way the caller must see the same status and the same empty records.
    for (const char *fault : {"port0.rdma_commit_fail = yes\n", "port0.rdma_ring_stall = yes\n"}) {
        SCOPED_TRACE(fault);
        // Taken anew for each fault, so that a leak is reported for the fault that caused it.
        const size_t before = SimMoxLiveBlockCount();
        {
            DorvPeAdapter p(fault);
            ASSERT_TRUE(p.a.Ok()) << p.a.Error();
            ASSERT_EQ(KEP_SUCCESS, _KepDorvInitializeProtocolEngineSharedCodeDevice(p.handle, true));
            ASSERT_EQ(KEP_SUCCESS, _KepDorvInitializePeControlQueuePair(p.handle));
            EXPECT_EQ(KEP_STATUS_INITIALIZATION_FAILED, _KepDorvAllocateHmcForProtocolEngine(p.handle));
            EXPECT_EQ(nullptr, p.dev.hmc_info_ptr);
            EXPECT_EQ(nullptr, p.dev.pble_info);
            // The failed set-up removes only what it made itself; the pair and the device are
            // still up and are taken down here by hand.
            EXPECT_EQ(KEP_SUCCESS, _KepDorvDestroyPeControlQueuePair(p.handle));
            EXPECT_EQ(KEP_SUCCESS, _KepDorvFreeProtocolEngineSharedCodeDevice(p.handle));
        }
        EXPECT_EQ(before, SimMoxLiveBlockCount());
    }
}
} // namespace
