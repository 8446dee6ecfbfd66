// The private operation table and its dispatchers.
#include <gtest/gtest.h>

#include "kepprivatetable.h"
#include "kepos_memory.h"
#include "test_adapter.h"

namespace {

TEST(PrivateTable, EmptyTableAnswersNotImplemented)
{
    TestAdapter adapter;
    for (uint32_t i = 0; i < KEP_PRIVATE_FUNCTION_SLOT_COUNT; i++) {
        EXPECT_EQ(nullptr, reinterpret_cast<void **>(&adapter.Private())[i]) << i;
    }
    KEP_VIRTUAL_ADAPTER_HANDLE va = nullptr;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepInitializeVirtualAdapter(adapter.Handle(), 1, &va, 0));
    ASSERT_NE(nullptr, va);
    EXPECT_EQ(adapter.Handle(), va->ParentHandle);
    uint8_t message[4] = {};
    uint16_t length = 0;
    uint32_t queue = 0;
    struct {
        const char *Name;
        KEP_STATUS Result;
    } rows[] = {
        {"EnableQueue", KepEnableQueue(adapter.Handle(), 1, 1)},
        {"DisableQueue", KepDisableQueue(adapter.Handle(), 1, 0)},
        {"Release", KepReleaseVirtualAdapter(va)},
        {"AdminQ", KepVfInitializeAdminQ(va, 32)},
        {"Operation6", KepVfPrivateOperation6(va, 1, 2, 3, 4, 5)},
        {"SendToPf", KepVfSendMessageToPf(va, message, 4)},
        {"ReceiveFromVf", KepPfReceiveMessageFromVf(va, message, &length)},
        {"TxQueue", KepVfGetCurrentTxQueue(va, &queue)},
        {"VfEnableQueue", KepVfEnableQueue(va, 0, 1)},
        {"VfFreeRx", KepVfFreeReceiveResourcesPerQueue(va, 0)},
        {"Constant", KepGetPrivateFamilyConstant(adapter.Handle(), &queue)},
        {"Preserve", KepPreserveFeatureConfiguration(adapter.Handle(), nullptr, 0, nullptr)},
        {"_KepPreserveFeatureConfig", _KepPreserveFeatureConfig(adapter.Handle(), nullptr, 0, nullptr)},
        {"PhyFlashPage", KepWritePhyFlashPage(adapter.Handle(), message, 0, 4)},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, r.Result) << r.Name;
    }
    KEP_FREE(va);
}

TEST(PrivateTable, InvalidObjects)
{
    uint8_t message[4] = {};
    KEP_VIRTUAL_ADAPTER_HANDLE va = nullptr;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepEnableQueue(UnregisteredHandle(), 0, 0));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepVfInitializeAdminQ(nullptr, 32));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepVfSendMessageToPf(nullptr, message, 4));

    // The placeholder reaches the caller even for an invalid parent.
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepInitializeVirtualAdapter(UnregisteredHandle(), 0, &va, 0));
    ASSERT_NE(nullptr, va);
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepVfShutdownAdminQ(va));
    KEP_FREE(va);

    // A null message is refused before the slot is looked at.
    TestAdapter adapter;
    adapter.Private().VfSendMessageToPf = [](KEP_VIRTUAL_ADAPTER_HANDLE, void *, uint16_t) -> KEP_STATUS {
        return 0;
    };
    KEP_VIRTUAL_ADAPTER placeholder = {nullptr, adapter.Handle()};
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepVfSendMessageToPf(&placeholder, nullptr, 4));
    EXPECT_EQ(0u, KepVfSendMessageToPf(&placeholder, message, 4));
}

// What the feature-configuration slot was handed.
struct PreserveCall {
    KEP_ADAPTER_HANDLE Handle;
    uint16_t *Words;
    uint32_t Count;
    void *Record;
};
PreserveCall g_preserve;

TEST(PrivateTable, FeatureConfigPreservationReachesTheFamilySlotWithItsArguments)
{
    TestAdapter adapter;
    adapter.Private().PreserveFeatureConfiguration = [](KEP_ADAPTER_HANDLE h, uint16_t *w, uint32_t n,
                                                        void *r) -> KEP_STATUS {
        g_preserve = {h, w, n, r};
        return w != nullptr && n > 0 ? w[0] : KEP_STATUS_FEATURE_NOT_ENABLED;
    };
    uint16_t words[3] = {0x0042, 0, 0};
    int record = 0;
    struct Case {
        const char *Name;
        uint16_t *Words;
        uint32_t Count;
        KEP_STATUS Expected;
    };
    const Case cases[] = {
        {"words given", words, 3, 0x42},
        {"no words: the family's own answer", nullptr, 0, KEP_STATUS_FEATURE_NOT_ENABLED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        g_preserve = {};
        EXPECT_EQ(c.Expected, _KepPreserveFeatureConfig(adapter.Handle(), c.Words, c.Count, &record));
        EXPECT_EQ(adapter.Handle(), g_preserve.Handle);
        EXPECT_EQ(c.Words, g_preserve.Words);
        EXPECT_EQ(c.Count, g_preserve.Count);
        EXPECT_EQ(static_cast<void *>(&record), g_preserve.Record);
    }
}

uint32_t g_seenQueue;
uint32_t g_seenTransmit;

TEST(PrivateTable, FilledSlotsAreCalledWithTheirArguments)
{
    TestAdapter adapter;
    adapter.Private().EnableQueue = [](KEP_ADAPTER_HANDLE, uint32_t q, uint32_t t) -> KEP_STATUS {
        g_seenQueue = q;
        g_seenTransmit = t;
        return 0x11;
    };
    adapter.Private().GetPrivateFamilyConstant = [](uint32_t *c) -> KEP_STATUS {
        *c = 52;
        return 0;
    };
    adapter.Private().VfEnableQueue = [](KEP_VIRTUAL_ADAPTER_HANDLE, uint32_t q, uint32_t) -> KEP_STATUS {
        return 0x20 + q;
    };
    adapter.Private().WritePhyFlashPage = [](KEP_ADAPTER_HANDLE, uint8_t *, uint32_t, uint32_t) -> KEP_STATUS {
        return KEP_STATUS_FLASH_READ_FAILED;
    };
    EXPECT_EQ(0x11u, KepEnableQueue(adapter.Handle(), 7, 1));
    EXPECT_EQ(7u, g_seenQueue);
    EXPECT_EQ(1u, g_seenTransmit);
    uint32_t constant = 0;
    EXPECT_EQ(0u, KepGetPrivateFamilyConstant(adapter.Handle(), &constant));
    EXPECT_EQ(52u, constant);
    KEP_VIRTUAL_ADAPTER va = {nullptr, adapter.Handle()};
    EXPECT_EQ(0x23u, KepVfEnableQueue(&va, 3, 0));
    uint8_t page[4] = {};
    EXPECT_EQ(KEP_STATUS_FLASH_READ_FAILED, KepWritePhyFlashPage(adapter.Handle(), page, 0, 4));
}

} // namespace
