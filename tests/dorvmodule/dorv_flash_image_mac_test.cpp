// Whole-image writes of the 40-gigabit module over a flash that already
// holds an image (blank-flash mode, the byte-programming registers; the
// SPI-controller writer takes its image from the same preparation): the new
// image lands with the device's own MAC addresses of every kind (LAN, SAN,
// BMC, PCIe serial, port) in place of its own. The Shadow RAM checksum read
// back over the bit-banged flash makes one write take long under the
// sanitizers, so one writer is run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dorv_module_fixture.h"
#include "dorv_nvm_fields.h"
#include "dorv_nvm_image_support.h"
#include "kepflash.h"
#include "sim_device.h"
#include "sim_fw40_nvm_image.h"

namespace {
constexpr uint8_t kBankValidBits = 0xC0; // bits 7-6 of Shadow RAM word 0: 01 marks the valid bank
constexpr uint8_t kBankNotValid = 0x80;
constexpr uint32_t kFieldBytes = 0x2000; // Shadow RAM words below 0x1000

class DorvFlashImageMacTest : public DorvModuleTest {
protected:
    std::string AdapterLines() const override { return "flash_jedec = 0x20BB17\n"; }
    void SetUp() override
    {
        DorvModuleTest::SetUp();
        ASSERT_EQ(0u, Open(DORV_INIT_NVM_ANY));
        DorvImageTestSpecs(&m_device, &m_new);
        m_device.deviceId = DeviceId();
        m_new.deviceId = DeviceId();
    }

    // The blank-flash road reads the Shadow RAM from the one bank marked
    // valid: the second bank's control word marks it not valid.
    static std::vector<uint8_t> OneValidBank(std::vector<uint8_t> Image)
    {
        Image[SIM_FW40_SR_BANK_SIZE] = static_cast<uint8_t>((Image[SIM_FW40_SR_BANK_SIZE] & ~kBankValidBits) | kBankNotValid);
        return Image;
    }

    // The new image with its Shadow RAM cut to the words that hold the
    // device fields (byte programming is slow under the sanitizers): the
    // rest of the first bank and the whole second bank erased.
    static std::vector<uint8_t> FieldsOnly(std::vector<uint8_t> Image)
    {
        std::fill(Image.begin() + kFieldBytes, Image.begin() + 2 * SIM_FW40_SR_BANK_SIZE, 0xFF);
        return Image;
    }

    // Puts the device's image on the blank-mode flash, writes the new one
    // over it and checks what the flash's Shadow RAM then holds.
    void WriteOverAnImageKeepsTheDeviceAddresses()
    {
        std::vector<uint8_t> held = OneValidBank(SimFw40BuildNvmImage(m_device));
        ASSERT_TRUE(SimDeviceWriteNvm(DorvImageTestDevice(), 0, held.data(), static_cast<uint32_t>(held.size())));
        std::vector<uint8_t> image = FieldsOnly(DorvImageTestShortImage(m_new));
        ASSERT_EQ(0u, KepWriteFlashImage(Handle(), image.data(), static_cast<uint32_t>(image.size()), nullptr));
        Close();
        SimDeviceReset(); // the firmware's flash reaches the adapter's NVM file

        std::vector<uint16_t> after = DorvImageTestWords(DorvImageTestDeviceBytes(0, 2 * kDorvImageTestWords));
        EXPECT_EQ(0x7003u, after[DORV_SR_NVM_VERSION]);
        DorvImageTestExpectDeviceMacs(after, m_device);
        // The Shadow RAM checksum was stored again over the carried words.
        std::vector<uint8_t> bank = DorvImageTestDeviceBytes(0, SIM_FW40_SR_BANK_SIZE);
        EXPECT_EQ(SimFw40Checksum(bank.data()), after[0x3F]);
    }

    SimFw40NvmImageSpec m_device;
    SimFw40NvmImageSpec m_new;
};

TEST_F(DorvFlashImageMacTest, RegisterWriterKeepsTheDeviceAddresses) { WriteOverAnImageKeepsTheDeviceAddresses(); }

} // namespace
