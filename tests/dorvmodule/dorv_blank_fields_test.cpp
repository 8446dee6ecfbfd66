// The Shadow RAM of a 40-gigabit adapter in blank mode, kept in the flash
// itself: its checksum refused without a single valid bank, and immediate
// fields patched sector by sector. The adapter's firmware did not start (its serial
// chip came blank); the tests then put an image on the chip behind its back,
// so the module sees a stopped adapter whose flash holds words to read and
// patch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dorv_flash.h"
#include "dorv_flash_program.h"
#include "dorv_module_fixture.h"
#include "dorv_nvm_fields.h"
#include "dorv_nvm_image_support.h"
#include "dorv_services.h"
#include "kepbytes.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "sim_device.h"
#include "sim_fw40_nvm_image.h"
#include "sim_host.h"

namespace {
constexpr uint32_t kInitNvm = DORV_INIT_NVM_ANY;

SimDevice *Device() { return DorvImageTestDevice(); }

std::vector<uint8_t> DeviceBytes(uint32_t Offset, uint32_t Length) { return DorvImageTestDeviceBytes(Offset, Length); }

uint16_t DeviceWord(uint32_t Offset)
{
    std::vector<uint8_t> bytes = DeviceBytes(Offset, 2);
    return KepGetLe16(bytes.data());
}

void PutDeviceWord(uint32_t Offset, uint16_t Value)
{
    uint8_t bytes[2];
    KepPutLe16(bytes, Value);
    ASSERT_TRUE(SimDeviceWriteNvm(Device(), Offset, bytes, 2));
}

// A second-generation adapter: its sectors are rewritten through the SPI
// flash controller, which keeps the tests quick; every read still goes over
// the bit-banged lines (BAR0 exposes no flash window).
class DorvBlankFieldsTest : public DorvModuleTest {
protected:
    std::string AdapterLines() const override { return "flash_jedec = 0x20BB17\nflash_window = no\n"; }
    uint16_t DeviceId() const override { return 0x37D0; }
    virtual SimFw40NvmImageSpec Spec() const
    {
        SimFw40NvmImageSpec spec = SimFw40DefaultNvmImageSpec();
        spec.deviceId = 0x37D0;
        return spec;
    }
    void SetUp() override
    {
        DorvModuleTest::SetUp();
        ASSERT_EQ(0u, Open(kInitNvm));
        ASSERT_EQ(DORV_FLASH_MODE_BLANK, _KepDorvGetFlashMode(Handle()));
        m_image = SimFw40BuildNvmImage(Spec());
        // Only the first Shadow RAM bank is marked valid, as blank mode needs.
        KepPutLe16(m_image.data() + SIM_FW40_SR_BANK_SIZE, 0x0000);
        ASSERT_TRUE(SimDeviceWriteNvm(Device(), 0, m_image.data(), static_cast<uint32_t>(m_image.size())));
    }
    std::vector<uint8_t> m_image;
};

// Both banks valid: nothing to compute against, and nothing is written.
TEST_F(DorvBlankFieldsTest, BothBanksValidRefuseTheChecksum)
{
    ASSERT_TRUE(SimDeviceWriteNvm(Device(), SIM_FW40_SR_BANK_SIZE, m_image.data(), 2));
    const std::vector<uint8_t> before = DeviceBytes(0, 2 * SIM_FW40_SR_BANK_SIZE);
    uint16_t checksum = 0;
    EXPECT_NE(0u, _KepDorvBlankFlashCalculateChecksum(Handle(), &checksum));
    EXPECT_NE(0u, KepUpdateEepromChecksum(Handle()));
    EXPECT_TRUE(before == DeviceBytes(0, 2 * SIM_FW40_SR_BANK_SIZE));
}

// Flat second-generation NVMs keep immediate fields in their own module.
class DorvBlankImmediateFieldsTest : public DorvBlankFieldsTest {
protected:
    SimFw40NvmImageSpec Spec() const override
    {
        SimFw40NvmImageSpec spec = DorvBlankFieldsTest::Spec();
        spec.immediateFields = true;
        return spec;
    }
    // The flash offset of the value of the n-th (id, value) pair.
    static uint32_t ValueOffset(uint32_t Pair) { return 2u * (SIM_FW40_NVM_IMMEDIATE_FIELDS + 2u + 2u * Pair); }
};

TEST_F(DorvBlankImmediateFieldsTest, FieldsAreFoundByIdAndPatched)
{
    // Port 1 word 0 is the fourth pair ((1 * 10 + 2) << 8 | 60).
    const uint16_t id = (12u << 8) | DORV_IMMEDIATE_PORT_MAC_BASE;
    ASSERT_EQ(id, SimFw40ImageWord(m_image, SIM_FW40_NVM_IMMEDIATE_FIELDS + 1u + 2u * 3u));
    ASSERT_EQ(0u, _KepDorvBlankFlashWriteImmediateField(Handle(), id, 0xBEEF));
    EXPECT_EQ(0xBEEFu, DeviceWord(ValueOffset(3)));

    const std::vector<uint8_t> before = DeviceBytes(0, SIM_FW40_SR_BANK_SIZE);
    EXPECT_EQ(KEP_STATUS_NOT_SUPPORTED_IN_MODE, _KepDorvBlankFlashWriteImmediateField(Handle(), 0x7777, 1));
    // An older structure has no immediate fields.
    const uint16_t structure = SimFw40ImageWord(m_image, DORV_SR_STRUCTURE_WORD);
    PutDeviceWord(2 * DORV_SR_STRUCTURE_WORD, DORV_STRUCTURE_IMMEDIATE_FIELDS);
    EXPECT_EQ(KEP_STATUS_NOT_SUPPORTED_IN_MODE, _KepDorvBlankFlashWriteImmediateField(Handle(), id, 0x1111));
    PutDeviceWord(2 * DORV_SR_STRUCTURE_WORD, structure);
    // An unset module pointer, and a module longer than the flash.
    PutDeviceWord(2 * DORV_SR_IMMEDIATE_FIELDS_POINTER, 0x7FFF);
    EXPECT_EQ(KEP_STATUS_NOT_SUPPORTED_IN_MODE, _KepDorvBlankFlashWriteImmediateField(Handle(), id, 0x1111));
    PutDeviceWord(2 * DORV_SR_IMMEDIATE_FIELDS_POINTER, SIM_FW40_NVM_IMMEDIATE_FIELDS);
    const uint16_t length = SimFw40ImageWord(m_image, SIM_FW40_NVM_IMMEDIATE_FIELDS);
    PutDeviceWord(2 * SIM_FW40_NVM_IMMEDIATE_FIELDS, 0xFFFF);
    const uint32_t flashSize = Record()->FlashInfo.FlashSize;
    Record()->FlashInfo.FlashSize = 0x10000;
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD, _KepDorvBlankFlashWriteImmediateField(Handle(), id, 0x1111));
    Record()->FlashInfo.FlashSize = flashSize;
    PutDeviceWord(2 * SIM_FW40_NVM_IMMEDIATE_FIELDS, length);
    EXPECT_TRUE(before == DeviceBytes(0, SIM_FW40_SR_BANK_SIZE));
}
} // namespace
