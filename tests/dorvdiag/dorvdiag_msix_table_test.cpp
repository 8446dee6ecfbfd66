// The 40-gigabit MSI-X test aims its vectors' table entries through the
// library's MSI-X table set-up: each entry the vector's message address,
// the clear mask as its data and vector control 0, and it puts the entries
// back the same way, vector control first.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "broxtestids.h"
#include "dorvdiag_fixture.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "msix_table_recorder.h"

namespace {

constexpr uint32_t kEntryDwords = 4;

TEST_F(DorvDiagTest, TheMsixTestAimsAndRestoresTheTableThroughTheLibrarySetUp)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = Open(kDorvGen1);
    ASSERT_NE(nullptr, node);
    std::vector<MsixTableWrite> writes;
    {
        MsixTableRecorder recorder(node->AdapterHandle);
        EXPECT_EQ(KEP_STATUS_FEATURE_NOT_SUPPORTED, Run(node, BROX_TEST_MSIX_INTERRUPTS));
        writes = MsixTableRecorder::Writes();
    }
    // The program half and the restore half, four writes a vector each.
    ASSERT_GE(writes.size(), 2 * 2 * kEntryDwords);
    const size_t half = writes.size() / 2;
    ASSERT_EQ(0u, half % kEntryDwords);
    for (uint32_t v = 0; v < half / kEntryDwords; v++) {
        SCOPED_TRACE(v);
        const uint32_t first = kEntryDwords * v;
        EXPECT_EQ(first, writes[first].Index);
        EXPECT_EQ(first + 1, writes[first + 1].Index);
        EXPECT_EQ(first + 2, writes[first + 2].Index);
        // The data: a clear mask, every bit set but the vector's cause bit.
        const uint32_t cause = ~writes[first + 2].Value;
        EXPECT_TRUE(cause != 0 && (cause & (cause - 1)) == 0) << writes[first + 2].Value;
        EXPECT_EQ((MsixTableWrite{first + 3, 0}), writes[first + 3]);
        const MsixTableWrite *restore = &writes[half + first];
        EXPECT_EQ(first + 3, restore[0].Index);
        EXPECT_EQ(first, restore[1].Index);
        EXPECT_EQ(first + 1, restore[2].Index);
        EXPECT_EQ(first + 2, restore[3].Index);
    }
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

} // namespace
