// The 40-gigabit firmware data services on the own-driver road, answered by
// the simulated firmware: the internal-state dump walked to its end, the
// alternate RAM by word and by block, the NVM configuration elements written
// and read back, and the part-number string.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dorv_data_services.h"
#include "dorv_module_fixture.h"
#include "dorv_services.h"

namespace {
constexpr uint32_t kUpdateToolFlags = 0x68001020u;
constexpr uint32_t kElementSize = 6; // field id, 16-bit zero, value

// One NVM configuration element as the firmware carries it.
void PutElement(std::vector<uint8_t> *Buffer, uint16_t Id, uint16_t Value)
{
    const uint8_t element[kElementSize] = {static_cast<uint8_t>(Id),    static_cast<uint8_t>(Id >> 8),   0, 0,
                                           static_cast<uint8_t>(Value), static_cast<uint8_t>(Value >> 8)};
    Buffer->insert(Buffer->end(), element, element + kElementSize);
}
uint16_t ElementValue(const std::vector<uint8_t> &Buffer, uint32_t Index)
{
    return static_cast<uint16_t>(Buffer[Index * kElementSize + 4] | Buffer[Index * kElementSize + 5] << 8);
}

class DorvDataServices : public DorvModuleTest {
protected:
    void SetUp() override
    {
        DorvModuleTest::SetUp();
        ASSERT_EQ(0u, Open(kUpdateToolFlags));
    }
    KEP_ADAPTER_FUNCTION_TABLE &Table() { return Record()->FunctionTable; }
};

TEST_F(DorvDataServices, DebugDumpClustersByType)
{
    const struct {
        uint32_t Type;
        KEP_STATUS Available;
        bool Has;
        KEP_STATUS Initialize;
    } rows[] = {
        {0, KEP_SUCCESS, true, KEP_SUCCESS},
        {10, KEP_SUCCESS, true, KEP_SUCCESS},
        {11, KEP_SUCCESS, false, KEP_STATUS_NOT_IMPLEMENTED},
        {17, KEP_SUCCESS, false, KEP_STATUS_NOT_IMPLEMENTED},
        {18, KEP_INVALID_PARAMETER, false, KEP_INVALID_PARAMETER},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Type);
        bool has = !row.Has;
        EXPECT_EQ(row.Available, Table().IsFwDebugDumpClusterAvailable(Handle(), row.Type, &has));
        if (row.Available == KEP_SUCCESS) {
            EXPECT_EQ(row.Has, has);
        }
        EXPECT_EQ(row.Initialize, Table().InitializeFwDebugDump(Handle(), row.Type));
    }
}

TEST_F(DorvDataServices, DebugDumpRunsToItsEndAndThenNeedsInitializing)
{
    ASSERT_EQ(0u, Table().InitializeFwDebugDump(Handle(), 3));
    std::vector<uint8_t> chunk(4096);
    std::vector<uint32_t> tableBytes(3);
    bool more = true;
    uint8_t table = 0;
    uint32_t index = 0;
    uint32_t acquires = 0;
    while (more && acquires < 20) {
        const uint8_t reading = Hw()->debug_dump_table_id;
        uint32_t size = static_cast<uint32_t>(chunk.size());
        ASSERT_EQ(0u, Table().AcquireFwDebugDump(Handle(), chunk.data(), &size, &more, &table, &index));
        ASSERT_LT(reading, tableBytes.size());
        tableBytes[reading] += size;
        acquires++;
    }
    EXPECT_FALSE(more);
    EXPECT_EQ(DORV_DEBUG_DUMP_LAST_TABLE, table);
    EXPECT_EQ(DORV_DEBUG_DUMP_END_OF_TABLE, index);
    // Every table of the cluster came whole (the emulator's table lengths).
    for (uint32_t t = 0; t < tableBytes.size(); t++) {
        SCOPED_TRACE(t);
        EXPECT_EQ(1000u + 1500u * t + 64u * 3u, tableBytes[t]);
    }
    uint32_t size = static_cast<uint32_t>(chunk.size());
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED,
              Table().AcquireFwDebugDump(Handle(), chunk.data(), &size, &more, &table, &index));
}

TEST_F(DorvDataServices, DebugDumpRefusedByTheFirmwareClosesTheCursor)
{
    ASSERT_EQ(0u, Table().InitializeFwDebugDump(Handle(), 3));
    Hw()->debug_dump_table_id = 7; // a table the cluster does not have
    std::vector<uint8_t> chunk(256);
    uint32_t size = static_cast<uint32_t>(chunk.size());
    bool more = false;
    uint8_t table = 0;
    uint32_t index = 0;
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED,
              Table().AcquireFwDebugDump(Handle(), chunk.data(), &size, &more, &table, &index));
    EXPECT_FALSE(Hw()->debug_dump_enabled);
}

TEST_F(DorvDataServices, AlternateRamByWordAndByBlock)
{
    uint32_t size = 0;
    ASSERT_EQ(0u, Table().GetAltRamSize(Handle(), &size));
    EXPECT_EQ(2048u, size);
    ASSERT_EQ(0u, Table().WriteAltRam32(Handle(), 5, 0xCAFE0005u));
    ASSERT_EQ(0u, Table().WriteAltRam32(Handle(), 0, 0x11110000u));
    uint32_t value = 0;
    ASSERT_EQ(0u, Table().ReadAltRam32(Handle(), 5, &value));
    EXPECT_EQ(0xCAFE0005u, value);
    ASSERT_EQ(0u, Table().ReadAltRam32(Handle(), 0, &value));
    EXPECT_EQ(0x11110000u, value); // the word write touched no other word
    // A block longer than one admin-queue buffer.
    std::vector<uint32_t> words(1500);
    for (uint32_t i = 0; i < words.size(); i++) {
        words[i] = 0xA0000000u + i;
    }
    ASSERT_EQ(0u, Table().WriteAltRam(Handle(), 100, static_cast<uint32_t>(words.size()), words.data()));
    std::vector<uint32_t> back(words.size());
    ASSERT_EQ(0u, Table().ReadAltRam(Handle(), 100, static_cast<uint32_t>(back.size()), back.data()));
    EXPECT_EQ(words, back);
    ASSERT_EQ(0u, Table().ReadAltRam32(Handle(), 5, &value));
    EXPECT_EQ(0xCAFE0005u, value);
    // Beyond the RAM the firmware refuses.
    EXPECT_EQ(KEP_STATUS_ALTRAM_READ_FAILED, Table().ReadAltRam32(Handle(), 2048, &value));
    EXPECT_EQ(KEP_STATUS_ALTRAM_WRITE_FAILED, Table().WriteAltRam32(Handle(), 2048, 1));
    EXPECT_EQ(KEP_STATUS_ALTRAM_READ_FAILED, Table().ReadAltRam(Handle(), 2000, 100, back.data()));
    EXPECT_EQ(KEP_STATUS_ALTRAM_WRITE_FAILED, Table().WriteAltRam(Handle(), 2000, 100, words.data()));
}

// Bring-up closes the configuration on the queue it runs; here the Tools AQ.
TEST_F(DorvDataServices, AlternateRamConfigurationCloses)
{
    ASSERT_EQ(0u, _KepDorvAcquireToolsAq(Handle(), true));
    EXPECT_EQ(0u, _KepDorvCloseAltRamConfiguration(Handle()));
    EXPECT_EQ(0u, _KepDorvReleaseToolsAq(Handle()));
}

TEST_F(DorvDataServices, FeatureConfigurationAndImmediateFieldsAreKeptApart)
{
    std::vector<uint8_t> features;
    PutElement(&features, 0x0010, 0x1234);
    PutElement(&features, 0x0011, 0x5678);
    ASSERT_EQ(0u, Table().WriteNvmFeatureConfig(Handle(), features.data(), static_cast<uint16_t>(features.size()), 2));
    std::vector<uint8_t> fields;
    PutElement(&fields, 0x0010, 0x9ABC);
    ASSERT_EQ(0u, Table().WriteNvmImmediateFields(Handle(), fields.data(), static_cast<uint16_t>(fields.size()), 1));

    std::vector<uint8_t> read(64);
    uint16_t count = 0;
    ASSERT_EQ(0u, Table().ReadNvmFeatureConfig(Handle(), 0, read.data(), static_cast<uint16_t>(read.size()), &count));
    EXPECT_EQ(2u, count);
    EXPECT_EQ(0x1234u, ElementValue(read, 0));
    EXPECT_EQ(0x5678u, ElementValue(read, 1));
    ASSERT_EQ(0u,
              Table().ReadNvmFeatureConfig(Handle(), 0x0011, read.data(), static_cast<uint16_t>(read.size()), &count));
    EXPECT_EQ(1u, count);
    EXPECT_EQ(0x5678u, ElementValue(read, 0));
    ASSERT_EQ(
        0u, Table().ReadNvmImmediateFields(Handle(), 0x0010, read.data(), static_cast<uint16_t>(read.size()), &count));
    EXPECT_EQ(1u, count);
    EXPECT_EQ(0x9ABCu, ElementValue(read, 0));
    // An element the NVM does not hold.
    EXPECT_EQ(
        KEP_STATUS_ADMINQ_COMMAND_FAILED,
        Table().ReadNvmImmediateFields(Handle(), 0x0011, read.data(), static_cast<uint16_t>(read.size()), &count));
}

TEST_F(DorvDataServices, PartNumberString)
{
    char text[32];
    std::memset(text, 'x', sizeof text);
    uint32_t size = sizeof text;
    ASSERT_EQ(0u, Table().ReadPartNumberString(Handle(), text, &size));
    EXPECT_STREQ("H58920-005", text);
}
} // namespace
