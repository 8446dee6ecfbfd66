// Programming the 1-gigabit credit-based shaper on a Q70: the global modes
// and each queue's parameters land in their registers, values out of range
// are refused before they are written, and the saved register set is put
// back once (a restore without a save changes nothing).
#include <gtest/gtest.h>

#include <vector>

#include "kepregister.h"
#include "kepstatus.h"
#include "olvi_d_qav.h"
#include "olvidiag_fixture.h"

namespace {

constexpr uint16_t kQ70 = 0x1F30;

// Each test starts from global values the library accepts as they stand, so a test changes just
// the fields it is about and a refusal has one cause.
class OlviQavConfigTest : public OlviDiagTest {
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, Start(kQ70));
        queues_.assign(4, BROX_QAV_QUEUE_CONFIGURATION{});
        config_ = {};
        config_.MaxPacketSize = 4096;
        config_.QavModeActive = 1;
        config_.FetchingPolicy = 1;
        config_.LaunchPolicy = 1;
        // The configuration points into the vector's storage, so a test can overwrite an element
        // of queues_ and the next call sees it. Resizing the vector after this would leave the
        // pointer dangling.
        config_.Queues = queues_.data();
        config_.QueueCount = 4;
    }
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void.
    // A failed read is recorded and the test goes on with the value as the read left it.
    uint32_t Register(uint32_t Offset)
    {
        uint32_t value = 0;
        EXPECT_EQ(KEP_SUCCESS, KepReadMacRegister32(node_->AdapterHandle, Offset, &value));
        return value;
    }
    void SetRegister(uint32_t Offset, uint32_t Value)
    {
        EXPECT_EQ(KEP_SUCCESS, KepWriteMacRegister32(node_->AdapterHandle, Offset, Value));
    }

    std::vector<BROX_QAV_QUEUE_CONFIGURATION> queues_;
    BROX_QAV_CONFIGURATION config_{};
};

TEST_F(OlviQavConfigTest, TheGlobalParametersSetTheModesAndTheLargestPacketIsNineThousandSevenHundredTwentySeven)
{
    // The seed sets all five mode bits and a marker, 0xABCD, in the upper half. With both timers
    // off, bits 5 and 9 must go while the marker stays.
    SetRegister(0x3570, 0xABCD0331);
    ASSERT_EQ(KEP_SUCCESS, _BroxSetQavConfigurationGlobalParameters(node_, &config_));
    EXPECT_EQ(4096u / 64, Register(0x355C));
    // Bits 0, 4, 5, 8 and 9 cleared, then QAV mode, most-empty-first and SR launch.
    EXPECT_EQ(0xABCD0111u, Register(0x3570));
    config_.FetchTimerEnabled = 1;
    config_.LaunchTimerEnabled = 1;
    config_.MaxPacketSize = 9727;
    ASSERT_EQ(KEP_SUCCESS, _BroxSetQavConfigurationGlobalParameters(node_, &config_));
    // The register counts whole 64-byte units, rounded down: 9727 / 64 is 151, with 63 bytes left
    // over.
    EXPECT_EQ(9727u / 64, Register(0x355C));
    // With both timers on, bits 5 and 9 are set as well, and the upper half reads 0x0010 instead
    // of keeping 0xABCD.
    EXPECT_EQ(0x00100331u, Register(0x3570));
    // One more byte is refused and nothing is written.
    config_.MaxPacketSize = 9728;
    // Cleared first, since rewriting the same modes over 0x00100331 would not show. The size
    // register needs no such step: 9728 / 64 would read 152, not 151.
    SetRegister(0x3570, 0);
    EXPECT_EQ(BROX_QAV_OUT_OF_RANGE, _BroxSetQavConfigurationGlobalParameters(node_, &config_));
    EXPECT_EQ(9727u / 64, Register(0x355C));
    EXPECT_EQ(0u, Register(0x3570));
    // Back in range, so that the launch policy alone causes the next refusal; the same is done
    // before the fetching policy is tried.
    config_.MaxPacketSize = 4096;
    config_.LaunchPolicy = 2;
    EXPECT_EQ(BROX_QAV_OUT_OF_RANGE, _BroxSetQavConfigurationGlobalParameters(node_, &config_));
    config_.LaunchPolicy = 1;
    config_.FetchingPolicy = 2;
    EXPECT_EQ(BROX_QAV_OUT_OF_RANGE, _BroxSetQavConfigurationGlobalParameters(node_, &config_));
}

TEST_F(OlviQavConfigTest, AQueueTakesItsBufferControlSlopeCreditAndPriority)
{
    queues_[1] = {1, 10, 4, 1, 2, 1, 0xEE6A, 0x81C9C000};
    SetRegister(0x3044, 0x12340000);
    SetRegister(0x304C, 0xFFFF0000);
    ASSERT_EQ(KEP_SUCCESS, _BroxSetQavConfigurationQueueParameters(node_, 1, &config_));
    // Each queue has a six-bit buffer field at six times its number: bit 6 for queue 1, bit 12 for
    // queue 2.
    EXPECT_EQ(10u << 6, Register(0x3404) & (0x3Fu << 6));
    EXPECT_EQ(0x02000005u, Register(0x3928) & 0x0A00001Fu);
    // The slope fills the low half and bit 31 is set, while the seeded 0x1234 survives: 0x9234EE6A
    // in all.
    EXPECT_EQ(0x8000EE6Au | 0x12340000u, Register(0x3044));
    // Only the credit's low half, 0xC000, shows up under the seeded 0xFFFF; the credit written
    // whole would read 0x81C9C000.
    EXPECT_EQ(0xFFFFC000u, Register(0x304C));
    // The QAV priority takes two bits per queue, at twice the queue's number, so 3 is the largest
    // that fits.
    EXPECT_EQ(2u << 2, Register(0x3574) & (0x3u << 2));
    // Queue 2 takes no idle slope; its control register is the second block's.
    queues_[2] = {1, 5, 0, 0, 3, 0, 0xFFFF, 0};
    ASSERT_EQ(KEP_SUCCESS, _BroxSetQavConfigurationQueueParameters(node_, 2, &config_));
    EXPECT_EQ(3u << 4, Register(0x3574) & (0x3u << 4));
    EXPECT_EQ(5u << 12, Register(0x3404) & (0x3Fu << 12));
}

TEST_F(OlviQavConfigTest, ValuesOutOfRangeAreRefused)
{
    const struct {
        const char *Why;
        uint32_t Queue;
        BROX_QAV_QUEUE_CONFIGURATION Queues;
        KEP_STATUS Expected;
    } rows[] = {
        {"idle slope at its largest", 0, {1, 20, 0, 0, 0, 1, 0xEE6A, 0}, KEP_SUCCESS},
        {"idle slope one above", 0, {1, 20, 0, 0, 0, 1, 0xEE6B, 0}, BROX_QAV_OUT_OF_RANGE},
        {"idle slope one above on queue 1", 1, {1, 20, 0, 0, 0, 1, 0xEE6B, 0}, BROX_QAV_OUT_OF_RANGE},
        {"QAV priority 4", 1, {1, 20, 0, 0, 4, 1, 0, 0}, BROX_QAV_OUT_OF_RANGE},
        {"buffer 61", 0, {1, 61, 0, 0, 0, 0, 0, 0}, BROX_QAV_OUT_OF_RANGE},
        {"prefetch 17", 0, {1, 20, 17, 0, 0, 0, 0, 0}, BROX_QAV_OUT_OF_RANGE},
        {"main priority 2", 0, {1, 20, 0, 2, 0, 0, 0, 0}, BROX_QAV_OUT_OF_RANGE},
        {"queue past the count", 4, {1, 20, 0, 0, 0, 0, 0, 0}, BROX_QAV_OUT_OF_RANGE},
        {"queue 3 with any slope", 3, {1, 20, 0, 0, 0, 0, 0xFFFF, 0}, KEP_SUCCESS},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Why);
        // Queue 4 has no element to fill; its row tests the index against QueueCount.
        if (row.Queue < queues_.size()) {
            queues_[row.Queue] = row.Queues;
        }
        // Earlier rows stay in place. The last one passes although queue 0 still holds main
        // priority 2 and queue 1 QAV priority 4, so the call judges only the queue it is given.
        EXPECT_EQ(row.Expected, _BroxSetQavConfigurationQueueParameters(node_, row.Queue, &config_));
    }
}

TEST_F(OlviQavConfigTest, TheSavedRegistersArePutBackOnceAndARestoreWithoutASaveChangesNothing)
{
    SetRegister(0x3570, 0x11);
    SetRegister(0x3004, 0x1234);
    // Nothing has been saved yet, so 0x11 must survive this.
    _BroxOlviSaveQavRegisters(node_, BROX_QAV_RESTORE);
    EXPECT_EQ(0x11u, Register(0x3570));
    _BroxOlviSaveQavRegisters(node_, BROX_QAV_SAVE);
    // Both registers must differ from their saved values here, or the restore would prove nothing.
    SetRegister(0x3570, 0x100);
    SetRegister(0x3004, 0x8000EE6A);
    _BroxOlviSaveQavRegisters(node_, BROX_QAV_RESTORE);
    EXPECT_EQ(0x11u, Register(0x3570));
    EXPECT_EQ(0x1234u, Register(0x3004));
    // The set was used up: a second restore changes nothing.
    SetRegister(0x3570, 0x100);
    _BroxOlviSaveQavRegisters(node_, BROX_QAV_RESTORE);
    EXPECT_EQ(0x100u, Register(0x3570));
}

} // namespace
