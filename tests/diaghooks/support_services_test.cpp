// The library's support services on opened simulated adapters: the corrupt-
// packet store, the interrupt tests' vector records and message pages,
// register scripts that change the emulated registers, random IPsec SA and
// five-tuple tables against the access layer's copy of the last installed
// one, the EEE tests' callback on a 1-gigabit adapter with EEE, repeated
// resets and the XRQ status entry without its hook.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "broxdiag_script.h"
#include "broxdiag_txrx.h"
#include "broxsupport.h"
#include "device_priv_i.h"
#include "diaghooks_fixture.h"
#include "kepoffload.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "keptxrx.h"
#include "sim_device.h"
#include "sim_host.h"

namespace {

// A 1-gigabit MAC id 67 (Q73), whose MAC has the EEE parameter fields.
constexpr uint8_t kBusOlviQ73 = 0x63;
// The EEE control register; the emulated Q73 reads its low-power-idle bit
// (31, parameter 7) set while transmit LPI (bit 16) is on, EEE is agreed
// (here by forced EEE autonegotiation, bit 28) and the transmitter is idle.
constexpr uint32_t kEeeControl = 0xE30;
constexpr uint32_t kLowPowerIdleControl = (1u << 16) | (1u << 28);
// Plain read/write registers of both MACs: the multicast table.
constexpr uint32_t kTableStart = 0x5200;

class SupportServicesTest : public DiagHooksTest {
protected:
    std::string MoreAdapters() const override
    {
        return DiagAdapterSection("q73", "1g", kBusOlviQ73, "0x1F10", "xoln");
    }
    static SimDevice *Device(uint8_t Bus)
    {
        for (const SimAdapter &adapter : SimHostCurrent().adapters) {
            if (adapter.bus == Bus) {
                return SimDeviceOf(adapter);
            }
        }
        return nullptr;
    }
    std::string WriteFile(const std::string &Name, const std::string &Text)
    {
        const std::string path = ::testing::TempDir() + "support_services_" + Name;
        std::ofstream(path) << Text;
        files_.push_back(path);
        return path;
    }
    void TearDown() override
    {
        for (const std::string &path : files_) {
            std::remove(path.c_str());
        }
        DiagHooksTest::TearDown();
    }
    std::vector<std::string> files_;
};

TEST_F(DiagHooksTest, TheCorruptPacketStoreIsThereOnlyWhileAFailedCompareIsStored)
{
    BROX_ADAPTER_NODE *node = Open(kBusOlviQ61);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(nullptr, BroxGetCorruptPacketStore(node));
    EXPECT_EQ(nullptr, BroxGetCorruptPacketStore(nullptr));
    std::vector<uint8_t> first(128, 0x5A);
    std::vector<uint8_t> second = first;
    second[60] ^= 0xFF;
    EXPECT_FALSE(_BroxComparePacket(node, first.data(), 128, second.data(), 128));
    const BROX_CORRUPT_PACKET_STORE *store = BroxGetCorruptPacketStore(node);
    ASSERT_NE(nullptr, store);
    EXPECT_EQ(60u, store->BadOffset);
    EXPECT_EQ(0, std::memcmp(second.data(), store->Second, 128));
    // A compare that passes clears only the flag: the store is gone again.
    EXPECT_TRUE(_BroxComparePacket(node, first.data(), 128, first.data(), 128));
    EXPECT_EQ(nullptr, BroxGetCorruptPacketStore(node));
    EXPECT_EQ(60u, _BroxCorruptPacketStoreOf(node)->BadOffset);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

uint32_t CauseMask0B(KEP_ADAPTER_HANDLE) { return 0x0000000Bu; }

TEST_F(DiagHooksTest, EverySetCauseBitGetsAVectorRecordAndASlotOfTheMessagePage)
{
    BROX_ADAPTER_NODE *node = Open(kBusOlviQ61);
    ASSERT_NE(nullptr, node);
    // The adapter's cause mask, as its family's MAC generation gives it.
    _KepGetAdapterStructure(node->AdapterHandle)->FunctionTable.GetOffloadCapabilityMask = CauseMask0B;
    BroxAllocateMsiTestMemory(node);
    ASSERT_EQ(3u, node->MsixVectorCount);
    ASSERT_NE(nullptr, node->MsixVectors);
    ASSERT_NE(nullptr, node->MsixMessagePage);
    EXPECT_NE(0u, node->MsixTableAddress);
    EXPECT_NE(0u, node->MsixCapabilityOffset);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(node->MsixMessagePage) % BROX_MSI_MESSAGE_PAGE_SIZE);
    const auto *vectors = static_cast<const BROX_MSIX_VECTOR *>(node->MsixVectors);
    const uint64_t pagePhysical = vectors[0].MessageAddress;
    const uint32_t causes[3] = {0x1, 0x2, 0x8};
    for (uint32_t i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(causes[i], vectors[i].CauseBit);
        EXPECT_EQ(~causes[i], vectors[i].ClearMask);
        EXPECT_EQ(pagePhysical + 4 * i, vectors[i].MessageAddress);
        EXPECT_EQ(static_cast<uint8_t *>(node->MsixMessagePage) + 4 * i,
                  reinterpret_cast<uint8_t *>(vectors[i].Slot));
    }
    EXPECT_EQ(0u, pagePhysical % BROX_MSI_MESSAGE_PAGE_SIZE);
    // The server MACs have MSI too: its page is there beside.
    EXPECT_NE(nullptr, node->MsiMessagePage);
    EXPECT_NE(0u, node->MsiMessagePagePhysical);
    EXPECT_NE(0u, node->MsiCapabilityOffset);
    _BroxFreeMsiTestMemory(node);
    EXPECT_EQ(0u, node->MsixVectorCount);
    EXPECT_EQ(nullptr, node->MsixVectors);
    EXPECT_EQ(nullptr, node->MsixMessagePage);
    EXPECT_EQ(nullptr, node->MsiMessagePage);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(DiagHooksTest, TheFamilysOwnCauseMaskCountsTheRecordsAndAnAdapterWithoutMsixHasNone)
{
    BROX_ADAPTER_NODE *node = Open(kBusOlviQ61);
    ASSERT_NE(nullptr, node);
    const uint32_t mask = KepGetOffloadCapabilityMask(node->AdapterHandle);
    ASSERT_NE(0u, mask);
    BroxAllocateMsiTestMemory(node);
    EXPECT_EQ(static_cast<uint32_t>(std::popcount(mask)), node->MsixVectorCount);
    const auto *vectors = static_cast<const BROX_MSIX_VECTOR *>(node->MsixVectors);
    ASSERT_NE(nullptr, vectors);
    EXPECT_EQ(static_cast<uint32_t>(1u << std::countr_zero(mask)), vectors[0].CauseBit);
    _BroxFreeMsiTestMemory(node);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));

    // The LOM part has no MSI-X capability: no records, no page.
    node = Open(kBusOlviLom);
    ASSERT_NE(nullptr, node);
    node->MsixVectorCount = 7;
    BroxAllocateMsiTestMemory(node);
    EXPECT_EQ(0u, node->MsixVectorCount);
    EXPECT_EQ(nullptr, node->MsixVectors);
    EXPECT_EQ(nullptr, node->MsixMessagePage);
    _BroxFreeMsiTestMemory(node);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(SupportServicesTest, AScriptLoadedAndRunChangesTheAdaptersRegisters)
{
    BROX_ADAPTER_NODE *node = Open(kBusOlviQ61);
    ASSERT_NE(nullptr, node);
    SimDevice *device = Device(kBusOlviQ61);
    ASSERT_NE(nullptr, device);
    ASSERT_TRUE(SimDeviceStoreRegister(device, kTableStart + 4, 0xFFFF0000u));
    const std::string path = WriteFile("writes.txt", "# two table registers\n"
                                                     "write csr 5200 12345678\n"
                                                     "write csr 5204 00AB mask 00FF\n"
                                                     "compare csr 5200 12345678\n");
    uint32_t offset = 0xEEEE;
    uint32_t value = 0xEEEE;
    uint32_t line = 0xEEEE;
    EXPECT_EQ(KEP_SUCCESS, BroxLoadAndRunRegisterScript(node, path.c_str(), &offset, &value, &line));
    EXPECT_EQ(0x12345678u, SimDeviceStoredRegister(device, kTableStart));
    EXPECT_EQ(0xFFFF00ABu, SimDeviceStoredRegister(device, kTableStart + 4));

    // Loaded once, run again: the script stays with the node.
    ASSERT_TRUE(SimDeviceStoreRegister(device, kTableStart, 0));
    EXPECT_EQ(KEP_SUCCESS, BroxRunRegisterScript(node, &offset, &value, &line));
    EXPECT_EQ(0x12345678u, SimDeviceStoredRegister(device, kTableStart));

    // A compare the adapter does not hold fails with its offset, value and line.
    const std::string failing = WriteFile("compare.txt", "write csr 5200 1\ncompare csr 5200 2\n");
    EXPECT_EQ(BROX_STATUS_REGISTER_TEST_FAILED,
              BroxLoadAndRunRegisterScript(node, failing.c_str(), &offset, &value, &line));
    EXPECT_EQ(kTableStart, offset);
    EXPECT_EQ(1u, value);
    EXPECT_EQ(2u, line);

    // A syntax error: the lines before it are not run, its line is given.
    ASSERT_TRUE(SimDeviceStoreRegister(device, kTableStart, 0));
    const std::string bad = WriteFile("bad.txt", "write csr 5200 77\nscribble csr 5200\n");
    line = 0;
    EXPECT_EQ(BROX_STATUS_SCRIPT_SYNTAX_ERROR, BroxLoadAndRunRegisterScript(node, bad.c_str(), &offset, &value, &line));
    EXPECT_EQ(2u, line);
    EXPECT_EQ(0u, SimDeviceStoredRegister(device, kTableStart));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(SupportServicesTest, AScriptThatCannotBeOpenedIsASyntaxErrorAndKeepsTheLoadedOne)
{
    BROX_ADAPTER_NODE *node = Open(kBusOlviQ61);
    ASSERT_NE(nullptr, node);
    const std::string path = WriteFile("one.txt", "write csr 5200 5\n");
    ASSERT_EQ(KEP_SUCCESS, BroxLoadRegisterScript(node, path.c_str(), nullptr));
    ASSERT_NE(nullptr, node->RegisterScript);
    const std::string missing = ::testing::TempDir() + "support_services_no_such_script.txt";
    uint32_t line = 0;
    EXPECT_EQ(BROX_STATUS_SCRIPT_SYNTAX_ERROR, BroxLoadRegisterScript(node, missing.c_str(), &line));
    EXPECT_EQ(BROX_STATUS_SCRIPT_SYNTAX_ERROR,
              BroxLoadAndRunRegisterScript(node, missing.c_str(), nullptr, nullptr, nullptr));
    ASSERT_NE(nullptr, node->RegisterScript);
    EXPECT_EQ(5u, node->RegisterScript->Value);
    // No node or no path loads nothing and answers 0; no node runs nothing.
    EXPECT_EQ(KEP_SUCCESS, BroxLoadRegisterScript(nullptr, path.c_str(), nullptr));
    EXPECT_EQ(KEP_SUCCESS, BroxLoadRegisterScript(node, nullptr, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxRunRegisterScript(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(DiagHooksTest, TheRegisterTableTestRunsWithOrWithoutAResultWord)
{
    BROX_ADAPTER_NODE *node = Open(kBusOlviQ61);
    ASSERT_NE(nullptr, node);
    BROX_REGISTER_TEST_ENTRY row = {};
    row.Address = kTableStart;
    row.Mask = 0xFFFFFFFFu;
    row.ExpectedValue = 0x00C0FFEEu;
    row.WriteMask = 0xFFFFFFFFu;
    row.WriteValue = 0x00C0FFEEu;
    row.Write = 1;
    EXPECT_EQ(KEP_SUCCESS, BroxRegisterTableTest(node, &row, 1, nullptr));
    EXPECT_EQ(1, row.Passed);
    // A result word of 1 stops the test before its first row.
    int32_t result = 1;
    row.Passed = 0;
    EXPECT_EQ(KEP_SUCCESS, BroxRegisterTableTest(node, &row, 1, &result));
    EXPECT_EQ(0, row.Passed);
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxRegisterTableTest(nullptr, &row, 1, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxRegisterTableTest(node, nullptr, 1, nullptr));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

// ---- Random offload tables ------------------------------------------------------------

void ExpectSaEntryFilled(const KEP_IPSEC_SA_ENTRY &Entry, uint32_t Index, bool FullIndex)
{
    SCOPED_TRACE(Index);
    if (!FullIndex) {
        EXPECT_LT(Entry.Words[8], 0x80u);
    }
    EXPECT_EQ(Index % 3, Entry.Words[10]);
    EXPECT_EQ(Index, Entry.Words[11]);
    EXPECT_EQ(Index, Entry.Words[12]);
    const auto *bytes = reinterpret_cast<const uint8_t *>(Entry.Words);
    EXPECT_EQ(0, bytes[52]);
    EXPECT_EQ(0, bytes[53]);
    // Words 5 to 7 and bytes 54 and 55 keep what the caller had there.
    EXPECT_EQ(0xA5A5A5A5u, Entry.Words[5]);
    EXPECT_EQ(0xA5, bytes[54]);
}

bool AllBytes(const void *Data, size_t Size, uint8_t Value)
{
    const auto *bytes = static_cast<const uint8_t *>(Data);
    for (size_t i = 0; i < Size; i++) {
        if (bytes[i] != Value) {
            return false;
        }
    }
    return true;
}

TEST_F(DiagHooksTest, TheSaTableFillsTheEntriesAddedSinceTheLastInstallAndZeroesTheDroppedOnes)
{
    for (uint8_t bus : {uint8_t(kBusTeskJ23), uint8_t(kBusOlviQ61)}) {
        SCOPED_TRACE(static_cast<int>(bus));
        BROX_ADAPTER_NODE *node = Open(bus);
        ASSERT_NE(nullptr, node);
        KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
        const uint32_t capacity = KepGetMaxIpsecSaCount(handle);
        ASSERT_GE(capacity, 6u);
        const bool fullIndex = capacity == 256;
        KEP_IPSEC_SA_TABLE installed = {};
        ASSERT_EQ(KEP_SUCCESS, KepGetIpsecSaTable(handle, &installed));
        const uint32_t before = installed.EntryCount;
        ASSERT_LT(before, 2u);

        std::vector<KEP_IPSEC_SA_ENTRY> entries(capacity);
        std::memset(entries.data(), 0xA5, capacity * sizeof(KEP_IPSEC_SA_ENTRY));
        KEP_IPSEC_SA_TABLE table = {};
        table.Entries = entries.data();
        table.EntryCount = 5;
        EXPECT_EQ(KEP_SUCCESS, BroxFillIpSecSaTable(&handle, &table));
        for (uint32_t i = 0; i < before; i++) {
            EXPECT_TRUE(AllBytes(&entries[i], sizeof(entries[i]), 0xA5)) << i;
        }
        for (uint32_t i = before; i < 5; i++) {
            ExpectSaEntryFilled(entries[i], i, fullIndex);
        }
        EXPECT_TRUE(AllBytes(&entries[5], sizeof(entries[5]), 0xA5));
        // The random words differ from entry to entry.
        EXPECT_NE(entries[3].Words[1], entries[4].Words[1]);

        // The adapter holds what was installed.
        std::vector<KEP_IPSEC_SA_ENTRY> copy(capacity);
        installed = {};
        installed.Entries = copy.data();
        ASSERT_EQ(KEP_SUCCESS, KepGetIpsecSaTable(handle, &installed));
        EXPECT_EQ(5u, installed.EntryCount);
        EXPECT_EQ(0, std::memcmp(entries.data(), copy.data(), capacity * sizeof(KEP_IPSEC_SA_ENTRY)));

        // Two entries dropped: they are zeroed, the three kept stay as they were.
        const std::vector<KEP_IPSEC_SA_ENTRY> kept(entries.begin(), entries.begin() + 3);
        table.EntryCount = 3;
        EXPECT_EQ(KEP_SUCCESS, BroxFillIpSecSaTable(&handle, &table));
        EXPECT_EQ(0, std::memcmp(kept.data(), entries.data(), 3 * sizeof(KEP_IPSEC_SA_ENTRY)));
        EXPECT_TRUE(AllBytes(&entries[3], 2 * sizeof(KEP_IPSEC_SA_ENTRY), 0));
        installed.Entries = nullptr;
        ASSERT_EQ(KEP_SUCCESS, KepGetIpsecSaTable(handle, &installed));
        EXPECT_EQ(3u, installed.EntryCount);

        table.Entries = nullptr;
        EXPECT_EQ(KEP_INVALID_PARAMETER, BroxFillIpSecSaTable(&handle, &table));
        EXPECT_EQ(KEP_INVALID_PARAMETER, BroxFillIpSecSaTable(&handle, nullptr));
        EXPECT_EQ(KEP_INVALID_PARAMETER, BroxFillIpSecSaTable(nullptr, &table));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(DiagHooksTest, TheTupleTableFillsTheEntriesAddedSinceTheLastStoreAndZeroesTheDroppedOnes)
{
    BROX_ADAPTER_NODE *node = Open(kBusTeskJ23);
    ASSERT_NE(nullptr, node);
    KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
    const uint32_t capacity = KepGetFilterCount(handle, KEP_FILTER_KIND_FIVE_TUPLE);
    const uint32_t queues = KepGetRxQueueCount(handle);
    ASSERT_GE(capacity, 40u);
    ASSERT_GT(queues, 1u);
    KEP_TUPLE_FILTER_CONFIGURATION stored = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetTupleFilterConfiguration(handle, &stored));
    ASSERT_EQ(0u, stored.UsedEntryCount);

    std::vector<KEP_TUPLE_FILTER_ENTRY> entries(capacity);
    std::memset(entries.data(), 0xA5, capacity * sizeof(KEP_TUPLE_FILTER_ENTRY));
    KEP_TUPLE_FILTER_CONFIGURATION configuration = {};
    configuration.Filters = entries.data();
    configuration.UsedEntryCount = 33;
    EXPECT_EQ(KEP_SUCCESS, BroxFillTupleFilterTable(&handle, &configuration));
    for (uint32_t i = 0; i < 33; i++) {
        SCOPED_TRACE(i);
        const KEP_TUPLE_FILTER_ENTRY &entry = entries[i];
        EXPECT_EQ(i % 3, entry.Kind);
        EXPECT_EQ(i % queues, entry.Queue);
        EXPECT_EQ(i % 31, entry.Mask);
        EXPECT_EQ(i % 7 + 1, entry.Priority);
        EXPECT_EQ(1, entry.PoolFlag);
        EXPECT_EQ(0xA5, entry.DisabledFlag);
    }
    EXPECT_TRUE(AllBytes(&entries[33], sizeof(entries[33]), 0xA5));
    ASSERT_EQ(KEP_SUCCESS, KepGetTupleFilterConfiguration(handle, &stored));
    EXPECT_EQ(33u, stored.UsedEntryCount);

    const KEP_TUPLE_FILTER_ENTRY first = entries[0];
    configuration.UsedEntryCount = 31;
    EXPECT_EQ(KEP_SUCCESS, BroxFillTupleFilterTable(&handle, &configuration));
    EXPECT_EQ(0, std::memcmp(&first, &entries[0], sizeof(first)));
    EXPECT_TRUE(AllBytes(&entries[31], 2 * sizeof(KEP_TUPLE_FILTER_ENTRY), 0));

    // Without an entry array the configuration gets a zeroed one of the
    // adapter's filter count.
    KEP_TUPLE_FILTER_CONFIGURATION fresh = {};
    fresh.UsedEntryCount = 2;
    EXPECT_EQ(KEP_SUCCESS, BroxFillTupleFilterTable(&handle, &fresh));
    ASSERT_NE(nullptr, fresh.Filters);
    EXPECT_GE(AllocatedSize(fresh.Filters), capacity * sizeof(KEP_TUPLE_FILTER_ENTRY));
    EXPECT_TRUE(AllBytes(fresh.Filters, capacity * sizeof(KEP_TUPLE_FILTER_ENTRY), 0));
    KEP_FREE(fresh.Filters);

    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxFillTupleFilterTable(&handle, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxFillTupleFilterTable(nullptr, &configuration));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

// ---- EEE callback --------------------------------------------------------------------

uint32_t g_eeeRuns = 0;
void CountedEeeCallback(void *Context)
{
    g_eeeRuns++;
    BroxEeeTestCallback(Context);
}

// Runs the callback as the engine does every 500 ms until it finishes or
// 100 runs have passed; BeforeRun sees the runs so far before each one.
void RunEeeCallback(BROX_ADAPTER_NODE *Node, BROX_EEE_CALLBACK_CONTEXT *Context,
                    const std::function<void(uint32_t)> &BeforeRun = nullptr)
{
    g_eeeRuns = 0;
    ASSERT_EQ(KEP_SUCCESS, BroxSetTxRxCallback(Node, CountedEeeCallback, 500, Context));
    for (uint32_t i = 0; i < 100 && Context->Finished == 0; i++) {
        if (BeforeRun) {
            BeforeRun(g_eeeRuns);
        }
        _BroxDetermineAndRunTxRxCallback(Node);
        KepDelayMilliseconds(500);
    }
    ASSERT_EQ(KEP_SUCCESS, BroxClearTxRxCallback(Node));
}

// An EEE test's callback state on the MAC id 67 adapter, whose idle port
// starts in low-power idle (parameter 7 reads 1).
class EeeCallbackTest : public SupportServicesTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SupportServicesTest::SetUp());
        node_ = Open(kBusOlviQ73);
        ASSERT_NE(nullptr, node_);
        device_ = Device(kBusOlviQ73);
        ASSERT_TRUE(SimDeviceStoreRegister(device_, kEeeControl, kLowPowerIdleControl));
        uint32_t pending = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetEeeParameter(node_->AdapterHandle, BROX_EEE_PARAMETER_LPI_PENDING, &pending));
        ASSERT_EQ(1u, pending);
        context_ = {node_, &stop_, &status_, 0, 0};
    }
    void TearDown() override
    {
        EXPECT_EQ(0u, BroxReleaseAdapter(node_));
        SupportServicesTest::TearDown();
    }
    BROX_ADAPTER_NODE *node_ = nullptr;
    SimDevice *device_ = nullptr;
    int32_t stop_ = 0;
    KEP_STATUS status_ = KEP_SUCCESS;
    BROX_EEE_CALLBACK_CONTEXT context_ = {};
};

TEST_F(EeeCallbackTest, ItEndsTheTestOnItsSixtyFirstRunWhenLowPowerIdleNeverShows)
{
    ASSERT_NO_FATAL_FAILURE(RunEeeCallback(node_, &context_));
    EXPECT_EQ(61u, g_eeeRuns);
    EXPECT_EQ(BROX_STATUS_LOW_POWER_IDLE_NOT_ACHIEVED, status_);
    EXPECT_EQ(1, stop_);
    EXPECT_EQ(1, context_.Finished);
    EXPECT_EQ(30500u, context_.ElapsedMilliseconds);
}

TEST_F(EeeCallbackTest, ItStopsTheTestOnceLowPowerIdleShows)
{
    // Three runs while pending; then the adapter enters low-power idle.
    ASSERT_NO_FATAL_FAILURE(RunEeeCallback(node_, &context_, [this](uint32_t Runs) {
        if (Runs == 3) {
            ASSERT_TRUE(SimDeviceStoreRegister(device_, kEeeControl, 0));
        }
    }));
    EXPECT_EQ(4u, g_eeeRuns);
    EXPECT_EQ(1, stop_);
    EXPECT_EQ(1, context_.Finished);
    EXPECT_EQ(KEP_SUCCESS, status_);
    EXPECT_EQ(2000u, context_.ElapsedMilliseconds);
}

TEST_F(DiagHooksTest, TheEeeCallbackKeepsWaitingWhereTheParameterCannotBeRead)
{
    // MAC id 64 has no EEE parameter fields: the read fails and counts as pending.
    BROX_ADAPTER_NODE *node = Open(kBusOlviQ61);
    ASSERT_NE(nullptr, node);
    uint32_t pending = 0;
    ASSERT_NE(KEP_SUCCESS, KepGetEeeParameter(node->AdapterHandle, BROX_EEE_PARAMETER_LPI_PENDING, &pending));
    int32_t stop = 0;
    KEP_STATUS status = KEP_SUCCESS;
    BROX_EEE_CALLBACK_CONTEXT context = {node, &stop, &status, 0, 0};
    ASSERT_NO_FATAL_FAILURE(RunEeeCallback(node, &context));
    EXPECT_EQ(61u, g_eeeRuns);
    EXPECT_EQ(BROX_STATUS_LOW_POWER_IDLE_NOT_ACHIEVED, status);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

// ---- Repeated resets and the XRQ status ------------------------------------------------

volatile uint8_t *g_done = nullptr;
uint32_t g_resets = 0;
KEP_STATUS CountReset(KEP_ADAPTER_HANDLE)
{
    // The party that lets the resets run ends them at the fifth.
    if (++g_resets == 5) {
        *g_done = 1;
    }
    return KEP_SUCCESS;
}

TEST_F(DiagHooksTest, ResetsRepeatUntilAnotherPartySetsTheDoneFlag)
{
    BROX_ADAPTER_NODE *node = Open(kBusOlviQ61);
    ASSERT_NE(nullptr, node);
    _KepGetAdapterStructure(node->AdapterHandle)->FunctionTable.ResetAdapter = CountReset;
    volatile uint8_t done = 1;
    g_done = &done;
    g_resets = 0;
    uint32_t count = 99;
    KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
    EXPECT_EQ(KEP_SUCCESS, BroxResetAdapterUntilDone(&handle, &done, &count));
    EXPECT_EQ(5u, count);
    EXPECT_EQ(5u, g_resets);
    g_resets = 0;
    EXPECT_EQ(KEP_SUCCESS, BroxResetAdapterUntilDone(&handle, &done, nullptr));
    EXPECT_EQ(5u, g_resets);
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxResetAdapterUntilDone(nullptr, &done, &count));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxResetAdapterUntilDone(&handle, nullptr, &count));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(DiagHooksTest, TheXrqStatusWithoutItsHookIsNotImplementedWithZeroOneZero)
{
    for (uint8_t bus : {uint8_t(kBusOlviQ61), uint8_t(kBusTeskJ23), uint8_t(kBusDorvGen1)}) {
        SCOPED_TRACE(static_cast<int>(bus));
        BROX_ADAPTER_NODE *node = Open(bus);
        ASSERT_NE(nullptr, node);
        if (bus == kBusOlviQ61) {
            // The 1-gigabit family has the hook: taken out.
            node->Functions.FuncGetXrqStatus = nullptr;
        }
        ASSERT_EQ(nullptr, node->Functions.FuncGetXrqStatus);
        uint32_t first = 7;
        uint32_t second = 7;
        uint32_t third = 7;
        EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BroxGetXrqStatus(node, &first, &second, &third, 1, 2));
        EXPECT_EQ(0u, first);
        EXPECT_EQ(1u, second);
        EXPECT_EQ(0u, third);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

}  // namespace
