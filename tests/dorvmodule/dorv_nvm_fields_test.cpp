// NVM versions, MAC address locations, immediate fields and the port map of
// a 40-gigabit NVM: in image buffers (the edge cases of the word rules) and
// on a simulated adapter that holds a synthetic image with known fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dorv_module_fixture.h"
#include "dorv_nvm_fields.h"
#include "dorv_nvm_image_support.h"
#include "dorv_services.h"
#include "kepeeprom.h"
#include "kepmactypes.h"
#include "sim_device.h"
#include "sim_fw40_nvm_image.h"
#include "sim_host.h"

namespace {
constexpr uint32_t kInitShadowRamAndFlash = kDorvImageTestInitFlags;
constexpr uint32_t kWords = kDorvImageTestWords;

SimDevice *Device() { return DorvImageTestDevice(); }
std::vector<uint16_t> WordsOf(const std::vector<uint8_t> &Image) { return DorvImageTestWords(Image); }

class DorvNvmFieldsTest : public DorvModuleTest {
protected:
    // The adapter holds a synthetic image built from the given image description.
    void OpenWith(const SimFw40NvmImageSpec &Spec)
    {
        m_spec = Spec;
        m_image = SimFw40BuildNvmImage(Spec);
        ASSERT_TRUE(SimDeviceWriteNvm(Device(), 0, m_image.data(), static_cast<uint32_t>(m_image.size())));
        ASSERT_EQ(0u, Open(kInitShadowRamAndFlash));
    }
    std::vector<uint8_t> Mac(uint32_t Kind, uint32_t Index) const
    {
        SimMac mac = SimFw40NvmImageMac(m_spec, Kind, Index);
        return std::vector<uint8_t>(mac.begin(), mac.end());
    }
    SimFw40NvmImageSpec m_spec;
    std::vector<uint8_t> m_image;
};

TEST_F(DorvNvmFieldsTest, VersionTextsAndMapVersionsOfImages)
{
    OpenWith(SimFw40DefaultNvmImageSpec());
    const struct {
        uint16_t map, low, high;
        uint32_t number;
        const char *text;
    } rows[] = {
        {0x3007, 0, 0, 0x300007, "6.01 MAP3.07"},
        {0x0307, 0, 0, 0x000007, "6.01 MAP0.07"},
        {0xFAFA, 0x0011, 0x0002, 0x200011, "6.01 MAP2.11"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        std::vector<uint16_t> words(0x40, 0);
        words[0x18] = 0x6001;
        words[0x29] = row.map;
        words[0x21] = row.low;
        words[0x22] = row.high;
        char text[DORV_NVM_VERSION_TEXT_SIZE] = {};
        EXPECT_EQ(0u, Record()->FunctionTable.GetNvmMapVersionString(Handle(), words.data(), 0x40, text));
        EXPECT_STREQ(row.text, text);
        uint32_t map = 0;
        EXPECT_EQ(0u, _KepDorvGetNvmMapVersion(Handle(), &map, nullptr, words.data(), 0x40));
        EXPECT_EQ(row.number, map);
    }
    std::vector<uint16_t> words(0x40, 0);
    words[0x29] = 0xFFFF;
    words[0x2B] = 0xFFFF;
    uint32_t map = 0;
    uint16_t structure = 1;
    EXPECT_EQ(KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE, _KepDorvGetNvmMapVersion(Handle(), &map, nullptr, words.data(), 0x40));
    EXPECT_EQ(0u, _KepDorvGetNvmMapVersion(Handle(), nullptr, &structure, words.data(), 0x40));
    EXPECT_EQ(0u, structure);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepDorvGetNvmMapVersion(Handle(), nullptr, nullptr, words.data(), 0x40));
    EXPECT_EQ(KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE, _KepDorvGetNvmMapVersion(Handle(), &map, nullptr, words.data(), 0x20));
}

TEST_F(DorvNvmFieldsTest, DeviceVersionTextFromItsShadowRam)
{
    SimFw40NvmImageSpec spec = SimFw40DefaultNvmImageSpec();
    spec.versions.nvmVersion = 0x7002;
    OpenWith(spec);
    char text[DORV_NVM_VERSION_TEXT_SIZE] = {};
    EXPECT_EQ(0u, KepGetNvmVersionString(Handle(), text));
    EXPECT_STREQ("7.02 MAP2.47", text);
}

TEST_F(DorvNvmFieldsTest, MacLocationsInImages)
{
    OpenWith(SimFw40DefaultNvmImageSpec());
    ASSERT_EQ(KEP_MAC_TYPE_40G_GENERATION_1, Record()->MacType);
    std::vector<uint16_t> words(0x400, 0);
    // Port 2 on an older map version: base word 0x3B.
    words[0x29] = 0x1020; // 0x100020
    words[0x3B] = 0x0100;
    uint32_t first = 0;
    uint32_t second = 0;
    EXPECT_EQ(0u, _KepDorvGetMacAddressOffset(Handle(), DORV_MAC_KIND_PORT, 2, &first, &second, words.data(), 0x400));
    EXPECT_EQ(0x147u, first);
    EXPECT_EQ(0x152u, second);
    uint8_t mac[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(0u, _KepDorvWritePortMacAddress(Handle(), mac, 2, words.data(), 0x400));
    EXPECT_EQ(0x0201u, words[0x147]);
    EXPECT_EQ(0x0403u, words[0x148]);
    EXPECT_EQ(0x0605u, words[0x152]);
    // SAN: index 15 is the last.
    words[0x28] = 0x200;
    EXPECT_EQ(0u, _KepDorvGetMacAddressOffset(Handle(), DORV_MAC_KIND_SAN, 15, &first, nullptr, words.data(), 0x400));
    EXPECT_EQ(0x200u + 46u, first);
    const struct {
        uint32_t kind, index;
    } refused[] = {{DORV_MAC_KIND_SAN, 16}, {DORV_MAC_KIND_PORT, 4}, {DORV_MAC_KIND_PCIE_SERIAL, 1},
                   {DORV_MAC_KIND_LAN, 16}, {6, 0}};
    for (const auto &row : refused) {
        SCOPED_TRACE(std::to_string(row.kind) + "/" + std::to_string(row.index));
        EXPECT_EQ(KEP_INVALID_PARAMETER,
                  _KepDorvGetMacAddressOffset(Handle(), row.kind, row.index, &first, nullptr, words.data(), 0x400));
    }
    // LAN addresses on the first generation need a newer map version.
    EXPECT_EQ(KEP_STATUS_EEPROM_IMAGE_BAD,
              _KepDorvGetMacAddressOffset(Handle(), DORV_MAC_KIND_LAN, 0, &first, nullptr, words.data(), 0x400));
    // PF 3 maps through the words at table start + 6 and + 7.
    words[0x29] = 0x2011;
    words[0x07] = 0x300;
    words[0x300 + 21] = 0x310;
    words[0x300 + 22] = 0x10;
    words[0x320 + 6] = 0x0002;
    words[0x320 + 7] = 0x0001;
    uint32_t port = 0;
    EXPECT_EQ(0u, _KepDorvMapPfToPort(Handle(), 3, &port, words.data(), 0x400));
    EXPECT_EQ(0x10002u, port);
    words[0x29] = 0x2010;
    EXPECT_EQ(KEP_STATUS_EEPROM_IMAGE_BAD, _KepDorvMapPfToPort(Handle(), 3, &port, words.data(), 0x400));
}

TEST_F(DorvNvmFieldsTest, DeviceAddressesOfEveryKindReadWhereTheNvmKeepsThem)
{
    OpenWith(SimFw40DefaultNvmImageSpec());
    const struct {
        uint32_t kind, index;
    } rows[] = {{DORV_MAC_KIND_LAN, 0},  {DORV_MAC_KIND_LAN, 15}, {DORV_MAC_KIND_LAN_ALT, 3},
                {DORV_MAC_KIND_SAN, 2},  {DORV_MAC_KIND_BMC, 1},  {DORV_MAC_KIND_PORT, 3},
                {DORV_MAC_KIND_PCIE_SERIAL, 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.kind) + "/" + std::to_string(row.index));
        uint8_t mac[6] = {};
        ASSERT_EQ(0u, KepReadMacAddressFromEepromByIndex(Handle(), row.kind, mac, row.index));
        uint32_t kind = row.kind == DORV_MAC_KIND_LAN_ALT ? DORV_MAC_KIND_LAN : row.kind;
        EXPECT_EQ(Mac(kind, row.index), std::vector<uint8_t>(mac, mac + 6));
    }
    uint32_t port = 9;
    EXPECT_EQ(0u, KepGetPortIndex(Handle(), 3, &port));
    EXPECT_EQ(3u, port);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepGetPortIndex(Handle(), 5, nullptr));
}

TEST_F(DorvNvmFieldsTest, DeviceAddressWrittenLandsInTheNvmBytesAndNothingElseChanges)
{
    OpenWith(SimFw40DefaultNvmImageSpec());
    uint8_t lan[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    uint8_t portMac[6] = {0x02, 0x66, 0x77, 0x88, 0x99, 0xAA};
    ASSERT_EQ(0u, KepWriteMacAddressByIndex(Handle(), DORV_MAC_KIND_LAN, lan, 2));
    ASSERT_EQ(0u, KepWriteMacAddressByIndex(Handle(), DORV_MAC_KIND_PORT, portMac, 1));
    Close();
    std::vector<uint8_t> after(m_image.size());
    ASSERT_TRUE(SimDeviceReadNvm(Device(), 0, after.data(), static_cast<uint32_t>(after.size())));
    std::vector<uint16_t> words = WordsOf(after);
    EXPECT_EQ(0x1102u, words[SIM_FW40_NVM_LAN_TABLE + 8]);
    EXPECT_EQ(0x3322u, words[SIM_FW40_NVM_LAN_TABLE + 9]);
    EXPECT_EQ(0x5544u, words[SIM_FW40_NVM_LAN_TABLE + 10]);
    EXPECT_EQ(0x6602u, words[SIM_FW40_NVM_PORT_MAC_FIRST + 2]);
    EXPECT_EQ(0x8877u, words[SIM_FW40_NVM_PORT_MAC_FIRST + 3]);
    EXPECT_EQ(0xAA99u, words[SIM_FW40_NVM_PORT_MAC_SECOND + 2]);
    std::vector<uint16_t> before = WordsOf(m_image);
    for (uint32_t i = 0; i < kWords; i++) {
        bool written = (i >= SIM_FW40_NVM_LAN_TABLE + 8 && i <= SIM_FW40_NVM_LAN_TABLE + 10) ||
                       i == SIM_FW40_NVM_PORT_MAC_FIRST + 2 || i == SIM_FW40_NVM_PORT_MAC_FIRST + 3 ||
                       i == SIM_FW40_NVM_PORT_MAC_SECOND + 2 || i == 0x3F;
        if (!written && before[i] != words[i]) {
            ADD_FAILURE() << "word " << std::hex << i << " changed";
            break;
        }
    }
}

TEST_F(DorvNvmFieldsTest, PointerWordsByMacType)
{
    OpenWith(SimFw40DefaultNvmImageSpec());
    const struct {
        uint64_t macType;
        uint32_t word;
        bool pointer;
        bool module;
    } rows[] = {
        {KEP_MAC_TYPE_40G_GENERATION_1, 0x03, true, true},  {KEP_MAC_TYPE_40G_GENERATION_2, 0x03, false, false},
        {KEP_MAC_TYPE_40G_GENERATION_2, 0x06, true, false}, {KEP_MAC_TYPE_40G_GENERATION_2, 0x4E, true, false},
        {KEP_MAC_TYPE_40G_GENERATION_2, 0x3D, false, true}, {KEP_MAC_TYPE_40G_GENERATION_1, 0x18, false, false},
        {KEP_MAC_TYPE_40G_GENERATION_1, 0x44, true, false}, {KEP_MAC_TYPE_40G_GENERATION_2, 0x44, true, true},
    };
    const uint64_t own = Record()->MacType;
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.word));
        Record()->MacType = row.macType;
        EXPECT_EQ(row.pointer, _KepDorvIsShadowRamPointerWord(Handle(), row.word));
        EXPECT_EQ(row.module, _KepDorvIsFlashModulePointer(Handle(), 0x40016, row.word));
    }
    Record()->MacType = KEP_MAC_TYPE_40G_GENERATION_1;
    EXPECT_TRUE(_KepDorvIsFlashModulePointer(Handle(), 0x40017, 0x44));
    Record()->MacType = own;
}

TEST_F(DorvNvmFieldsTest, ImmediateFieldsOfAnImage)
{
    OpenWith(SimFw40DefaultNvmImageSpec());
    Record()->MacType = KEP_MAC_TYPE_40G_GENERATION_2;
    std::vector<uint16_t> words(0x1000, 0);
    words[0x2B] = 0x4000;
    words[0x4E] = 0x8001; // module at word 2048
    words[2048] = 4;
    words[2049] = 0x0042;
    words[2051] = 0x0043;
    EXPECT_EQ(0u, _KepDorvWriteImmediateField(Handle(), 0x0043, 0xBEEF, words.data(), 0x1000));
    EXPECT_EQ(0xBEEFu, words[2052]);
    EXPECT_EQ(KEP_STATUS_NOT_SUPPORTED_IN_MODE, _KepDorvWriteImmediateField(Handle(), 0x0044, 1, words.data(), 0x1000));
    words[2048] = 0x2000;
    EXPECT_EQ(KEP_STATUS_EEPROM_IMAGE_BAD, _KepDorvWriteImmediateField(Handle(), 0x0043, 1, words.data(), 0x1000));
    words[0x4E] = 0x7FFF;
    EXPECT_EQ(KEP_STATUS_NOT_SUPPORTED_IN_MODE, _KepDorvWriteImmediateField(Handle(), 0x0043, 1, words.data(), 0x1000));
    // Structure words up to 0x3FFF have no immediate fields: nothing to do.
    words[0x2B] = 0x3FFF;
    EXPECT_EQ(0u, _KepDorvWriteImmediateField(Handle(), 0x0043, 1, words.data(), 0x1000));
    // Firmware field ids of MAC words: ((n * 10 + 2 - k) << 8) | base.
    EXPECT_EQ(0x163Cu, _KepDorvImmediateMacFieldId(DORV_IMMEDIATE_PORT_MAC_BASE, 2, 0));
    EXPECT_EQ(0x0046u, _KepDorvImmediateMacFieldId(DORV_IMMEDIATE_SERIAL_MAC_BASE, 0, 2));
}
} // namespace
