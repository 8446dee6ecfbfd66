// The 40-gigabit firmware data services on the base-driver road: the NVM
// configuration elements under flash ownership, the alternate RAM and the
// internal-state dump, each command carried by the driver to the simulated
// firmware.
#include "dorv_basedriver_fixture.h"

#include <vector>

#include "dorv_data_services.h"
#include "kepadapter.h"

namespace {
constexpr uint32_t kUpdateToolFlags = 0x68001020u;
constexpr uint16_t kRequestResource = 0x0008;
constexpr uint16_t kNvmConfigWrite = 0x0705;

class DorvBaseDriverData : public DorvBaseDriverTest {
protected:
    // The base set-up has to come first, since it prepares the host that Open works on. A failed
    // open is fatal here, so no test body runs without an adapter.
    void SetUp() override
    {
        DorvBaseDriverTest::SetUp();
        ASSERT_EQ(0u, Open(kUpdateToolFlags));
    }
    // Tests call the services through the opened adapter's own table, so this is valid only after
    // Open has succeeded.
    KEP_ADAPTER_FUNCTION_TABLE &Table() { return static_cast<KEP_ADAPTER_STRUCTURE *>(Handle())->FunctionTable; }
};

TEST_F(DorvBaseDriverData, FeatureConfigurationWrittenAndReadUnderFlashOwnership)
{
    // Element: field id, 16-bit zero, value.
    std::vector<uint8_t> element = {0x21, 0x00, 0, 0, 0x34, 0x12};
    // Taken as a baseline because the count may not be zero after the open; the check below asks
    // only that the write raised it.
    const uint32_t requests = Commands(kRequestResource);
    ASSERT_EQ(0u, Table().WriteNvmFeatureConfig(Handle(), element.data(), static_cast<uint16_t>(element.size()), 1));
    EXPECT_EQ(1u, Commands(kNvmConfigWrite));
    EXPECT_LT(requests, Commands(kRequestResource));
    std::vector<uint8_t> read(32);
    uint16_t count = 0;
    ASSERT_EQ(0u,
              Table().ReadNvmFeatureConfig(Handle(), 0x21, read.data(), static_cast<uint16_t>(read.size()), &count));
    EXPECT_EQ(1u, count);
    // The value follows the four bytes of id and zero, low byte first: 0x34, 0x12 is 0x1234.
    EXPECT_EQ(0x34, read[4]);
    EXPECT_EQ(0x12, read[5]);
    // Immediate fields are another store.
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED,
              Table().ReadNvmImmediateFields(Handle(), 0x21, read.data(), static_cast<uint16_t>(read.size()), &count));
    ASSERT_EQ(0u, Table().WriteNvmImmediateFields(Handle(), element.data(), static_cast<uint16_t>(element.size()), 1));
    ASSERT_EQ(0u, Table().ReadNvmImmediateFields(Handle(), 0, read.data(), static_cast<uint16_t>(read.size()), &count));
    EXPECT_EQ(1u, count);
}

TEST_F(DorvBaseDriverData, AlternateRamAndDebugDumpThroughTheDriver)
{
    std::vector<uint32_t> words = {1, 2, 3, 0xFFFFFFFFu};
    // Four words from 2044 fill 2044 to 2047, so the last holds 0xFFFFFFFF and a read at 2048 is
    // refused.
    ASSERT_EQ(0u, Table().WriteAltRam(Handle(), 2044, static_cast<uint32_t>(words.size()), words.data()));
    uint32_t value = 0;
    ASSERT_EQ(0u, Table().ReadAltRam32(Handle(), 2047, &value));
    EXPECT_EQ(0xFFFFFFFFu, value);
    EXPECT_EQ(KEP_STATUS_ALTRAM_READ_FAILED, Table().ReadAltRam32(Handle(), 2048, &value));

    ASSERT_EQ(0u, Table().InitializeFwDebugDump(Handle(), 0));
    std::vector<uint8_t> chunk(1024);
    uint32_t total = 0;
    bool more = true;
    uint8_t table = 0;
    uint32_t index = 0;
    // Table and index carry the position from one call to the next. The 7500 bytes need at least
    // eight chunks of 1024; the limit of 20 ends the loop if more never clears.
    for (uint32_t acquires = 0; more && acquires < 20; acquires++) {
        // Set afresh each round: it goes in as the buffer's capacity and comes back as the bytes
        // delivered.
        uint32_t size = static_cast<uint32_t>(chunk.size());
        ASSERT_EQ(0u, Table().AcquireFwDebugDump(Handle(), chunk.data(), &size, &more, &table, &index));
        total += size;
    }
    EXPECT_FALSE(more);
    EXPECT_EQ(1000u + 2500u + 4000u, total); // the three tables of cluster 0
}

} // namespace
