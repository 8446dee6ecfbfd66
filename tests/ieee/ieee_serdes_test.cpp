// The IEEE test modes of 10-gigabit ports: the SerDes patterns written to
// the MAC's test registers in order, the analog steps, the stop that clears
// the pattern enable and select again, and the test bits.
#include <cstring>
#include <vector>

#include "ieee.h"
#include "ieee_fixture.h"
#include "ieee_tesk.h"
#include "kepregister.h"
#include "sim_fw10.h"

namespace {

constexpr uint32_t kM0 = 0x42A0;
constexpr uint32_t kM1 = 0x42B8;
constexpr uint32_t kM2 = 0x42C4;
constexpr uint32_t kM3 = 0x42C8;

IEEE_TEST_RECORD Zeroed()
{
    IEEE_TEST_RECORD record;
    std::memset(&record, 0, sizeof record);
    return record;
}

std::vector<SimFw10RegisterWrite> WritesSince(SimDevice *Device, size_t Mark)
{
    const std::vector<SimFw10RegisterWrite> all = SimFw10RegisterWrites(Device);
    return std::vector<SimFw10RegisterWrite>(all.begin() + static_cast<long>(Mark), all.end());
}

std::vector<SimFw10RegisterWrite> Only(const std::vector<SimFw10RegisterWrite> &Writes,
                                       std::initializer_list<uint32_t> Offsets)
{
    std::vector<SimFw10RegisterWrite> kept;
    for (const SimFw10RegisterWrite &write : Writes) {
        for (uint32_t offset : Offsets) {
            if (write.offset == offset) {
                kept.push_back(write);
            }
        }
    }
    return kept;
}

} // namespace

TEST_F(IeeeTest, EachSerdesPatternWritesTheMacTestRegistersInOrderAndTheStopClearsTheEnable)
{
    struct Row {
        uint32_t Test;
        uint32_t Word1, Word2;  // the record's pattern words (test 68)
        std::vector<SimFw10RegisterWrite> Expected;  // the pattern registers' writes after the stop's
    } rows[] = {
        {53, 0, 0, {{kM1, 0x80000000}, {kM1, 0xE0000000}, {kM0, 1}, {kM1, 0xE0000000}, {kM2, 0}, {kM3, 0}}},
        {54, 0, 0, {{kM0, 1}, {kM1, 0xC0000000}, {kM2, 0}, {kM3, 0}}},
        {55, 0, 0, {{kM0, 1}, {kM1, 0x80000000}, {kM2, 0x307C1F07}, {kM3, 0x307}}},
        {64, 0, 0, {{kM0, 1}, {kM1, 0x80000000}, {kM2, 0x00FFFFFF}, {kM3, 0xFFF}}},
        // Zero pattern words keep the pattern the last test left.
        {68, 0, 0, {{kM0, 1}, {kM1, 0x80000000}, {kM2, 0x00FFFFFF}, {kM3, 0xFFF}}},
        {68, 0x12345678, 0x9AB, {{kM0, 1}, {kM1, 0x80000000}, {kM2, 0x12345678}, {kM3, 0x9AB}}},
        {65, 0, 0, {{kM0, 1}, {kM1, 0x80000000}, {kM2, 0}, {kM3, 0}}},
        {66, 0, 0, {{kM0, 1}, {kM1, 0x80000000}, {kM2, 0x0FAAAB05}, {kM3, 0x155}}},
        {67, 0, 0, {{kM0, 1}, {kM1, 0x80000000}, {kM2, 0x0FAC14FA}, {kM3, 0x305}}},
        // No change: the registers as the stop left them.
        {58, 0, 0, {{kM0, 0}, {kM1, 0}, {kM2, 0x0FAC14FA}, {kM3, 0x305}}},
    };
    BROX_ADAPTER_NODE *node = Open(kIeeeJ23);
    ASSERT_NE(nullptr, node);
    SimDevice *device = Device(kIeeeJ23);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Test);
        const size_t mark = SimFw10RegisterWrites(device).size();
        IEEE_TEST_RECORD record = Zeroed();
        record.PatternWords[0] = row.Word1;
        record.PatternWords[1] = row.Word2;
        ASSERT_EQ(KEP_SUCCESS, IeeeSetupTest(node, row.Test, &record));
        std::vector<SimFw10RegisterWrite> writes = Only(WritesSince(device, mark), {kM0, kM1, kM2, kM3});
        // The stop before every set-up: enable and select cleared.
        ASSERT_GE(writes.size(), 2u + row.Expected.size());
        EXPECT_EQ(kM0, writes[0].offset);
        EXPECT_EQ(0u, writes[0].value & 1u);
        EXPECT_EQ(kM1, writes[1].offset);
        EXPECT_EQ(0u, writes[1].value & 0xE0000000u);
        EXPECT_EQ(row.Expected, std::vector<SimFw10RegisterWrite>(writes.begin() + 2, writes.end()));
        // The stop leaves the pattern enable and select as they were found.
        ASSERT_EQ(KEP_SUCCESS, IeeeStopTest(node));
        EXPECT_EQ(0u, SimFw10Peek(device, kM0) & 1u);
        EXPECT_EQ(0u, SimFw10Peek(device, kM1) & 0xE0000000u);
    }
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(IeeeTest, TheAnalogSerdesPatternsSetTheirAnalogRegisters)
{
    struct Row {
        uint32_t Test;
        uint8_t Page2Offset19;
        uint8_t Page1Offset30;
    } rows[] = {{59, 0x58 | 0x07, 0x0F}, {60, 0x18 | 0x07, 0x0F}, {62, 0x07 & ~0x18, 0x2F}};
    BROX_ADAPTER_NODE *node = Open(kIeeeJ23);
    ASSERT_NE(nullptr, node);
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(node);
    SimDevice *device = Device(kIeeeJ23);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Test);
        // Start values with the bits each step changes.
        ASSERT_EQ(KEP_SUCCESS, KepWriteAnalogRegister8(handle, 2, 19, 0x07));
        ASSERT_EQ(KEP_SUCCESS, KepWriteAnalogRegister8(handle, 3, 0, 0x21));
        ASSERT_EQ(KEP_SUCCESS, KepWriteAnalogRegister8(handle, 1, 30, 0x3F));
        IEEE_TEST_RECORD record = Zeroed();
        ASSERT_EQ(KEP_SUCCESS, IeeeSetupTest(node, row.Test, &record));
        EXPECT_EQ(row.Page2Offset19, SimFw10AnalogRegister(device, 2, 19));
        EXPECT_EQ(0x01, SimFw10AnalogRegister(device, 3, 0));
        EXPECT_EQ(row.Page1Offset30, SimFw10AnalogRegister(device, 1, 30));
        EXPECT_EQ(0x80000000u, SimFw10Peek(device, kM1) & 0xE0000000u);
        if (row.Test == 62) {
            EXPECT_NE(0u, SimFw10Peek(device, 0x42F0) & 0x00080000u);
        }
    }
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(IeeeTest, The10GigabitCopperTestsBelow10AreRefusedAndOthersNeedTheirPhy)
{
    BROX_ADAPTER_NODE *node = Open(kIeeeJ23);
    ASSERT_NE(nullptr, node);
    IEEE_TEST_RECORD record = Zeroed();
    EXPECT_EQ(BROX_STATUS_TEST_MODE_NOT_SUPPORTED, IeeeSetupTest(node, 5, &record));
    EXPECT_EQ(0u, record.TxRxMode);
    EXPECT_EQ(5u, record.TestNumber);
    // Without a PHY of the vendors with the test register, 100BASE-TX does nothing.
    EXPECT_EQ(KEP_SUCCESS, IeeeSetupTest(node, 12, &record));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(IeeeTest, TheTestBitsAreBits25To28OfTheSelectRegister)
{
    BROX_ADAPTER_NODE *node = Open(kIeeeJ23);
    ASSERT_NE(nullptr, node);
    SimDevice *device = Device(kIeeeJ23);
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(VudGetKepAdapterHandle(node), kM1, 0x80000001u));
    EXPECT_EQ(KEP_SUCCESS, _IeeeSetTeskTestBits(node, 0x00FF0001u));
    EXPECT_EQ(0x80000001u | (1u << 25) | (1u << 27), SimFw10Peek(device, kM1));
    uint8_t bits[4] = {9, 9, 9, 9};
    EXPECT_EQ(KEP_SUCCESS, _IeeeGetTeskTestBits(node, bits));
    EXPECT_EQ(1, bits[0]);
    EXPECT_EQ(0, bits[1]);
    EXPECT_EQ(1, bits[2]);
    EXPECT_EQ(0, bits[3]);
    EXPECT_EQ(KEP_SUCCESS, _IeeeSetTeskTestBits(node, 0x01000000u));
    EXPECT_EQ(0x80000001u | (1u << 28), SimFw10Peek(device, kM1));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _IeeeGetTeskTestBits(node, nullptr));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));

    BROX_ADAPTER_NODE *olvi = Open(kIeeeQ61);
    ASSERT_NE(nullptr, olvi);
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _IeeeGetTeskTestBits(olvi, bits));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _IeeeSetTeskTestBits(olvi, 0));
    EXPECT_EQ(0u, BroxReleaseAdapter(olvi));
}
