// NVM word access of the image helpers against an in-memory adapter: the MAC
// family code, word accessors and their bounds, ports, MAC and identity
// words, version and part-number texts, the firmware API version class.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "wyx_fake_adapter.h"
#include "wyxeeprom.h"

namespace {

class WyxEeprom : public ::testing::Test {
protected:
    void SetUp() override { _WyxResetEepromStateForTest(); }
    void TearDown() override { _WyxResetEepromStateForTest(); }
    void Port(uint32_t Function) { fake.Location.DeviceFunction = (uint8_t)(Function << 5 | 3); }
    KEP_ADAPTER_HANDLE h() const { return fake.Handle(); }
    WyxFakeAdapter fake;
};

TEST_F(WyxEeprom, MacFamilyFromTheAdaptersFacts)
{
    struct Case {
        uint64_t MacType;
        uint32_t Module;
        uint16_t Device;
        uint32_t Family;
    } cases[] = {
        {0x30007, 3, 0x1563, 18}, {0x30002, 3, 0x10FB, 14}, {99, 0, 0x1003, 4},     {54, 0, 0x1502, 12},
        {54, 0, 0x10D3, 0xFFFFFFFFu}, {50, 0, 0x1049, 11}, {51, 0, 0x10A7, 12},   {70, 0, 0x1533, 15},
        {0x50003, 5, 0x1572, 16},  {0x70002, 7, 0x1592, 17}, {1, 0, 0x1000, 3},    {0x71000, 7, 0x1592, 0xFFFFFFFFu},
    };
    for (const Case &c : cases) {
        fake.Kind(c.MacType, c.Module, c.Device);
        EXPECT_EQ(c.Family, WyxGetMacFamily(h())) << std::hex << c.MacType << " " << c.Device;
    }
    fake.Kind(0x30002, 3, 0x10FB);
    fake.LocationFails = true;
    EXPECT_EQ(0xFFFFFFFFu, WyxGetMacFamily(h()));
    fake.LocationFails = false;
    fake.ModuleId = 0xFFFFFFFFu;
    EXPECT_EQ(0xFFFFFFFFu, WyxGetMacFamily(h()));
    EXPECT_EQ(0xFFFFFFFFu, WyxGetMacFamily(nullptr));
}

TEST_F(WyxEeprom, FunctionNumberAndPorts)
{
    Port(2);
    uint8_t function = 0;
    ASSERT_EQ(0u, _WyxGetFunctionNumber(h(), &function));
    EXPECT_EQ(2, function);
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, _WyxGetFunctionNumber(h(), nullptr));

    uint32_t port = 99;
    fake.Kind(0x30002, 3, 0x10FB);
    ASSERT_EQ(0u, WyxGetPortNumber(h(), &port));
    EXPECT_EQ(2u, port);
    fake.Kind(0x50001, 5, 0x1572);
    fake.FamilyPort = 3;
    ASSERT_EQ(0u, WyxGetPortNumber(h(), &port));
    EXPECT_EQ(3u, port);
    fake.ModuleId = 9;
    port = 99;
    ASSERT_EQ(0u, WyxGetPortNumber(h(), &port));
    EXPECT_EQ(99u, port);  // no module: untouched

    uint8_t lan = 0;
    fake.Kind(0x50001, 5, 0x1572);
    fake.Registers[0x1C0480] = 0xFE;
    ASSERT_EQ(0u, WyxGetLanPort(h(), &lan));
    EXPECT_EQ(2, lan);
    fake.Kind(0x70001, 7, 0x1592);
    fake.Registers[0x1D2400] = 0x0D;
    ASSERT_EQ(0u, WyxGetLanPort(h(), &lan));
    EXPECT_EQ(5, lan);
    fake.Kind(66, 0, 0x1521);
    fake.Registers[0x8] = 0x4;
    ASSERT_EQ(0u, WyxGetLanPort(h(), &lan));
    EXPECT_EQ(1, lan);
    fake.RegisterFails.insert(0x8);
    EXPECT_EQ(WYX_STATUS_WYX_ERROR, WyxGetLanPort(h(), &lan));
    fake.Kind(40, 0, 0x10C9);
    ASSERT_EQ(0u, WyxGetLanPort(h(), &lan));
    EXPECT_EQ(2, lan);  // the PCI function
}

TEST_F(WyxEeprom, WordAccessorsCheckTheirBounds)
{
    uint16_t buffer[64] = {};
    buffer[63] = 0xBEEF;
    uint16_t value = 0;
    EXPECT_EQ(WYX_STATUS_EEPROM_WORD_OUT_OF_BOUNDS, WyxReadWord(h(), 64, &value, buffer, 64));
    EXPECT_EQ(0u, fake.EepromReads);
    ASSERT_EQ(0u, WyxReadWord(h(), 63, &value, buffer, 64));
    EXPECT_EQ(0xBEEF, value);
    EXPECT_EQ(1u, WyxReadWord(h(), 63, nullptr, buffer, 64));
    EXPECT_EQ(0u, fake.EepromReads);

    fake.Eeprom[0x7FF] = 0x1234;
    ASSERT_EQ(0u, WyxReadWord(h(), 0x7FF, &value, nullptr, 0));
    EXPECT_EQ(0x1234, value);
    EXPECT_EQ(WYX_STATUS_EEPROM_WORD_OUT_OF_BOUNDS, WyxReadWord(h(), 0x800, &value, nullptr, 0));
    fake.ReadFails.insert(5);
    EXPECT_EQ(KEP_STATUS_ADAPTER_RESET_FAILED, WyxReadWord(h(), 5, &value, nullptr, 0));  // the access layer's status

    EXPECT_EQ(WYX_STATUS_EEPROM_WORD_OUT_OF_BOUNDS, WyxWriteWord(h(), 64, 1, buffer, 64));
    ASSERT_EQ(0u, WyxWriteWord(h(), 1, 0x55, buffer, 64));
    EXPECT_EQ(0x55, buffer[1]);
    EXPECT_EQ(0xFFFF, fake.Eeprom[1]);
    ASSERT_EQ(0u, WyxWriteWord(h(), 1, 0x66, nullptr, 0));
    EXPECT_EQ(0x66, fake.Eeprom[1]);
}

TEST_F(WyxEeprom, WordRunsStayInsideAndUseOneCallWhereTheFamilyCan)
{
    uint16_t out[8] = {};
    uint16_t buffer[16] = {};
    // The whole run is checked, not only its first word.
    EXPECT_EQ(WYX_STATUS_EEPROM_WORD_OUT_OF_BOUNDS, WyxReadWordRun(h(), 10, 8, out, buffer, 16));
    EXPECT_EQ(WYX_STATUS_EEPROM_WORD_OUT_OF_BOUNDS, WyxReadWordRun(h(), 0x7FC, 8, out, nullptr, 0));
    buffer[12] = 7;
    ASSERT_EQ(0u, WyxReadWordRun(h(), 10, 6, out, buffer, 16));
    EXPECT_EQ(7, out[2]);

    fake.Kind(70, 0, 0x1533);
    fake.Eeprom[0x12] = 0x4242;
    ASSERT_EQ(0u, WyxReadWordRun(h(), 0x10, 8, out, nullptr, 0));
    EXPECT_EQ(0x4242, out[2]);
    EXPECT_EQ(1u, fake.BufferReads);
    fake.Kind(40, 0, 0x10C9);
    fake.ReadFails.insert(0x13);
    EXPECT_EQ(6u, WyxReadWordRun(h(), 0x10, 8, out, nullptr, 0));
    EXPECT_EQ(1u, fake.BufferReads);
}

TEST_F(WyxEeprom, FlashInUseRules)
{
    struct Case {
        uint64_t MacType;
        uint32_t Module;
        uint16_t Word10;
        uint16_t Word3;
        bool InUse;
    } cases[] = {
        {0x30004, 3, 0xFFFF, 0x0000, true},   // family 14: 0xFFFF counts as in use
        {0x50001, 5, 0xFFFF, 0x0000, false},  // family 16: bit 11 set
        {0x50001, 5, 0x0000, 0xFFFF, true},
        {0x30002, 3, 0x0800, 0x0000, false},  // family 14 by module: word 0x10
        {40, 0, 0x0000, 0x0800, false},       // others: word 3
        {40, 0, 0x0800, 0x0000, true},
    };
    for (const Case &c : cases) {
        fake.Kind(c.MacType, c.Module, 0x1000);
        fake.Eeprom[0x10] = c.Word10;
        fake.Eeprom[3] = c.Word3;
        EXPECT_EQ(c.InUse, WyxIsFlashEnabled(h())) << std::hex << c.MacType;
    }
    fake.ReadFails.insert(3);
    EXPECT_FALSE(WyxIsFlashEnabled(h()));
}

TEST_F(WyxEeprom, SignatureVariantOnlyFor50003)
{
    fake.Eeprom[0] = 0x1000;
    fake.Kind(0x50003, 5, 0x1572);
    EXPECT_EQ(1u, WyxGetSignatureVariant(h()));
    fake.Kind(0x50001, 5, 0x1572);
    EXPECT_EQ(0u, WyxGetSignatureVariant(h()));
    fake.Kind(0x50003, 5, 0x1572);
    fake.ReadFails.insert(0);
    EXPECT_EQ(0u, WyxGetSignatureVariant(h()));
}

TEST_F(WyxEeprom, MacAddressWordsOnTheOneGigabitLayout)
{
    fake.Kind(40, 0, 0x10C9);
    Port(1);
    fake.Eeprom[0] = 0x1100;
    fake.Eeprom[1] = 0x3322;
    fake.Eeprom[2] = 0x5544;
    uint8_t mac[6];
    ASSERT_EQ(0u, WyxReadMacAddress(h(), mac));
    const uint8_t expected[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x54};
    EXPECT_EQ(0, memcmp(expected, mac, 6));
    // Writing inverts the bit in the words, never in the caller's bytes.
    const uint8_t written[6] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    uint8_t copy[6];
    memcpy(copy, written, 6);
    ASSERT_EQ(0u, WyxWriteMacAddress(h(), copy));
    EXPECT_EQ(0, memcmp(written, copy, 6));
    EXPECT_EQ(0x6150, fake.Eeprom[2]);
    EXPECT_EQ(1u, fake.ChecksumUpdates);
    // With the switch off the MAC writer still updates the checksum.
    (void)WyxSetChecksumUpdate(0x100);  // only the low byte counts: off
    ASSERT_EQ(0u, WyxWriteMacAddress(h(), copy));
    EXPECT_EQ(2u, fake.ChecksumUpdates);
    fake.ChecksumFails = true;
    EXPECT_EQ(WYX_STATUS_EEPROM_WRITE_FAILED, WyxWriteMacAddress(h(), copy));
    // Without an EEPROM the driver's address is read.
    fake.EepromPresent = false;
    ASSERT_EQ(0u, WyxReadMacAddress(h(), mac));
    EXPECT_EQ(0xAA, mac[0]);
}

TEST_F(WyxEeprom, MacAddressWordsOnTheTenGigabitLayout)
{
    fake.Kind(0x30002, 3, 0x10FB);
    Port(0);
    fake.Registers[0x8] = 0;  // LAN port 0
    fake.Eeprom[9] = 0x100;
    fake.Eeprom[6] = 0x200;
    fake.Eeprom[0x101] = 0x1100;
    fake.Eeprom[0x102] = 0x3322;
    fake.Eeprom[0x103] = 0x5544;
    uint8_t mac[6];
    ASSERT_EQ(0u, WyxReadMacAddress(h(), mac));
    EXPECT_EQ(0x55, mac[5]);
    const uint8_t written[6] = {1, 2, 3, 4, 5, 6};
    uint16_t image[0x800];
    std::copy(fake.Eeprom.begin(), fake.Eeprom.end(), image);
    ASSERT_EQ(0u, WyxWriteMacAddressToImage(h(), written, image, 0x800));
    EXPECT_EQ(0x0201, image[0x101]);
    EXPECT_EQ(0x0201, image[0x200 + 17]);  // the second copy of port 0 on 0x30002
    EXPECT_EQ(0x1100, fake.Eeprom[0x101]);  // the device is not touched
    EXPECT_EQ(0u, fake.ChecksumUpdates);
    // A pointer past the image end is refused.
    image[9] = 0x7FF;
    EXPECT_EQ(WYX_STATUS_EEPROM_WORD_OUT_OF_BOUNDS, WyxWriteMacAddressToImage(h(), written, image, 0x800));
}

TEST_F(WyxEeprom, AlternateAddresses)
{
    fake.Kind(20, 0, 0x105E);  // family 8
    fake.Registers[0x8] = 0x4;  // port 1
    fake.Eeprom[0x52] = 0x0201;
    fake.Eeprom[0x42] = 0x0403;
    uint8_t mac[12];
    ASSERT_EQ(0u, WyxReadAltMacAddress(h(), mac));
    EXPECT_EQ(1, mac[0]);
    uint32_t count = 0;
    ASSERT_EQ(0u, WyxReadAltMacAddresses(h(), mac, &count));
    EXPECT_EQ(2u, count);
    EXPECT_EQ(3, mac[6]);
    const uint8_t two[12] = {9, 9, 9, 9, 9, 9, 8, 8, 8, 8, 8, 8};
    (void)WyxSetChecksumUpdate(0);
    ASSERT_EQ(0u, WyxWriteAltMacAddresses(h(), two, 2, nullptr, 0));
    EXPECT_EQ(0x0909, fake.Eeprom[0x52]);
    EXPECT_EQ(0x0808, fake.Eeprom[0x42]);
    EXPECT_EQ(0u, fake.ChecksumUpdates);  // the switch is off
    (void)WyxSetChecksumUpdate(1);
    ASSERT_EQ(0u, WyxWriteAltMacAddress(h(), two));
    EXPECT_EQ(1u, fake.ChecksumUpdates);
    fake.ReadFails.insert(0x53);
    EXPECT_EQ(WYX_STATUS_EEPROM_READ_FAILED, WyxReadAltMacAddress(h(), mac));
    fake.Kind(0x30002, 3, 0x10FB);
    EXPECT_EQ(WYX_STATUS_UNSUPPORTED_FEATURE, WyxReadAltMacAddress(h(), mac));
}

TEST_F(WyxEeprom, IdentityWords)
{
    fake.Kind(69, 0, 0x1539);  // family 15, port from register 8
    fake.Registers[0x8] = 0x8;  // LAN port 2
    ASSERT_EQ(0u, WyxWritePortIdentityWord(h(), 0xABCD));
    EXPECT_EQ(0xABCD, fake.Eeprom[0xCD]);
    fake.Kind(40, 0, 0x10C9);
    Port(1);
    ASSERT_EQ(0u, WyxWritePortIdentityWord(h(), 0x1111));
    EXPECT_EQ(0x1111, fake.Eeprom[0x11]);
    fake.Eeprom[0x0E] = 0x0E0E;
    uint16_t word = 0;
    ASSERT_EQ(0u, WyxReadIdentityWord0E(h(), &word));
    EXPECT_EQ(0x0E0E, word);
    fake.Kind(0x30002, 3, 0x10FB);
    EXPECT_EQ(WYX_STATUS_UNSUPPORTED_FEATURE, WyxReadIdentityWord0E(h(), &word));
    fake.Eeprom[6] = 0x300;
    fake.Eeprom[0x308] = 0xB0B0;
    ASSERT_EQ(0u, WyxReadIdentityWord0B(h(), &word));
    EXPECT_EQ(0xB0B0, word);
    ASSERT_EQ(0u, WyxWriteIdentityWord0C(h(), 0xC0C0));
    EXPECT_EQ(0xC0C0, fake.Eeprom[0x309]);
}

TEST_F(WyxEeprom, VersionTexts)
{
    char text[32];
    fake.Kind(40, 0, 0x1064);
    fake.Eeprom[8] = 0x1234;
    ASSERT_EQ(0u, WyxGetVersionString(h(), text));
    EXPECT_STREQ("1.35.4", text);
    fake.Eeprom[8] = 0xFFFF;
    fake.Eeprom[9] = 0xFFFF;
    EXPECT_EQ(WYX_STATUS_UNSUPPORTED_FEATURE, WyxGetVersionString(h(), text));
    fake.Kind(51, 0, 0x10A7);
    fake.Eeprom[5] = 0x3150;
    ASSERT_EQ(0u, WyxGetVersionString(h(), text));
    EXPECT_STREQ("3.21", text);
    fake.Kind(0x30002, 3, 0x10FB);
    fake.Eeprom[0x29] = 0x12;
    fake.Eeprom[0x2A] = 0xAB;
    ASSERT_EQ(0u, WyxGetVersionString(h(), text));
    EXPECT_STREQ("0012.00ab", text);
    // Module 0, family 7-12 with flash in use: the words as hexadecimal.
    fake.Kind(40, 0, 0x10C9);
    uint16_t image[0x40] = {};
    image[8] = 0x0102;
    image[9] = 0x0304;
    ASSERT_EQ(0u, WyxGetVersionStringFromImage(h(), text, image, 0x40));
    EXPECT_STREQ("01020304", text);
    EXPECT_EQ(WYX_STATUS_EEPROM_WORD_OUT_OF_BOUNDS, WyxGetVersionStringFromImage(h(), text, image, 8));
}

TEST_F(WyxEeprom, PartNumberTextAndWord18)
{
    char text[32];
    fake.Pba = 0x12345678;
    ASSERT_EQ(0u, WyxGetPbaString(h(), text, sizeof(text)));
    EXPECT_STREQ("123456-078", text);
    fake.PartNumberStatus = 0;
    fake.PartNumber = "G12345-001";
    ASSERT_EQ(0u, WyxGetPbaString(h(), text, sizeof(text)));
    EXPECT_STREQ("G12345-001", text);

    fake.Eeprom[0x18] = 0x5A3C;
    uint16_t high = 9, low = 9;
    ASSERT_EQ(0u, WyxReadWord18Fields(h(), &high, &low));
    EXPECT_EQ(5, high);
    EXPECT_EQ(0x3C, low);
    fake.ReadFails.insert(0x18);
    EXPECT_EQ(WYX_STATUS_EEPROM_READ_FAILED, WyxReadWord18Fields(h(), &high, &low));
    EXPECT_EQ(0, high);
    EXPECT_EQ(0, low);
}

TEST_F(WyxEeprom, FirmwareApiVersionClasses)
{
    struct Case {
        uint32_t Module, Major, Minor, Variant, Class;
    } cases[] = {
        {3, 2, 0, 0, 1},  {3, 0, 0, 0, 3},  {3, 1, 10, 0, 2}, {3, 1, 4, 0, 3},  {3, 1, 7, 0, 0},
        {5, 0, 0, 0, 0},  {5, 1, 13, 0, 2}, {5, 1, 13, 1, 0}, {5, 1, 16, 1, 2}, {5, 1, 3, 0, 3},
        {7, 0, 0, 0, 3},  {7, 1, 8, 0, 2},  {7, 1, 8, 3, 0},  {7, 1, 4, 3, 3},  {7, 1, 4, 0, 0},
        {0, 2, 0, 0, 0},
    };
    for (const Case &c : cases) {
        fake.ApiMajor = c.Major;
        fake.ApiMinor = c.Minor;
        fake.ApiVariant = c.Variant;
        EXPECT_EQ(c.Class, WyxCheckFirmwareApiVersion(h(), c.Module))
            << c.Module << " " << c.Major << "." << c.Minor << " v" << c.Variant;
    }
    fake.ApiStatus = KEP_STATUS_NOT_IMPLEMENTED;
    EXPECT_EQ(0u, WyxCheckFirmwareApiVersion(h(), 3));
}

}  // namespace
