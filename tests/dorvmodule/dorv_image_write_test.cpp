// Shadow RAM image writes of the 40-gigabit module on the simulated adapter:
// a new image of other versions and other device fields is written, and the
// adapter's NVM bytes afterwards hold the new versions with the device's own
// MAC addresses of every kind, its pointer words, PF allocation and OEM word.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dorv_image_write.h"
#include "dorv_module_fixture.h"
#include "dorv_nvm_fields.h"
#include "dorv_nvm.h"
#include "dorv_nvm_image_support.h"
#include "dorv_nvm_update.h"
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

namespace {
// Protected blocks of the simulated image: VPD-kind blocks behind the
// pointer words 0x30 (at 0x700) and 0x31 (at 0x710) and the single word
// 0x33, a PCIe-kind block behind 0x37 (at 0x720).
constexpr uint32_t kVpdKind = 0x40;
constexpr uint32_t kVpdFirst = 0x701;
constexpr uint32_t kVpdSecond = 0x711;
constexpr uint32_t kVpdWord = 0x33;
constexpr uint32_t kPcie = 0x721;
constexpr uint16_t kImageValue = 0xDEAD;

void PutWord(std::vector<uint8_t> *Image, uint32_t Word, uint16_t Value)
{
    (*Image)[2 * Word] = static_cast<uint8_t>(Value);
    (*Image)[2 * Word + 1] = static_cast<uint8_t>(Value >> 8);
}

// The adapter's blocks hold words of their own; the new image has other
// words in every block.
class DorvKeepConfigTest : public DorvModuleTest {
protected:
    void SetUp() override
    {
        DorvModuleTest::SetUp();
        DorvImageTestSpecs(&m_deviceSpec, &m_newSpec);
        std::vector<uint8_t> image = SimFw40BuildNvmImage(m_deviceSpec);
        for (uint32_t bank : {0u, SIM_FW40_SR_BANK_SIZE}) {
            PutWord(&image, bank / 2 + kVpdFirst, 0x0A01);
            PutWord(&image, bank / 2 + kVpdSecond, 0x0A11);
            PutWord(&image, bank / 2 + kPcie, 0x0A21);
            PutWord(&image, bank / 2 + 0x3F, SimFw40Checksum(image.data() + bank));
        }
        ASSERT_TRUE(SimDeviceWriteNvm(Device(), 0, image.data(), static_cast<uint32_t>(image.size())));
        ASSERT_EQ(0u, Open(kInitShadowRamAndFlash));
        m_before = DeviceWords();
        m_words = WordsOf(SimFw40BuildNvmImage(m_newSpec));
        for (uint32_t word : {kVpdFirst, kVpdSecond, kVpdWord, kPcie}) {
            m_words[word] = kImageValue;
        }
    }
    std::vector<uint16_t> DeviceWords()
    {
        std::vector<uint8_t> bytes(2 * kWords);
        EXPECT_TRUE(SimDeviceReadNvm(Device(), 0, bytes.data(), static_cast<uint32_t>(bytes.size())));
        return WordsOf(bytes);
    }
    SimFw40NvmImageSpec m_deviceSpec;
    SimFw40NvmImageSpec m_newSpec;
    std::vector<uint16_t> m_before;
    std::vector<uint16_t> m_words;
};

TEST_F(DorvKeepConfigTest, TheDevicesProtectedBlocksGoIntoTheImage)
{
    struct Case {
        const char *Name;
        bool FromDeviceCopy;
        std::vector<dorv_protected_block> Given;
        uint16_t FirstLength;  // of the new image's first VPD block, as a change
        uint16_t SecondLength; // of its second
        KEP_STATUS Expected;
        std::vector<uint32_t> Kept; // words that take the device's value; the others keep the image's
    };
    const dorv_protected_block secondVpd = {0x31, kVpdKind, true, 0, 0, 0xFFFF, nullptr};
    const std::vector<uint32_t> all = {kVpdFirst, kVpdSecond, kVpdWord, kPcie};
    const std::vector<Case> cases = {
        {"every block, from the device copy", true, {}, 0, 0, KEP_SUCCESS, all},
        {"every block, read from the device itself", false, {}, 0, 0, KEP_SUCCESS, all},
        {"the caller's list", true, {secondVpd}, 0, 0, KEP_SUCCESS, {kVpdSecond}},
        {"a block longer in the new image", true, {}, 1, 0, KEP_STATUS_CANNOT_MERGE_EEPROM_IMAGES, {}},
        {"a listed block shorter in the new image", true, {secondVpd}, 0, 0xFFFF,
         KEP_STATUS_CANNOT_MERGE_EEPROM_IMAGES, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint16_t> words = m_words;
        words[0x700] = static_cast<uint16_t>(words[0x700] + c.FirstLength);
        words[0x710] = static_cast<uint16_t>(words[0x710] + c.SecondLength);
        std::vector<dorv_protected_block> given = c.Given;
        std::vector<uint16_t> copy = m_before;
        EXPECT_EQ(c.Expected, KepWriteEepromImageKeepConfig(Handle(), words.data(), kWords, 0,
                                                            c.FromDeviceCopy ? copy.data() : nullptr, 0,
                                                            given.empty() ? nullptr : given.data(),
                                                            static_cast<uint16_t>(given.size())));
        for (uint32_t word : all) {
            SCOPED_TRACE("word " + std::to_string(word));
            const bool kept = std::find(c.Kept.begin(), c.Kept.end(), word) != c.Kept.end();
            EXPECT_EQ(kept ? m_before[word] : kImageValue, words[word]);
        }
        EXPECT_EQ(m_before, DeviceWords()) << "nothing is written without being asked";
    }
}

TEST_F(DorvKeepConfigTest, WrittenAfterwardsTheDeviceHasTheNewImageWithItsOwnBlocks)
{
    std::vector<uint16_t> copy = m_before;
    ASSERT_EQ(0u, KepWriteEepromImageKeepConfig(Handle(), m_words.data(), kWords, 1, copy.data(), 0, nullptr, 0));
    Close();
    std::vector<uint16_t> after = DeviceWords();
    EXPECT_EQ(0x7003u, after[DORV_SR_NVM_VERSION]);
    EXPECT_EQ(0x4444u, after[DORV_SR_ETRACK_LOW]);
    for (uint32_t word : {kVpdFirst, kVpdSecond, kVpdWord, kPcie}) {
        EXPECT_EQ(m_before[word], after[word]) << word;
    }
    DorvImageTestExpectDeviceMacs(after, m_deviceSpec);
    std::vector<uint8_t> bank(0x10000);
    ASSERT_TRUE(SimDeviceReadNvm(Device(), 0, bank.data(), 0x10000));
    EXPECT_EQ(SimFw40Checksum(bank.data()), after[0x3F]);
}
} // namespace

namespace {
constexpr uint16_t kDevicePxeVersion = 0x0305;
constexpr uint16_t kImagePxeVersion = 0x1111;
constexpr uint16_t kImageWoz = 0x2222;

SimFw40NvmImageSpec SecondGenerationSpec(bool Flat)
{
    SimFw40NvmImageSpec spec = SimFw40DefaultNvmImageSpec();
    spec.deviceId = 0x37D0;
    spec.flat = Flat;
    return spec;
}

// A second-generation adapter, whose NVM can move between its flat and
// structured forms, and the Shadow RAM of a flat image whose PFA carries the
// PXE version and WOZ capability immediate fields.
class DorvKeepConfigToFlatTest : public DorvModuleTest {
protected:
    uint16_t DeviceId() const override { return 0x37D0; }
    void Start(bool DeviceFlat)
    {
        std::vector<uint8_t> image = SimFw40BuildNvmImage(SecondGenerationSpec(DeviceFlat));
        for (uint32_t bank : {0u, SIM_FW40_SR_BANK_SIZE}) {
            PutWord(&image, bank / 2 + DORV_SR_PXE_VERSION, kDevicePxeVersion);
            PutWord(&image, bank / 2 + 0x3F, SimFw40Checksum(image.data() + bank));
        }
        ASSERT_TRUE(SimDeviceWriteNvm(Device(), 0, image.data(), static_cast<uint32_t>(image.size())));
        ASSERT_EQ(0u, Open(kInitShadowRamAndFlash));
        m_device = DorvImageTestDeviceBytes(0, static_cast<uint32_t>(image.size()));
        m_deviceWords = WordsOf(m_device);
        m_words = WordsOf(SimFw40BuildNvmImage(SecondGenerationSpec(true)));
        const uint16_t pfa[] = {8, 0x0001, 5, 4, DORV_IMMEDIATE_PXE_VERSION, kImagePxeVersion,
                                DORV_IMMEDIATE_WOZ_CAPABILITIES, kImageWoz, 0xFFFF};
        m_pfa = m_words[DORV_SR_PFA_POINTER];
        std::copy(std::begin(pfa), std::end(pfa), m_words.begin() + m_pfa);
    }
    std::vector<uint8_t> m_device;
    std::vector<uint16_t> m_deviceWords;
    std::vector<uint16_t> m_words;
    uint32_t m_pfa = 0;
};

TEST_F(DorvKeepConfigToFlatTest, TheDevicesPxeAndWozWordsGoIntoTheFlatImagesPfa)
{
    Start(false);
    struct Case {
        const char *Name;
        uint32_t Flags;
        bool FromDeviceCopy;
        uint16_t TlvType;
        KEP_STATUS Expected;
        uint16_t Pxe, Woz;
    };
    const uint16_t deviceWoz = m_deviceWords[DORV_SR_WOZ_CAPABILITIES];
    const Case cases[] = {
        {"flag 0x40, from the device copy", DORV_FLAG_KEEP_PXE_WOZ, true, 0x0001, KEP_SUCCESS, kDevicePxeVersion,
         deviceWoz},
        {"flag 0x40, read from the device", DORV_FLAG_KEEP_PXE_WOZ, false, 0x0001, KEP_SUCCESS, kDevicePxeVersion,
         deviceWoz},
        {"without flag 0x40 the image's words stay", 0, true, 0x0001, KEP_SUCCESS, kImagePxeVersion, kImageWoz},
        {"a PFA without immediate fields", DORV_FLAG_KEEP_PXE_WOZ, true, 0x0010, KEP_INVALID_PARAMETER,
         kImagePxeVersion, kImageWoz},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint16_t> words = m_words;
        words[m_pfa + 1] = c.TlvType;
        std::vector<uint16_t> copy = m_deviceWords;
        EXPECT_EQ(c.Expected, KepWriteEepromImageKeepConfig(Handle(), words.data(), kWords, 1,
                                                            c.FromDeviceCopy ? copy.data() : nullptr, c.Flags,
                                                            nullptr, 0));
        EXPECT_EQ(c.Pxe, words[m_pfa + 5]);
        EXPECT_EQ(c.Woz, words[m_pfa + 7]);
        EXPECT_EQ(m_device, DorvImageTestDeviceBytes(0, static_cast<uint32_t>(m_device.size())))
            << "a move to a flat NVM writes nothing here";
    }
}

TEST_F(DorvKeepConfigToFlatTest, TheDevicesOemTechnologyWordGoesIntoThePfasImmediateField)
{
    Start(false);
    const uint16_t deviceOem = m_deviceWords[m_deviceWords[DORV_SR_EMP_SETTINGS] + DORV_EMP_OEM_TECHNOLOGY_WORD];
    ASSERT_NE(0x4242, deviceOem);
    struct Case {
        const char *Name;
        std::vector<uint16_t> Pfa;
        KEP_STATUS Expected;
        uint16_t Field;  // the word at index 7 afterwards
    };
    const Case cases[] = {
        {"the field among others", {8, 0x0001, 5, 4, 0x4846, 0x1111, 0x2C00, 0x4242, 0xFFFF}, KEP_SUCCESS, deviceOem},
        {"no immediate fields", {8, 0x0010, 5, 4, 0x4846, 0x1111, 0x2C00, 0x4242, 0xFFFF}, KEP_INVALID_PARAMETER,
         0x4242},
        {"an empty immediate-field TLV", {8, 0x0001, 0, 4, 0x4846, 0x1111, 0x2C00, 0x4242, 0xFFFF},
         KEP_INVALID_PARAMETER, 0x4242},
        {"no OEM technology field", {8, 0x0001, 5, 4, 0x4846, 0x1111, 0x2C01, 0x4242, 0xFFFF}, KEP_INVALID_PARAMETER,
         0x4242},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint16_t> pfa = c.Pfa;
        EXPECT_EQ(c.Expected, _KepDorvCopyMfpConfigFromDeviceToPfaBuffer(Handle(), pfa.data(),
                                                                         static_cast<uint32_t>(pfa.size())));
        EXPECT_EQ(c.Field, pfa[7]);
        pfa[7] = c.Pfa[7];
        EXPECT_EQ(c.Pfa, pfa) << "nothing else changes";
    }
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepDorvCopyMfpConfigFromDeviceToPfaBuffer(Handle(), nullptr, 9));
    std::vector<uint16_t> pfa = cases[0].Pfa;
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepDorvCopyMfpConfigFromDeviceToPfaBuffer(Handle(), pfa.data(), 0));
    EXPECT_EQ(m_device, DorvImageTestDeviceBytes(0, static_cast<uint32_t>(m_device.size())));
}

TEST_F(DorvKeepConfigToFlatTest, AFlatImageOntoAFlatNvmNeedsNothing)
{
    Start(true);
    std::vector<uint16_t> words = m_words;
    std::vector<uint16_t> copy = m_deviceWords;
    EXPECT_EQ(0u, KepWriteEepromImageKeepConfig(Handle(), words.data(), kWords, 1, copy.data(),
                                                DORV_FLAG_KEEP_PXE_WOZ, nullptr, 0));
    EXPECT_EQ(m_words, words);
    EXPECT_EQ(m_device, DorvImageTestDeviceBytes(0, static_cast<uint32_t>(m_device.size())));
}
} // namespace
