// The library's MSI-X table set-up against the simulated 1-gigabit
// adapter's MSI-X table: the program half saves each vector's entry, aims
// it at the vector's message slot with the data the test waits for,
// unmasked, and clears the slots; the restore half writes the saved
// entries back, vector control first, and leaves the table as it found it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "broxdiag_msi.h"
#include "broxsupport.h"
#include "kepmemoryaccess.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "msix_table_recorder.h"
#include "olvidiag_fixture.h"
#include "pci_i.h"

namespace {

constexpr uint16_t kQ61 = 0x1EF0;
constexpr uint32_t kEntryDwords = 4;
constexpr uint32_t kMasked = 1;
constexpr uint32_t kTableSizeMask = 0x7FF;

std::vector<uint32_t> ReadTable(KEP_ADAPTER_HANDLE Handle, uint32_t Dwords)
{
    std::vector<uint32_t> table(Dwords);
    for (uint32_t i = 0; i < Dwords; i++) {
        EXPECT_EQ(KEP_SUCCESS, KepReadMsixTable32(Handle, i, &table[i])) << "dword " << i;
    }
    return table;
}

uint32_t SlotOf(const BROX_MSIX_VECTOR &Vector)
{
    uint32_t value = 0;
    (void)KepKtoUMemcpy(&value, Vector.Slot, sizeof value);
    return value;
}

TEST_F(OlviDiagTest, TheMsixTableSetUpAimsTheVectorsAndPutsTheTableBackVectorControlFirst)
{
    ASSERT_NE(nullptr, Start(kQ61));
    KEP_ADAPTER_HANDLE handle = node_->AdapterHandle;
    BroxAllocateMsiTestMemory(node_);
    // The vectors the table has entries for (the message control's table size).
    uint32_t control = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadPciConfigDword(node_->DeviceLocation, node_->MsixCapabilityOffset / 4, &control));
    const uint32_t entries = ((control >> 16) & kTableSizeMask) + 1;
    const uint32_t vectorRecords = node_->MsixVectorCount;
    node_->MsixVectorCount = entries < vectorRecords ? entries : vectorRecords;
    const uint32_t count = node_->MsixVectorCount;
    ASSERT_GT(count, 1u);
    const BROX_MSIX_VECTOR *vectors = _BroxMsixVectorsOf(node_);
    // The table as a driver left it: every entry its own address and data, masked.
    for (uint32_t v = 0; v < count; v++) {
        const uint32_t entry[kEntryDwords] = {0xFEE00000u + 0x10u * v, 0x1u + v, 0x4100u + v, kMasked};
        for (uint32_t d = 0; d < kEntryDwords; d++) {
            ASSERT_EQ(KEP_SUCCESS, KepWriteMsixTable32(handle, kEntryDwords * v + d, entry[d]));
        }
        const uint32_t stale = 0xA5A5A5A5u;
        (void)KepUtoKMemcpy(vectors[v].Slot, &stale, sizeof stale);
    }
    const std::vector<uint32_t> found = ReadTable(handle, kEntryDwords * count);
    for (uint32_t v = 0; v < count; v++) {
        ASSERT_EQ(0x4100u + v, found[kEntryDwords * v + 2]) << "the table keeps what is written";
    }
    std::vector<uint32_t> save(kEntryDwords * count, 0);
    {
        MsixTableRecorder recorder(handle);
        _BroxSetupMsixTable(node_, save.data(), true);
        EXPECT_EQ(found, save);
        std::vector<MsixTableWrite> expected;
        for (uint32_t v = 0; v < count; v++) {
            const uint64_t address = vectors[v].MessageAddress;
            expected.push_back({kEntryDwords * v, static_cast<uint32_t>(address)});
            expected.push_back({kEntryDwords * v + 1, static_cast<uint32_t>(address >> 32)});
            expected.push_back({kEntryDwords * v + 2, vectors[v].ClearMask});
            expected.push_back({kEntryDwords * v + 3, 0});
        }
        EXPECT_EQ(expected, MsixTableRecorder::Writes());
        std::vector<uint32_t> aimed(kEntryDwords * count);
        for (const MsixTableWrite &w : expected) {
            aimed[w.Index] = w.Value;
        }
        EXPECT_EQ(aimed, ReadTable(handle, kEntryDwords * count));
        for (uint32_t v = 0; v < count; v++) {
            EXPECT_EQ(0u, SlotOf(vectors[v])) << "vector " << v;
        }
    }
    {
        MsixTableRecorder recorder(handle);
        _BroxSetupMsixTable(node_, save.data(), false);
        std::vector<MsixTableWrite> expected;
        for (uint32_t v = 0; v < count; v++) {
            for (uint32_t d : {3u, 0u, 1u, 2u}) {
                expected.push_back({kEntryDwords * v + d, found[kEntryDwords * v + d]});
            }
        }
        EXPECT_EQ(expected, MsixTableRecorder::Writes());
    }
    EXPECT_EQ(found, ReadTable(handle, kEntryDwords * count));
    node_->MsixVectorCount = vectorRecords;
    _BroxFreeMsiTestMemory(node_);
}

} // namespace
