// NVM access of a 40-gigabit adapter through its base driver against the
// simulated firmware: Shadow RAM reads and writes landing in the adapter's
// NVM, the checksum, flash reads, the driver's busy answers and status
// byte, a refused transaction, and the descriptor read's length rule.
#include "dorv_basedriver_fixture.h"

#include <string>
#include <vector>

#include "debug_capture.h"
#include "dorv_basedriver.h"
#include "dorv_nvm.h"
#include "kepadapter.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "library/esxinbasedriver_i.h"
#include "sim_device.h"
#include "sim_host.h"

namespace {
constexpr uint32_t kUpdateToolFlags = 0x68001020u;
constexpr uint32_t kFreeWord = 0x7F00; // a word of the Shadow RAM no pointer uses

class DorvBaseDriverNvm : public DorvBaseDriverTest {
protected:
    void SetUp() override
    {
        DorvBaseDriverTest::SetUp();
        ASSERT_EQ(0u, Open(kUpdateToolFlags));
    }
};

TEST_F(DorvBaseDriverNvm, ShadowRamWordsAreReadAsTheDeviceHoldsThem)
{
    for (uint32_t word : {0x18u, 0x29u, 0x2Du, 0x3Fu}) {
        SCOPED_TRACE(word);
        uint16_t value = 0;
        ASSERT_EQ(0u, KepReadEeprom16(Handle(), word, &value));
        EXPECT_EQ(DeviceWord(word), value);
    }
    std::vector<uint16_t> words(0x900);
    ASSERT_EQ(0u, KepReadEepromBuffer16(Handle(), 0x10, static_cast<uint32_t>(words.size()), words.data()));
    EXPECT_EQ(DeviceWord(0x10), words[0]);
    EXPECT_EQ(DeviceWord(0x10 + 0x8FF), words[0x8FF]);
    uint16_t value = 0;
    EXPECT_EQ(1u, KepReadEeprom16(Handle(), 0x8000, &value)); // beyond the Shadow RAM
    EXPECT_EQ(1u, KepReadEepromBuffer16(Handle(), 0x7FFF, 2, words.data()));
}

TEST_F(DorvBaseDriverNvm, WritesLandAndTheChecksumIsMadeRight)
{
    ASSERT_EQ(0u, KepWriteEeprom16(Handle(), kFreeWord, 0x1234));
    EXPECT_EQ(0x1234, DeviceWord(kFreeWord));
    EXPECT_NE(0u, KepValidateEepromChecksum(Handle()));
    // 4098 bytes: a page, then the last word in the same transaction.
    std::vector<uint16_t> words(2049);
    for (uint32_t i = 0; i < words.size(); i++) {
        words[i] = static_cast<uint16_t>(0xA000 + i);
    }
    ASSERT_EQ(0u, KepWriteEepromBuffer16(Handle(), 0x6000, static_cast<uint32_t>(words.size()), words.data()));
    EXPECT_EQ(0xA000, DeviceWord(0x6000));
    EXPECT_EQ(0xA000 + 2048, DeviceWord(0x6000 + 2048));
    ASSERT_EQ(0u, KepUpdateEepromChecksum(Handle()));
    EXPECT_EQ(0u, KepValidateEepromChecksum(Handle()));
}

TEST_F(DorvBaseDriverNvm, FlashReadsAndSize)
{
    uint32_t size = 0;
    ASSERT_EQ(0u, KepGetFlashSize(Handle(), &size));
    EXPECT_EQ(0x800000u, size);
    uint16_t word = 0;
    ASSERT_EQ(0u, KepReadFlash16(Handle(), 0x18 * 2, &word));
    EXPECT_EQ(DeviceWord(0x18), word);
    uint32_t dword = 0;
    ASSERT_EQ(0u, KepReadFlash32(Handle(), 0xFFE, &dword)); // across a 4 KB boundary
    EXPECT_EQ(static_cast<uint32_t>(DeviceWord(0x7FF) | DeviceWord(0x800) << 16), dword);
    EXPECT_EQ(KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE, KepReadFlash32(Handle(), 0x7FFFFE, &dword));
}

// The part number lives in the Shadow RAM's PBA block, which the module
// reads with the shared code's word reads: on the second generation these
// go to the firmware's NVM read through the driver.
TEST_F(DorvBaseDriverNvm, PartNumberIsReadThroughTheDriver)
{
    StartHost(std::string(), "device = 0x37D0\nnvm_size = 0x800000\n");
    ASSERT_EQ(0u, Open(kUpdateToolFlags));
    DebugCapture capture(0xFFFFFFFFu);
    char text[32] = {};
    uint32_t size = sizeof text;
    ASSERT_EQ(0u, KepReadPartNumberString(Handle(), text, &size)) << capture.Text();
    EXPECT_STREQ("H58920-005", text);
}

// The driver's register road (management callback 16) serves the Shadow
// RAM control and data registers as the adapter does: a word read through
// them is the device's word. (The module itself does not use them on this
// road: with the base-driver flag its register operations are the
// register-less forms.)
TEST_F(DorvBaseDriverNvm, DriverServesTheShadowRamRegisters)
{
    auto *adapter = static_cast<KEP_ADAPTER_STRUCTURE *>(Handle());
    uint8_t *base = adapter->MappedRegisterBase;
    for (uint32_t word : {0x15u, 0x18u, 0x2Du, 0x200u}) {
        SCOPED_TRACE(word);
        ASSERT_NE(0u, _KepOsSpecReadRegisterViaBaseDriver(adapter, base + DORV_GLNVM_SRCTL, 4) & DORV_GLNVM_SRCTL_DONE);
        ASSERT_TRUE(_KepOsSpecWriteRegisterViaBaseDriver(
            adapter, base + DORV_GLNVM_SRCTL, word << DORV_GLNVM_SRCTL_ADDR_SHIFT | DORV_GLNVM_SRCTL_START, 4));
        ASSERT_NE(0u, _KepOsSpecReadRegisterViaBaseDriver(adapter, base + DORV_GLNVM_SRCTL, 4) & DORV_GLNVM_SRCTL_DONE);
        EXPECT_EQ(DeviceWord(word), _KepOsSpecReadRegisterViaBaseDriver(adapter, base + DORV_GLNVM_SRDATA, 4) >> 16);
    }
}

TEST_F(DorvBaseDriverNvm, DriverStatusByteAndFeatures)
{
    EXPECT_EQ(0u, _KepDorvBaseDriverGetDriverStatus(Handle()));
    uint8_t features[16] = {1};
    uint32_t length = 8;
    EXPECT_EQ(1u, _KepDorvBaseDriverGetDriverFeatures(Handle(), features, &length));
    length = 32;
    EXPECT_EQ(0u, _KepDorvBaseDriverGetDriverFeatures(Handle(), features, &length));
    EXPECT_EQ(16u, length);
    // A zero wait, or a step longer than the wait, ends at once.
    EXPECT_EQ(0u, _KepDorvBaseDriverWaitForDriverReadiness(Handle(), 0, 100));
    EXPECT_EQ(0u, _KepDorvBaseDriverWaitForDriverReadiness(Handle(), 1, 2000));
}

TEST_F(DorvBaseDriverNvm, DescriptorReadAsksForTheRoomItsDataNeeds)
{
    KEP_ADMINQ_DESCRIPTOR descriptor = {};
    KepAdminQSetOpcode(&descriptor, 0x0001); // firmware version, no data
    uint32_t length = 0;
    ASSERT_EQ(0u, _KepDorvBaseDriverExecuteAqCommand(Handle(), &descriptor, nullptr, &length, false));
    EXPECT_EQ(0u, KepAdminQGetReturnValue(&descriptor));
    EXPECT_EQ(0x0001, KepAdminQGetOpcode(&descriptor)); // the write-back came back
    // A command with data whose write-back is read into too small a block.
    std::vector<uint8_t> data(64);
    KepAdminQSetOpcode(&descriptor, 0x0701); // NVM read of 64 bytes
    KepAdminQSetFlags(&descriptor, 0x1000);
    KepAdminQSetParameter16(&descriptor, 2, 64);
    KepAdminQSetParameter32(&descriptor, 4, 0);
    length = static_cast<uint32_t>(data.size());
    ASSERT_EQ(0u, _KepDorvBaseDriverExecuteAqCommand(Handle(), &descriptor, data.data(), &length, false));
    EXPECT_EQ(64u, length);
    EXPECT_EQ(DeviceWord(0), static_cast<uint16_t>(data[0] | data[1] << 8));
    uint8_t block[40] = {};
    uint32_t blockLength = sizeof block;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE,
              _KepDorvBaseDriverGetDescriptor(Handle(), 0x0701, DORV_BD_DESCRIPTOR_WRITE_BACK, block, &blockLength));
    EXPECT_EQ(96u, blockLength);
    blockLength = 16;
    EXPECT_EQ(1u, _KepDorvBaseDriverGetDescriptor(Handle(), 0x0701, DORV_BD_DESCRIPTOR_WRITE_BACK, block, &blockLength));
}

// The driver answering busy: requests wait and are sent again; the status
// byte's busy and error values.
class DorvBaseDriverBusy : public DorvBaseDriverTest {};

TEST_F(DorvBaseDriverBusy, BusyAnswersAreWaitedOut)
{
    ASSERT_EQ(0u, Open(kUpdateToolFlags));
    StartHost("port0.nvm_busy = 3\n");
    ASSERT_EQ(0u, Open(kUpdateToolFlags));
    uint16_t value = 0;
    EXPECT_EQ(0u, KepReadEeprom16(Handle(), 0x18, &value));
    EXPECT_EQ(DeviceWord(0x18), value);
}

// Busy answers are waited out 100 ms apart, 1,800 times: a request that
// meets 1,800 of them still succeeds on its last try; one more and it fails
// with the busy status.
TEST_F(DorvBaseDriverBusy, BusyRetriesEndAfterTheirCount)
{
    const struct {
        uint64_t Busy;
        KEP_STATUS Status;
    } rows[] = {{1800, KEP_SUCCESS}, {1801, KEP_STATUS_FLASH_BUSY}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Busy);
        StartHost("port0.nvm_busy = " + std::to_string(row.Busy) + "\n");
        SimDevice *device = SimDeviceOf(SimHostCurrent().adapters.at(0));
        device->busyAnswers = row.Busy; // the bring-up sees none of them
        ASSERT_EQ(0u, Open(kUpdateToolFlags));
        device->busyAnswers = 0;
        const uint64_t before = NvmRequests();
        uint16_t value = 0x1234;
        EXPECT_EQ(row.Status, KepReadEeprom16(Handle(), 0x18, &value));
        EXPECT_EQ(1801u, NvmRequests() - before);
        EXPECT_EQ(row.Status == KEP_SUCCESS ? DeviceWord(0x18) : 0x1234u, value);
        Close();
    }
}

TEST_F(DorvBaseDriverBusy, CommandsWaitWhileTheDriverStatusIsBusy)
{
    StartHost("port0.driver_busy = 2\n");
    ASSERT_EQ(0u, Open(kUpdateToolFlags));
    EXPECT_EQ(0u, _KepDorvBaseDriverGetDriverStatus(Handle()));
    EXPECT_EQ(1u, Commands(0x0001));
}

TEST_F(DorvBaseDriverBusy, DriverErrorOrEndlessBusyStopsTheBringUpBeforeAnyCommand)
{
    for (const char *fault : {"port0.driver_error = 1\n", "port0.driver_busy = always\n"}) {
        SCOPED_TRACE(fault);
        StartHost(fault);
        EXPECT_EQ(KEP_STATUS_ADAPTER_INITIALIZATION_FAILED, Open(kUpdateToolFlags));
        EXPECT_EQ(0u, Commands(0x0001));
    }
}

TEST_F(DorvBaseDriverBusy, RefusedTransactionGivesTheDriversStatusAndWritesNothing)
{
    StartHost("port0.nvm_owner = refuse\n");
    ASSERT_EQ(0u, Open(kUpdateToolFlags));
    uint16_t before = DeviceWord(kFreeWord);
    EXPECT_EQ(KEP_STATUS_FLASH_REGION_PROTECTED,
              KepWriteEeprom16(Handle(), kFreeWord, static_cast<uint16_t>(before ^ 0xFFFF)));
    EXPECT_EQ(before, DeviceWord(kFreeWord));
    uint16_t value = 0;
    EXPECT_EQ(KEP_STATUS_FLASH_REGION_PROTECTED, KepReadEeprom16(Handle(), 0x18, &value));
}
} // namespace
