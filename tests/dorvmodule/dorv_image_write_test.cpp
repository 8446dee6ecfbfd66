// Shadow RAM image writes of the 40-gigabit module on the simulated adapter:
// a new image of other versions and other device fields is written, and the
// adapter's NVM bytes afterwards hold the new versions with the device's own
// MAC addresses of every kind, its pointer words, PF allocation and OEM word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dorv_image_write.h"
#include "dorv_module_fixture.h"
#include "dorv_nvm_fields.h"
#include "dorv_nvm_image_support.h"
#include "kepeeprom.h"
#include "sim_device.h"
#include "sim_fw40_nvm_image.h"
#include "sim_host.h"

namespace {
constexpr uint32_t kInitShadowRamAndFlash = kDorvImageTestInitFlags;
constexpr uint32_t kWords = kDorvImageTestWords;

SimDevice *Device() { return DorvImageTestDevice(); }
std::vector<uint16_t> WordsOf(const std::vector<uint8_t> &Image) { return DorvImageTestWords(Image); }
std::vector<uint16_t> MacWords(const SimMac &Mac) { return DorvImageTestMacWords(Mac); }

class DorvImageWriteTest : public DorvModuleTest {
protected:
    void SetUp() override
    {
        DorvModuleTest::SetUp();
        DorvImageTestSpecs(&m_device, &m_new);
        std::vector<uint8_t> image = SimFw40BuildNvmImage(m_device);
        ASSERT_TRUE(SimDeviceWriteNvm(Device(), 0, image.data(), static_cast<uint32_t>(image.size())));
        ASSERT_EQ(0u, Open(kInitShadowRamAndFlash));
    }
    std::vector<uint16_t> DeviceWords()
    {
        std::vector<uint8_t> bytes(2 * kWords);
        EXPECT_TRUE(SimDeviceReadNvm(Device(), 0, bytes.data(), static_cast<uint32_t>(bytes.size())));
        return WordsOf(bytes);
    }
    SimFw40NvmImageSpec m_device;
    SimFw40NvmImageSpec m_new;
};

TEST_F(DorvImageWriteTest, NewShadowRamKeepsTheDeviceFields)
{
    std::vector<uint8_t> newImage = SimFw40BuildNvmImage(m_new);
    std::vector<uint16_t> words = WordsOf(newImage);
    // A pointer word the new image moved is taken from the device.
    words[0x09] = 0x8123;
    ASSERT_EQ(0u, _KepDorvPreservePfAllocation(Handle(), words.data(), kWords, newImage.data(), 1));
    ASSERT_EQ(0u, KepWriteEepromImage(Handle(), words.data(), kWords, 0, nullptr));
    Close();
    std::vector<uint16_t> after = DeviceWords();
    EXPECT_EQ(0x7003u, after[DORV_SR_NVM_VERSION]);
    EXPECT_EQ(0x4444u, after[DORV_SR_ETRACK_LOW]);
    EXPECT_EQ(WordsOf(SimFw40BuildNvmImage(m_device))[0x09], after[0x09]);
    DorvImageTestExpectDeviceMacs(after, m_device);
    for (uint32_t i = 0; i < SIM_FW40_NVM_PF_ALLOCATION_WORDS; i++) {
        EXPECT_EQ(0x0100u + i, after[SIM_FW40_NVM_PF_ALLOCATION + 1 + i]);
    }
    EXPECT_EQ(0x0005u, after[SIM_FW40_NVM_EMP_SETTINGS + 4]);
    // The checksum the write committed is valid.
    std::vector<uint8_t> bank(0x10000);
    ASSERT_TRUE(SimDeviceReadNvm(Device(), 0, bank.data(), 0x10000));
    EXPECT_EQ(SimFw40Checksum(bank.data()), after[0x3F]);
}

TEST_F(DorvImageWriteTest, WithoutCarryingMacsTheImageAddressesLand)
{
    std::vector<uint16_t> words = WordsOf(SimFw40BuildNvmImage(m_new));
    ASSERT_EQ(0u, KepWriteEepromImage(Handle(), words.data(), kWords, 1, nullptr));
    Close();
    std::vector<uint16_t> after = DeviceWords();
    std::vector<uint16_t> expected = MacWords(SimFw40NvmImageMac(m_new, 0, 1));
    EXPECT_EQ(expected, std::vector<uint16_t>(after.begin() + SIM_FW40_NVM_LAN_TABLE + 4,
                                              after.begin() + SIM_FW40_NVM_LAN_TABLE + 7));
}

TEST_F(DorvImageWriteTest, PortAddressesFollowTheLowestPfOfEachPort)
{
    // The new image maps PF n to port 3 - n: each device port's address goes
    // to the image port of its lowest PF.
    std::vector<uint16_t> words = WordsOf(SimFw40BuildNvmImage(m_new));
    for (uint32_t pf = 0; pf < 4; pf++) {
        words[SIM_FW40_NVM_PF_PORT_TABLE + 2 * pf] = static_cast<uint16_t>(3 - pf);
    }
    // Two PFs of the image on the same port: the second device port goes to the first free one.
    words[SIM_FW40_NVM_PF_PORT_TABLE + 2 * 1] = 3;
    ASSERT_EQ(0u, KepWriteShadowRamImageToBuffer(Handle(), words.data(), kWords, 0, words.data(), kWords));
    const uint32_t expectedImagePort[] = {3, 2, 1, 0}; // device port 1 found image port 3 taken
    for (uint32_t port = 0; port < 4; port++) {
        SCOPED_TRACE("device port " + std::to_string(port));
        std::vector<uint16_t> expected = MacWords(SimFw40NvmImageMac(m_device, 3, port));
        uint32_t to = expectedImagePort[port];
        EXPECT_EQ(expected[0], words[SIM_FW40_NVM_PORT_MAC_FIRST + 2 * to]);
        EXPECT_EQ(expected[2], words[SIM_FW40_NVM_PORT_MAC_SECOND + 2 * to]);
    }
}

TEST_F(DorvImageWriteTest, PfAllocationOfAnotherLengthStaysTheImages)
{
    std::vector<uint8_t> newImage = SimFw40BuildNvmImage(m_new);
    std::vector<uint16_t> words = WordsOf(newImage);
    words[SIM_FW40_NVM_PF_ALLOCATION] = SIM_FW40_NVM_PF_ALLOCATION_WORDS - 1;
    ASSERT_EQ(0u, _KepDorvPreservePfAllocation(Handle(), words.data(), kWords, newImage.data(), 1));
    EXPECT_EQ(0x0200u, words[SIM_FW40_NVM_PF_ALLOCATION + 1]);
    EXPECT_EQ(0x0005u, words[SIM_FW40_NVM_EMP_SETTINGS + 4]);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepDorvPreservePfAllocation(Handle(), words.data(), kWords, newImage.data(), 0));
    // No feature configuration on the device: nothing to carry.
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, _KepDorvPreserveFeatureConfig(Handle(), words.data(), kWords, nullptr));
}
} // namespace
