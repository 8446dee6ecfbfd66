#include <gtest/gtest.h>

#include "api2_support.h"
#include "kepadapter.h"
#include "kepoffload.h"
#include "keptxrx.h"

namespace {
uint8_t g_bytes[64];
void *B = g_bytes;
uint32_t g_u32;

uint32_t g_seenQueue;
uint32_t g_seenWait;
KEP_STATUS ConfirmSlot(KEP_ADAPTER_HANDLE, uint32_t Queue, void *, uint32_t, uint32_t Wait, void *)
{
    g_seenQueue = Queue;
    g_seenWait = Wait;
    return 0;
}

// An adapter with two transmit and two receive queues, current queues 1.
void TwoQueues(TestAdapter &Adapter)
{
    Adapter.Table().GetTxQueueCount = [](KEP_ADAPTER_HANDLE) -> uint32_t { return 2; };
    Adapter.Table().GetRxQueueCount = [](KEP_ADAPTER_HANDLE) -> uint32_t { return 2; };
    Adapter.Table().GetCurrentTxQueue = [](KEP_ADAPTER_HANDLE) -> uint32_t { return 1; };
    Adapter.Table().GetCurrentRxQueue = [](KEP_ADAPTER_HANDLE) -> uint32_t { return 1; };
}
} // namespace

TEST(TransmitReceive, QueueIndexIsCheckedAgainstTheQueueCount)
{
    TestAdapter adapter;
    TwoQueues(adapter);
    InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::TransmitDataOnQueue>(adapter, 0);
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepTransmitDataOnQueue(adapter.Handle(), 2, B, 60, nullptr));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepTransmitDataOnQueue(UnregisteredHandle(), 0, B, 60, nullptr));
    EXPECT_EQ(0u, FakeState().Calls);
    EXPECT_EQ(0u, KepTransmitDataOnQueue(adapter.Handle(), 1, B, 60, nullptr));
    EXPECT_EQ(1u, FakeState().Calls);
    InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::TransmitPackets>(adapter, 0);
    EXPECT_EQ(1u, KepTransmitPackets(adapter.Handle(), 2, B, 0, 0, &g_u32));
    EXPECT_EQ(1u, KepTransmitPackets(adapter.Handle(), 0, B, 0, 0, nullptr));
    EXPECT_EQ(0u, KepTransmitPackets(adapter.Handle(), 1, B, 0, 0, &g_u32));
    InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::ReceiveDataOnQueue>(adapter, 0);
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepReceiveDataOnQueue(adapter.Handle(), 2, B, &g_u32, 0));
    EXPECT_EQ(0u, KepReceiveDataOnQueue(adapter.Handle(), 0, B, &g_u32, 0));
    InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::GetReceiveResourceCountOnQueue>(adapter, 0);
    EXPECT_EQ(1u, KepGetReceiveResourceCountOnQueue(adapter.Handle(), 2, &g_u32));
    EXPECT_EQ(1u, KepGetReceiveResourceCountOnQueue(adapter.Handle(), 0, nullptr));
    EXPECT_EQ(1u, KepGetReceiveResourceCountOnQueue(UnregisteredHandle(), 0, &g_u32));
    EXPECT_EQ(0u, KepGetReceiveResourceCountOnQueue(adapter.Handle(), 1, &g_u32));

    // A family without queue counts has one queue of each direction.
    TestAdapter plain;
    InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::TransmitDataOnQueue>(plain, 0);
    EXPECT_EQ(0u, KepTransmitDataOnQueue(plain.Handle(), 0, B, 60, nullptr));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepTransmitDataOnQueue(plain.Handle(), 1, B, 60, nullptr));
}

TEST(TransmitReceive, CurrentQueueFormsAndConfirmationWaits)
{
    TestAdapter adapter;
    TwoQueues(adapter);
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepTransmitDataAndConfirm(adapter.Handle(), B, 60, 0, nullptr));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepTransmitDataAndConfirm(UnregisteredHandle(), B, 60, 0, nullptr));
    adapter.Table().TransmitDataAndConfirmOnQueue = ConfirmSlot;
    EXPECT_EQ(0u, KepTransmitDataAndConfirmOnQueue(adapter.Handle(), 0, B, 60, 0, nullptr));
    EXPECT_EQ(0u, g_seenQueue);
    EXPECT_EQ(500u, g_seenWait);
    EXPECT_EQ(0u, KepTransmitDataAndConfirm(adapter.Handle(), B, 60, 20, nullptr));
    EXPECT_EQ(1u, g_seenQueue);
    EXPECT_EQ(20u, g_seenWait);
    EXPECT_EQ(0u, KepTransmitDataAndConfirm(adapter.Handle(), B, 60, 0, nullptr));
    EXPECT_EQ(500u, g_seenWait);
    adapter.Table().TransmitDataAndDescriptorAndConfirmOnQueue = [](KEP_ADAPTER_HANDLE, uint32_t, void *, uint32_t,
                                                                    uint32_t wait, void *, void *) -> KEP_STATUS {
        g_seenWait = wait;
        return 0;
    };
    EXPECT_EQ(0u, KepTransmitDataAndDescriptorAndConfirmOnQueue(adapter.Handle(), 1, B, 60, 0, B, nullptr));
    EXPECT_EQ(500u, g_seenWait);
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID,
              KepTransmitDataAndDescriptorAndConfirmOnQueue(adapter.Handle(), 2, B, 60, 0, B, nullptr));

    // The current queue is not range-checked.
    adapter.Table().GetCurrentRxQueue = [](KEP_ADAPTER_HANDLE) -> uint32_t { return 7; };
    adapter.Table().ReceiveDataAndDescriptorOnQueue = [](KEP_ADAPTER_HANDLE, uint32_t queue, void *, uint32_t *,
                                                         void *, void *) -> KEP_STATUS {
        g_seenQueue = queue;
        return 0;
    };
    EXPECT_EQ(0u, KepReceiveDataAndDescriptor(adapter.Handle(), B, &g_u32, B, nullptr));
    EXPECT_EQ(7u, g_seenQueue);
    EXPECT_EQ(1u, KepGetReceiveResourceCount(adapter.Handle(), nullptr));
    EXPECT_EQ(1u, KepGetReceiveResourceCount(UnregisteredHandle(), &g_u32));
}

TEST(TransmitReceive, ExplicitAndCurrentFormsOfEachSlot)
{
    TestAdapter adapter;
    TwoQueues(adapter);
    struct Form {
        const char *Name;
        std::function<void(TestAdapter &)> Install;
        std::function<KEP_STATUS(KEP_ADAPTER_HANDLE)> Explicit;
        std::function<KEP_STATUS(KEP_ADAPTER_HANDLE)> Current;
    } forms[] = {
        {"TransmitData", [](TestAdapter &a) { InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::TransmitDataOnQueue>(a); },
         [](auto h) { return KepTransmitDataOnQueue(h, 2, B, 1, nullptr); },
         [](auto h) { return KepTransmitData(h, B, 1, nullptr); }},
        {"ContextDescriptor",
         [](TestAdapter &a) { InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::TransmitContextDescriptorOnQueue>(a); },
         [](auto h) { return KepTransmitContextDescriptorOnQueue(h, 2, B); },
         [](auto h) { return KepTransmitContextDescriptor(h, B); }},
        {"ReceiveData", [](TestAdapter &a) { InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::ReceiveDataOnQueue>(a); },
         [](auto h) { return KepReceiveDataOnQueue(h, 2, B, &g_u32, 0); },
         [](auto h) { return KepReceiveData(h, B, &g_u32, nullptr); }},
        {"TransmitResourceCount",
         [](TestAdapter &a) { InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::GetTransmitResourceCountOnQueue>(a); },
         [](auto h) { return KepGetTransmitResourceCountOnQueue(h, 2, &g_u32); },
         [](auto h) { return KepGetTransmitResourceCount(h, &g_u32); }},
        {"TransmitDataAndDescriptor",
         [](TestAdapter &a) { InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::TransmitDataAndDescriptorOnQueue>(a); },
         [](auto h) { return KepTransmitDataAndDescriptorOnQueue(h, 2, B, 1, B, nullptr); },
         [](auto h) { return KepTransmitDataAndDescriptor(h, B, 1, B, nullptr); }},
        {"ReceiveDataAndDescriptor",
         [](TestAdapter &a) { InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::ReceiveDataAndDescriptorOnQueue>(a); },
         [](auto h) { return KepReceiveDataAndDescriptorOnQueue(h, 2, B, &g_u32, B, nullptr); },
         [](auto h) { return KepReceiveDataAndDescriptor(h, B, &g_u32, B, nullptr); }},
    };
    for (const Form &f : forms) {
        SCOPED_TRACE(f.Name);
        EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, f.Current(adapter.Handle()));
        EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, f.Current(UnregisteredHandle()));
        f.Install(adapter);
        EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, f.Explicit(adapter.Handle())); // queue 2 of 2
        EXPECT_EQ(0u, FakeState().Calls);
        EXPECT_EQ(0u, f.Current(adapter.Handle()));
        EXPECT_EQ(1u, FakeState().Calls);
    }
}

TEST(TransmitReceive, UnitChangesCallTheirEventCallbacks)
{
    DebugCapture capture(0x10800);
    TestAdapter adapter;
    static int transmit, receive;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepSetTransmitUnit(UnregisteredHandle(), true));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepSetReceiveUnit(adapter.Handle(), true));
    ASSERT_EQ(0u, KepRegisterEventCallback(adapter.Handle(), [](void *) { transmit++; }, 2, nullptr));
    ASSERT_EQ(0u, KepRegisterEventCallback(adapter.Handle(), [](void *) { receive++; }, 3, nullptr));
    InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::SetTransmitUnit>(adapter, KEP_STATUS_ADMINQ_SEND_FAILED);
    EXPECT_EQ(KEP_STATUS_ADMINQ_SEND_FAILED, KepSetTransmitUnit(adapter.Handle(), true));
    EXPECT_EQ(0, transmit);
    FakeState().Answer = 0;
    EXPECT_EQ(0u, KepSetTransmitUnit(adapter.Handle(), false));
    EXPECT_EQ(1, transmit);
    EXPECT_EQ(0, receive);
    InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::SetReceiveUnit>(adapter, 0);
    EXPECT_EQ(0u, KepSetReceiveUnit(adapter.Handle(), true));
    EXPECT_EQ(1, receive);
    EXPECT_NE(std::string::npos, capture.Text().find("Calling user-registered start event callback.\n"));
}

TEST(TransmitReceive, QueueZeroFallbacksOfSelectionAndRecords)
{
    TestAdapter adapter;
    uint8_t record[72];
    EXPECT_EQ(0u, KepSetCurrentRxQueue(adapter.Handle(), 0));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepSetCurrentRxQueue(adapter.Handle(), 1));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepSetCurrentTxQueue(UnregisteredHandle(), 0));
    adapter.Table().SetCurrentTxQueue = [](KEP_ADAPTER_HANDLE, uint32_t) -> KEP_STATUS {
        return KEP_STATUS_ADMINQ_SEND_FAILED;
    };
    EXPECT_EQ(KEP_STATUS_ADMINQ_SEND_FAILED, KepSetCurrentTxQueue(adapter.Handle(), 0));

    EXPECT_EQ(1u, KepGetTransmitQueueRecordByIndex(adapter.Handle(), 0, nullptr));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepGetTransmitQueueRecordByIndex(adapter.Handle(), 0, record));
    InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::GetTransmitQueueRecord>(adapter, 0);
    EXPECT_EQ(0u, KepGetTransmitQueueRecordByIndex(adapter.Handle(), 0, record));
    EXPECT_EQ(1u, FakeState().Calls);
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepGetTransmitQueueRecordByIndex(adapter.Handle(), 1, record));
    adapter.Table().GetReceiveQueueRecordByIndex = [](KEP_ADAPTER_HANDLE, uint32_t, void *) -> KEP_STATUS {
        return KEP_STATUS_NOT_IMPLEMENTED;
    };
    InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::GetReceiveQueueRecord>(adapter, 0);
    EXPECT_EQ(0u, KepGetReceiveQueueRecordByIndex(adapter.Handle(), 0, record));
    EXPECT_EQ(1u, FakeState().Calls);
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepGetReceiveQueueRecordByIndex(UnregisteredHandle(), 0, record));
}

TEST(TransmitReceive, LoadPacketsChecksTheBufferAgainstThePacketSize)
{
    TestAdapter adapter;
    adapter.Record()->ApiState.MaxPacketSize = 1518;
    InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::LoadPackets>(adapter, 0);
    uint32_t loaded = 0;
    struct Case {
        uint32_t Queue, Buffer, Packet;
        bool WithBuffer, WithCount;
        KEP_STATUS Result;
    } cases[] = {
        {0, 1500, 1000, true, true, 1},  // not a whole multiple
        {0, 3000, 1000, true, true, 0},
        {0, 3036, 1518, true, true, 0},
        {0, 4000, 2000, true, true, 1},  // above the maximum packet size
        {0, 500, 1000, true, true, 1},
        {0, 0, 1000, true, true, 1},
        {0, 1000, 0, true, true, 1},
        {1, 1000, 1000, true, true, 1},  // one transmit queue
        {0, 1000, 1000, false, true, 1},
        {0, 1000, 1000, true, false, 1},
    };
    uint32_t expectedCalls = 0;
    for (const Case &c : cases) {
        EXPECT_EQ(c.Result, KepLoadPackets(adapter.Handle(), c.Queue, c.WithBuffer ? B : nullptr, c.Buffer, c.Packet,
                                           c.WithCount ? &loaded : nullptr))
            << c.Buffer << "/" << c.Packet;
        expectedCalls += c.Result == 0 ? 1 : 0;
    }
    EXPECT_EQ(expectedCalls, FakeState().Calls);
    EXPECT_EQ(1u, KepLoadPackets(UnregisteredHandle(), 0, B, 1000, 1000, &loaded));
}

TEST(TransmitReceive, FlushReceivesWhatIsReady)
{
    static uint32_t ready;
    static uint32_t received;
    TestAdapter adapter;
    adapter.Table().GetReceiveResourceCountOnQueue = [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t *count) -> KEP_STATUS {
        *count = ready;
        return 0;
    };
    adapter.Table().ReceiveDataOnQueue = [](KEP_ADAPTER_HANDLE, uint32_t, void *, uint32_t *, uint64_t) -> KEP_STATUS {
        received++;
        ready--;
        return 0;
    };
    ready = 0;
    received = 0;
    EXPECT_EQ(0u, KepFlushReceiveQueue(adapter.Handle(), 0));
    EXPECT_EQ(0u, received);
    ready = 3;
    EXPECT_EQ(0u, KepFlushReceiveQueue(adapter.Handle(), 0));
    EXPECT_EQ(3u, received);
    EXPECT_EQ(1u, KepFlushReceiveQueue(adapter.Handle(), 1)); // no such queue
    EXPECT_EQ(1u, KepFlushReceiveQueue(UnregisteredHandle(), 0));
    adapter.Table().ReceiveDataOnQueue = [](KEP_ADAPTER_HANDLE, uint32_t, void *, uint32_t *, uint64_t) -> KEP_STATUS {
        return KEP_STATUS_ADMINQ_SEND_FAILED;
    };
    ready = 2;
    EXPECT_EQ(KEP_STATUS_ADMINQ_SEND_FAILED, KepFlushReceiveQueue(adapter.Handle(), 0));
}

TEST(TransmitReceive, DeviceDmaTraceNamesEachNewSourceLineOnce)
{
    DebugCapture capture(0x200000);
    _KepResetDeviceDmaTraceStateForTest();
    TestAdapter adapter;
    uint64_t physical = 0;
    EXPECT_EQ(nullptr, _KepAllocateDeviceDmaMemory(nullptr, 64, 8, &physical, "ring.c", 10));
    EXPECT_EQ(nullptr, _KepAllocateDeviceDmaMemory(adapter.Handle(), 64, 8, &physical, "ring.c", 10));
    EXPECT_EQ(nullptr, _KepAllocateDeviceDmaMemory(adapter.Handle(), 64, 8, nullptr, "ring.c", 10));
    EXPECT_EQ(nullptr, _KepAllocateDeviceDmaMemory(adapter.Handle(), 64, 8, nullptr, "ring.c", 11));
    _KepFreeDeviceDmaMemory(adapter.Handle(), nullptr, "ring.c", 20);
    _KepFreeDeviceDmaMemory(UnregisteredHandle(), B, "ring.c", 21);
    std::string text = capture.Text();
    const std::string line10 = "Device DMA memory allocation called from file ring.c line 10\n";
    EXPECT_NE(std::string::npos, text.find(line10));
    EXPECT_EQ(text.find(line10), text.rfind(line10));
    EXPECT_NE(std::string::npos, text.find("Device DMA memory allocation called from file ring.c line 11\n"));
    EXPECT_NE(std::string::npos, text.find("Allocation failed\n"));
    EXPECT_NE(std::string::npos,
              text.find("_KepFreeDeviceDmaMemory called from ring.c:20 - ERROR: Address is NULL\n"));
    EXPECT_NE(std::string::npos,
              text.find("_KepFreeDeviceDmaMemory called from ring.c:21 - ERROR: Invalid adapter handle\n"));
    _KepResetDeviceDmaTraceStateForTest();
}

TEST(TransmitReceive, ForwardingChecksAndRecordDefaults)
{
    std::vector<EntryCase> cases = {
        {"AllocateTxBlastResources", FAKE_OF(AllocateTxBlastResources),
         [](auto h) { return KepAllocateTxBlastResources(h, 4, B); }, KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepAllocateTxBlastResources(h, 4, nullptr); }}, KEP_STATUS_ADAPTER_HANDLE_INVALID},
        {"GetAdapterStatistics", FAKE_OF(GetAdapterStatistics),
         [](auto h) { return KepGetAdapterStatistics(h, B, 64); }, KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepGetAdapterStatistics(h, nullptr, 64); }}},
        {"GetTransmitQueueRecord", FAKE_OF(GetTransmitQueueRecord),
         [](auto h) { return KepGetTransmitQueueRecord(h, B); }, KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepGetTransmitQueueRecord(h, nullptr); }}},
        {"GetReceiveQueueRecord", FAKE_OF(GetReceiveQueueRecord), [](auto h) { return KepGetReceiveQueueRecord(h, B); },
         KEP_STATUS_ADAPTER_HANDLE_INVALID, {[](auto h) { return KepGetReceiveQueueRecord(h, nullptr); }}},
        {"GetTxResourceAllocationAmount", FAKE_OF(GetTxResourceAllocationAmount),
         [](auto h) { return KepGetTxResourceAllocationAmount(h, &g_u32); }, KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepGetTxResourceAllocationAmount(h, nullptr); }}, KEP_STATUS_ADAPTER_HANDLE_INVALID},
        {"GetRxResourceAllocationAmount", FAKE_OF(GetRxResourceAllocationAmount),
         [](auto h) { return KepGetRxResourceAllocationAmount(h, &g_u32); }, KEP_STATUS_ADAPTER_HANDLE_INVALID,
         {[](auto h) { return KepGetRxResourceAllocationAmount(h, nullptr); }}, KEP_STATUS_ADAPTER_HANDLE_INVALID},
        {"Reserved242", FAKE_OF(Reserved242), [](auto h) { return KepReserved242(h, B); }, 1,
         {[](auto h) { return KepReserved242(h, nullptr); }}},
        {"Reserved243", FAKE_OF(Reserved243), [](auto h) { return KepReserved243(h, B); }, 1,
         {[](auto h) { return KepReserved243(h, nullptr); }}},
    };
    CheckEntryCases(cases);

    TestAdapter adapter;
    adapter.Record()->ApiState.TxResourceCalculationMethod = 4;
    adapter.Record()->ApiState.RxResourceCalculationMethod = 1;
    EXPECT_EQ(4u, KepGetResourceCalculationMethod(adapter.Handle(), true));
    EXPECT_EQ(1u, KepGetResourceCalculationMethod(adapter.Handle(), false));
    EXPECT_EQ(0u, KepGetResourceCalculationMethod(UnregisteredHandle(), true));
    EXPECT_EQ(1u, KepInitializeInterrupts(UnregisteredHandle()));
    EXPECT_EQ(1u, KepUninitializeInterrupts(UnregisteredHandle()));
    EXPECT_FALSE(KepHasInterruptOccurred(UnregisteredHandle()));
    EXPECT_FALSE(KepHasInterruptOccurred(adapter.Handle())); // no OS context
}
