// The J63 reads the inventory makes, against a fake firmware: Shadow RAM
// words with the busy retries, the NVM version text, the ETrack ID, the
// PFA walk and the MAC addresses kept in it, and the netlist version on the
// device and in an image.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_module_fake_fw.h"

namespace {

constexpr uint32_t kAllDebug = 0xFFFFFFFFu;
constexpr uint32_t kPfaWord = 0x2000;

size_t Count(const std::string &Text, const char *Part)
{
    size_t n = 0;
    for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) {
        ++n;
    }
    return n;
}

// A PFA at word 0x2000: the checksum TLV, two LAN MAC entries and the PCIe
// serial MAC entry.
void PutPfa(TeskJ63FakeFw &Fw)
{
    const std::vector<uint16_t> pfa = {
        19,                                                  // length, the length word included
        0x3F,  1,      0xBABA,                               // checksum
        0x10F, 8,      0x1100, 0x3322, 0x5544, 0, 0x1101, 0x3322, 0x5544, 0, // LAN 0 and 1
        0x133, 4,      0xA0B0, 0xC0D0, 0xE0F0,              // serial (its 4th word past the PFA end)
    };
    Fw.PutShadowRamWord(0x40, kPfaWord);
    for (size_t i = 0; i < pfa.size(); ++i) {
        Fw.PutShadowRamWord(kPfaWord + static_cast<uint32_t>(i), pfa[i]);
    }
}

TEST(TeskJ63ModuleSrTest, WordsComeFromTheShadowRamRead)
{
    TeskJ63FakeFw fw(0x200000u, 0x4000u);
    fw.PutShadowRamWord(0x18, 0x1234);
    fw.PutShadowRamWord(0x3FFF, 0xBEEF);
    struct Case {
        uint32_t Word;
        KEP_STATUS Status;
        uint16_t Value;
    };
    const Case cases[] = {
        {0x18, KEP_SUCCESS, 0x1234},
        {0x3FFF, KEP_SUCCESS, 0xBEEF},
        {0x4000, KEP_INVALID_PARAMETER, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.Word));
        fw.ClearCommands();
        uint16_t value = 0;
        EXPECT_EQ(c.Status, KepReadEeprom16(fw.Handle(), c.Word, &value));
        const auto reads = fw.CommandsOf(0x0701);
        if (c.Status != KEP_SUCCESS) {
            EXPECT_TRUE(reads.empty());
            continue;
        }
        EXPECT_EQ(c.Value, value);
        ASSERT_EQ(1u, reads.size());
        EXPECT_EQ(0u, reads[0].Param16(4));
        EXPECT_EQ(0u, reads[0].Params[3] & 0x80u); // a Shadow RAM read, not flash only
        EXPECT_EQ(2u * c.Word, reads[0].NvmOffset());
        EXPECT_EQ(2u, reads[0].Param16(6));
    }
    std::vector<uint16_t> words(3, 0);
    ASSERT_EQ(KEP_SUCCESS, KepReadEepromBuffer16(fw.Handle(), 0x3FFD, 3, words.data()));
    EXPECT_EQ(0xBEEF, words[2]);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepReadEepromBuffer16(fw.Handle(), 0x3FFE, 3, words.data()));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepReadEepromBuffer16(fw.Handle(), 0, 0, words.data()));
}

TEST(TeskJ63ModuleSrTest, AShadowRamWordThatStaysBusyIsAskedFiftyTimes)
{
    constexpr uint32_t kSendAttempts = 10; // the send path's own busy retries
    struct Case {
        uint32_t BusyFailures;
        KEP_STATUS Status;
        size_t RetryLines;
    };
    const Case cases[] = {{3, KEP_SUCCESS, 3}, {49, KEP_SUCCESS, 49}, {50, KEP_STATUS_EEPROM_READ_FAILED, 50}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.BusyFailures));
        TeskJ63FakeFw fw;
        fw.PutShadowRamWord(0x2D, 0x4242);
        fw.BusyReads = c.BusyFailures * kSendAttempts;
        DebugCapture capture(kAllDebug);
        uint16_t value = 0;
        EXPECT_EQ(c.Status, KepReadEeprom16(fw.Handle(), 0x2D, &value));
        const std::string text = capture.Text();
        EXPECT_EQ(c.RetryLines, Count(text, "Device is busy let's try another again ("));
        if (c.Status == KEP_SUCCESS) {
            EXPECT_EQ(0x4242, value);
        } else {
            EXPECT_EQ(1u, Count(text, "Device is busy let's try another again (0 trials left)\n"));
            EXPECT_EQ(1u, Count(text, "ERROR: Failed to read the Shadow RAM word 0x2d\n"));
        }
    }
}

TEST(TeskJ63ModuleSrTest, NvmVersionTextAndETrack)
{
    struct Case {
        uint16_t Version;
        uint16_t Map;
        uint16_t Low;
        uint16_t High;
        const char *Text;
        uint32_t ETrack;
    };
    const Case cases[] = {
        {0x1234, 0x2005, 0x1234, 0x8000, "1.34 MAP2.05", 0x80001234u},
        {0x4001, 0x0010, 0xFFFF, 0x0000, "4.01 MAP0.10", 0x0000FFFFu},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        TeskJ63FakeFw fw;
        fw.PutShadowRamWord(24, c.Version);
        fw.PutShadowRamWord(41, c.Map);
        fw.PutShadowRamWord(45, c.Low);
        fw.PutShadowRamWord(46, c.High);
        char text[64] = {};
        ASSERT_EQ(KEP_SUCCESS, KepGetNvmVersionString(fw.Handle(), text));
        EXPECT_STREQ(c.Text, text);
        uint32_t etrack = 0;
        ASSERT_EQ(KEP_SUCCESS, _KepJ63ReadETrackId(fw.Handle(), &etrack));
        EXPECT_EQ(c.ETrack, etrack);
    }
    TeskJ63FakeFw fw;
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ63ReadETrackId(fw.Handle(), nullptr));
}

TEST(TeskJ63ModuleSrTest, PfaTlvsFoundInABuffer)
{
    uint16_t pfa[] = {8, 0x3F, 1, 0x1111, 0x10F, 2, 0xAAAA, 0xBBBB};
    struct Case {
        uint16_t Type;
        uint16_t Count;
        KEP_STATUS Status;
        uint32_t Offset;
    };
    const Case cases[] = {
        {0x10F, 8, KEP_SUCCESS, 6},
        {0x3F, 8, KEP_SUCCESS, 3},
        {0x10F, 7, KEP_STATUS_EEPROM_IMAGE_BAD, 0},
        {0x133, 8, KEP_STATUS_EEPROM_IMAGE_BAD, 0},
        {0x3F, 0, KEP_INVALID_PARAMETER, 0},
    };
    TeskJ63FakeFw fw;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.Type) + "/" + std::to_string(c.Count));
        uint32_t offset = 0;
        EXPECT_EQ(c.Status, _KepJ63FindPfaSubmoduleOffsetInBuffer(fw.Handle(), c.Type, pfa, c.Count, &offset));
        EXPECT_EQ(c.Offset, offset);
    }
    uint16_t *data = nullptr;
    uint16_t length = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepJ63FindPfaSubmoduleInBuffer(fw.Handle(), 0x10F, pfa, 8, &data, &length));
    EXPECT_EQ(pfa + 6, data);
    EXPECT_EQ(2u, length);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ63FindPfaSubmoduleInBuffer(fw.Handle(), 0xFFFF, pfa, 8, &data, &length));
    EXPECT_TRUE(fw.Commands.empty());
}

TEST(TeskJ63ModuleSrTest, PfaOnTheDevice)
{
    TeskJ63FakeFw fw;
    PutPfa(fw);
    uint32_t offset = 0;
    ASSERT_EQ(KEP_SUCCESS, KepFindPfaSubmoduleOffset(fw.Handle(), 0x10F, nullptr, 0, &offset));
    EXPECT_EQ(kPfaWord + 6, offset);
    uint32_t size = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetPfaSubmoduleSize(fw.Handle(), 0x10F, nullptr, 0, &size));
    EXPECT_EQ(8u, size);
    uint32_t count = 0;
    uint32_t types[8] = {};
    ASSERT_EQ(KEP_SUCCESS, _KepJ63ListPfaSubmodules(fw.Handle(), nullptr, 0, &count, types));
    ASSERT_EQ(3u, count);
    EXPECT_EQ(0x3Fu, types[0]);
    EXPECT_EQ(0x10Fu, types[1]);
    EXPECT_EQ(0x133u, types[2]);
    // Pointers that are not set.
    const uint16_t unset[] = {0, 0x7FFF, 0xFFFF};
    for (uint16_t pointer : unset) {
        SCOPED_TRACE(std::to_string(pointer));
        fw.PutShadowRamWord(0x40, pointer);
        EXPECT_EQ(KEP_STATUS_EEPROM_IMAGE_BAD, KepFindPfaSubmoduleOffset(fw.Handle(), 0x10F, nullptr, 0, &offset));
    }
}

TEST(TeskJ63ModuleSrTest, MacAddressesFromThePfa)
{
    struct Case {
        const char *Name;
        uint32_t Type;
        uint32_t Index;
        KEP_STATUS Status;
        uint8_t Address[6];
    };
    const Case cases[] = {
        {"LAN 0", 0, 0, KEP_SUCCESS, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}},
        {"port 1", 3, 1, KEP_SUCCESS, {0x01, 0x11, 0x22, 0x33, 0x44, 0x55}},
        {"PCIe serial, reversed", 5, 0, KEP_STATUS_EEPROM_IMAGE_BAD, {}},
        {"LAN 2 past its TLV", 0, 2, KEP_STATUS_EEPROM_IMAGE_BAD, {}},
        {"LAN 21 out of range", 0, 21, KEP_STATUS_EEPROM_IMAGE_BAD, {}},
        {"an unsupported type", 1, 0, KEP_STATUS_FEATURE_NOT_SUPPORTED, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskJ63FakeFw fw;
        PutPfa(fw);
        uint8_t address[6] = {};
        EXPECT_EQ(c.Status, KepReadMacAddressFromEepromByIndex(fw.Handle(), c.Type, address, c.Index));
        if (c.Status == KEP_SUCCESS) {
            EXPECT_EQ(0, std::memcmp(c.Address, address, sizeof(address)));
        }
        EXPECT_FALSE(fw.Interface().State.J63Flash.FlashOwned);
        EXPECT_EQ(0, fw.Interface().State.ToolsAciNesting);
    }
    // The serial TLV whole: its address comes back high byte of the last word first.
    TeskJ63FakeFw fw;
    PutPfa(fw);
    fw.PutShadowRamWord(kPfaWord, 20);
    uint8_t address[6] = {};
    ASSERT_EQ(KEP_SUCCESS, KepReadMacAddressFromEepromByIndex(fw.Handle(), 5, address, 0));
    const uint8_t serial[6] = {0xE0, 0xF0, 0xC0, 0xD0, 0xA0, 0xB0};
    EXPECT_EQ(0, std::memcmp(serial, address, sizeof(address)));
    // The function's own LAN address: PF 0 reads index 0.
    ASSERT_EQ(KEP_SUCCESS, KepReadMacAddressFromEeprom(fw.Handle(), 0, address));
    EXPECT_EQ(0x00, address[0]);
}

TEST(TeskJ63ModuleSrTest, PartNumberFromThePfa)
{
    struct Case {
        const char *Name;
        uint32_t BufferSize;
        bool Succeeds;
    };
    const Case cases[] = {{"room enough", 32, true}, {"one character short of the terminator", 10, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskJ63FakeFw fw;
        // PFA: length, then the PBA block TLV {0x16, 6, size 6, five words}.
        const std::vector<uint16_t> pfa = {9, 0x16, 6, 6, 0x4B34, 0x3731, 0x3930, 0x2D30, 0x3031};
        fw.PutShadowRamWord(0x40, kPfaWord);
        for (size_t i = 0; i < pfa.size(); ++i) {
            fw.PutShadowRamWord(kPfaWord + static_cast<uint32_t>(i), pfa[i]);
        }
        std::vector<char> text(c.BufferSize, 'x');
        uint32_t size = c.BufferSize;
        const KEP_STATUS status = KepReadPartNumberString(fw.Handle(), text.data(), &size);
        if (c.Succeeds) {
            ASSERT_EQ(KEP_SUCCESS, status);
            EXPECT_STREQ("K47190-001", text.data());
        } else {
            EXPECT_EQ(KEP_STATUS_EEPROM_READ_FAILED, status);
        }
        EXPECT_FALSE(fw.Interface().State.J63Flash.FlashOwned);
    }
}

// A netlist module whose identification block starts at word 2n + 6.
void PutNetlist(std::vector<uint8_t> &Bytes, uint32_t Base, uint16_t N)
{
    auto put = [&](uint32_t Word, uint16_t Value) {
        Bytes.at(Base + 2 * Word) = static_cast<uint8_t>(Value);
        Bytes.at(Base + 2 * Word + 1) = static_cast<uint8_t>(Value >> 8);
    };
    put(3, N);
    const uint32_t i = 2u * N + 6u;
    put(i + 2, 0x0001);
    put(i + 3, 0x0000);
    put(i + 4, 0x0002);
    put(i + 5, 0x0000);
    put(i + 6, 0x0004);
    put(i + 7, 0x0003);
    put(i + 8, 0x0005);
    put(i + 9, 0x0006);
    put(i + 24, 0xBEEF);
    put(i + 25, 0xDEAD);
    put(i + 47, 0x0007);
}

TEST(TeskJ63ModuleSrTest, NetlistVersionOnTheDeviceAndInAnImage)
{
    struct Case {
        const char *Name;
        uint16_t N;
        KEP_STATUS Status;
    };
    // One 4 KB module: the block of n = 1000 starts at word 2006 and its
    // word 47 lies past the module.
    const Case cases[] = {
        {"near the start", 5, KEP_SUCCESS},
        {"block ending past the module", 1000, KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskJ63FakeFw fw;
        fw.PutShadowRamWord(0x47, 1);
        fw.ModuleBase[0x46] = 0x180000;
        PutNetlist(fw.Flash, 0x180000, c.N);
        char text[64] = {};
        EXPECT_EQ(c.Status, KepGetNetlistVersion(fw.Handle(), nullptr, 0, text));
        if (c.Status == KEP_SUCCESS) {
            EXPECT_STREQ("1.2.3-4.60005.7.DEADBEEF", text);
            EXPECT_FALSE(fw.CommandsOf(0x0701).empty());
        }
        // The same netlist inside a combined image, with no firmware traffic.
        std::vector<uint8_t> image(0x20000, 0xFF);
        image[0] = 0x40;
        image[1] = 0x00;
        image[2 * 0x46] = 0x03;
        image[2 * 0x46 + 1] = 0x80; // 0x3000
        image[2 * 0x47] = 0x01;
        image[2 * 0x47 + 1] = 0x00;
        PutNetlist(image, 0x3000, c.N);
        fw.ClearCommands();
        std::memset(text, 0, sizeof(text));
        EXPECT_EQ(c.Status, KepGetNetlistVersion(fw.Handle(), reinterpret_cast<uint16_t *>(image.data()),
                                                 static_cast<uint32_t>(image.size()), text));
        if (c.Status == KEP_SUCCESS) {
            EXPECT_STREQ("1.2.3-4.60005.7.DEADBEEF", text);
        }
        EXPECT_TRUE(fw.Commands.empty());
    }
}

} // namespace
