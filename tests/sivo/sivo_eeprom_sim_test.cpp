// Shadow-RAM access of the 100-gigabit module against the simulated
// firmware: words and buffers with their busy retries, an image written in
// chunks with its read-only word kept, the checksum updated and validated,
// MAC addresses by type and index, and the factory-settings save.
#include <algorithm>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug_capture.h"
#include "kepstatus.h"
#include "sivo_eeprom.h"
#include "sivo_sim_adapter.h"

namespace {

constexpr uint32_t kSrWords = 0x8000;
constexpr uint32_t kPfaPointerWord = 0x40;
constexpr uint32_t kReadOnlyWord = 0x42; // a module pointer: the firmware refuses to write it
constexpr uint16_t kNvmWrite = 0x0703;
constexpr uint16_t kNvmRead = 0x0701;
constexpr uint16_t kChecksum = 0x0706;
constexpr uint16_t kWriteActivate = 0x0707;

// Entries of the MAC tables added to the PFA: TLV, entries, words per entry.
struct MacTlv {
    uint16_t Tlv;
    uint32_t Entries;
    uint32_t WordsPerEntry;
    uint8_t FirstByte;
};
const MacTlv kMacTlvs[] = {
    {0x10F, 21, 4, 0x10}, // port, PF and LAN
    {0x110, 32, 3, 0x20}, // manageability
    {0x11E, 60, 3, 0x30}, // HLP
};

// The address of one table entry: 02:<first>:<index>:33:44:55.
std::vector<uint8_t> MacOf(uint8_t First, uint32_t Index)
{
    return {0x02, First, static_cast<uint8_t>(Index), 0x33, 0x44, 0x55};
}

// The device's shadow RAM with the MAC tables in its PFA: its own tables of
// these types are dropped, the others kept, and these appended.
std::vector<uint16_t> ImageWithMacTables(std::vector<uint16_t> Image)
{
    const uint32_t pfa = Image[kPfaPointerWord];
    const uint32_t pfaEnd = pfa + Image[pfa];
    std::vector<uint16_t> kept;
    for (uint32_t at = pfa + 1; at + 1 < pfaEnd; at += 2u + Image[at + 1]) {
        bool replaced = false;
        for (const MacTlv &table : kMacTlvs) {
            replaced = replaced || Image[at] == table.Tlv;
        }
        if (!replaced) {
            kept.insert(kept.end(), Image.begin() + at, Image.begin() + at + 2 + Image[at + 1]);
        }
    }
    std::copy(kept.begin(), kept.end(), Image.begin() + pfa + 1);
    uint32_t end = pfa + 1 + static_cast<uint32_t>(kept.size());
    for (const MacTlv &table : kMacTlvs) {
        Image[end++] = table.Tlv;
        Image[end++] = static_cast<uint16_t>(table.Entries * table.WordsPerEntry);
        for (uint32_t i = 0; i < table.Entries; i++) {
            const std::vector<uint8_t> mac = MacOf(table.FirstByte, i);
            for (uint32_t w = 0; w < table.WordsPerEntry; w++) {
                Image[end + w] = w < 3 ? static_cast<uint16_t>(mac[2 * w] | mac[2 * w + 1] << 8) : 0;
            }
            end += table.WordsPerEntry;
        }
    }
    Image[pfa] = static_cast<uint16_t>(end - pfa);
    return Image;
}

std::vector<uint16_t> ReadAll(SivoSimAdapter &Device)
{
    std::vector<uint16_t> words(kSrWords);
    EXPECT_EQ(KEP_SUCCESS, _KepSivoReadShadowRamBuffer16(Device.Handle(), 0, kSrWords, words.data()));
    return words;
}

// The adapter with the MAC tables written into its shadow RAM.
void InstallMacTables(SivoSimAdapter &Device)
{
    std::vector<uint16_t> before = ReadAll(Device);
    std::vector<uint16_t> image = ImageWithMacTables(before);
    ASSERT_EQ(KEP_SUCCESS,
              _KepSivoWriteSharedShadowRamImage(Device.Handle(), image.data(), kSrWords, 1, 0, before.data()));
}

} // namespace

TEST(SivoShadowRam, SizeIsRecordedAsShadowRam)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    uint32_t size = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepSivoGetShadowRamSize(device.Handle(), &size));
    EXPECT_EQ(kSrWords, size);
    EXPECT_EQ(kSrWords, device.Record()->EepromInfo.SizeInWords);
    EXPECT_EQ(KEP_EEPROM_KIND_SHADOW_RAM, device.Record()->EepromInfo.Kind);
}

TEST(SivoShadowRam, WordsAndBuffersReadWhatTheFirmwareHolds)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    const std::vector<uint16_t> firmware = device.ShadowRam();
    uint16_t word = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepSivoReadShadowRam16(device.Handle(), 0x18, &word));
    EXPECT_EQ(firmware[0x18], word);
    EXPECT_EQ(firmware, ReadAll(device));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoReadShadowRam16(device.Handle(), kSrWords, &word));
    std::vector<uint16_t> two(2);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoReadShadowRamBuffer16(device.Handle(), kSrWords - 1, 2, two.data()));
}

TEST(SivoShadowRam, WordReadWithoutTheShadowRamInitLevelIsRefused)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    device.Record()->InitFlags = 0x40000000u;
    DebugCapture capture(0x10000u);
    uint16_t word = 0;
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoReadShadowRam16(device.Handle(), 0, &word));
    EXPECT_NE(std::string::npos,
              capture.Text().find("ERROR: Access to the Shadow RAM (aka EEPROM) was not initialized. Use the proper "
                                  "init level.\n"));
}

TEST(SivoShadowRam, BusyWordReadsAreRetriedTenTimesTenMillisecondsApart)
{
    // The admin road tries each command 10 times; the word read repeats the
    // whole read 10 more times after the first.
    struct Case {
        uint32_t BusyAnswers;
        KEP_STATUS Expected;
        uint32_t TrialsLogged;
    };
    const Case cases[] = {{25, KEP_SUCCESS, 2}, {110, KEP_STATUS_EEPROM_READ_FAILED, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.BusyAnswers) + " busy answers");
        SivoSimAdapter device;
        ASSERT_TRUE(device.Ok()) << device.Error();
        ASSERT_TRUE(device.SetFault("fw_fault_opcode", "0x0701"));
        ASSERT_TRUE(device.SetFault("fw_busy", std::to_string(c.BusyAnswers)));
        const uint64_t readsBefore = device.Commands(kNvmRead);
        const uint64_t start = device.ElapsedMs();
        DebugCapture capture(0x10000u);
        uint16_t word = 0;
        EXPECT_EQ(c.Expected, _KepSivoReadShadowRam16(device.Handle(), 0x18, &word));
        const std::string log = capture.Text();
        uint32_t trials = 0;
        for (int left = 9; left >= 0; left--) {
            const std::string line =
                "Device is busy let's try another again (" + std::to_string(left) + " trials left)\n";
            if (log.find(line) != std::string::npos) {
                trials++;
            }
        }
        EXPECT_EQ(c.TrialsLogged, trials) << log;
        const uint64_t reads = device.Commands(kNvmRead) - readsBefore;
        EXPECT_EQ(c.Expected == KEP_SUCCESS ? 26u : 110u, reads);
        // 100 ms between the road's attempts, 10 ms between the word read's.
        EXPECT_GE(device.ElapsedMs() - start, (reads - (trials + 1)) * 100 + trials * 10);
        EXPECT_EQ(c.Expected != KEP_SUCCESS,
                  log.find("ERROR: Failed to read the Shadow RAM word 0x18\n") != std::string::npos);
    }
}

TEST(SivoShadowRam, ImageIsWrittenInChunksAndTheReadOnlyWordIsKept)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    std::vector<uint16_t> before = ReadAll(device);
    std::vector<uint16_t> image = ImageWithMacTables(before);
    image[kReadOnlyWord] = static_cast<uint16_t>(before[kReadOnlyWord] + 1);
    image[0x3000] = 0x1234;
    image[kSrWords - 1] = 0xBEEF;

    const uint64_t writesBefore = device.Commands(kNvmWrite);
    ASSERT_EQ(KEP_SUCCESS,
              _KepSivoWriteSharedShadowRamImage(device.Handle(), image.data(), kSrWords, 1, 0, before.data()));
    // 16 chunks of 2048 words; the first holds the read-only word, is refused
    // and is rewritten word by word, where only the changed word is sent.
    EXPECT_EQ(16u + 1u, device.Commands(kNvmWrite) - writesBefore);

    std::vector<uint16_t> after = ReadAll(device);
    EXPECT_EQ(before[kReadOnlyWord], after[kReadOnlyWord]);
    image[kReadOnlyWord] = before[kReadOnlyWord];
    image[0x3F] = after[0x3F]; // the firmware's recalculated checksum
    EXPECT_EQ(image, after);
    EXPECT_EQ(KEP_SUCCESS, _KepSivoVerifyShadowRamSwChecksum(device.Handle()));
}

TEST(SivoShadowRam, ChecksumUpdateRecalculatesAndCommitsToFlash)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    ASSERT_EQ(KEP_SUCCESS, _KepSivoWriteShadowRam16(device.Handle(), 0x3000, 0x5A5A));
    EXPECT_EQ(KEP_STATUS_FIRMWARE_CHECKSUM_FAILED, _KepSivoVerifyShadowRamSwChecksum(device.Handle()));
    const uint64_t checksums = device.Commands(kChecksum);
    const uint64_t activations = device.Commands(kWriteActivate);
    ASSERT_EQ(KEP_SUCCESS, _KepSivoUpdateShadowRamSwChecksum(device.Handle()));
    EXPECT_EQ(checksums + 1, device.Commands(kChecksum));
    EXPECT_EQ(activations + 1, device.Commands(kWriteActivate));
    EXPECT_EQ(KEP_SUCCESS, _KepSivoVerifyShadowRamSwChecksum(device.Handle()));
    uint16_t computed = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepSivoCalculateShadowRamSwChecksum(device.Handle(), &computed));
    EXPECT_EQ(device.ShadowRam()[0x3F], computed);
}

TEST(SivoShadowRam, WritingAReadOnlyWordIsRefused)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    const uint16_t kept = device.ShadowRam()[kReadOnlyWord];
    EXPECT_EQ(KEP_STATUS_RO_WORD_WRITE_FAILED, _KepSivoWriteShadowRam16(device.Handle(), kReadOnlyWord, 0x1111));
    EXPECT_EQ(kept, device.ShadowRam()[kReadOnlyWord]);
}

TEST(SivoShadowRam, ETrackIdIsTwoWordsLowHalfFirst)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    ASSERT_EQ(KEP_SUCCESS, _KepSivoWriteETrackId(device.Handle(), 0x12345678));
    const std::vector<uint16_t> sr = device.ShadowRam();
    EXPECT_EQ(0x5678, sr[0x2D]);
    EXPECT_EQ(0x1234, sr[0x2E]);
    uint32_t etrack = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepSivoReadETrackId(device.Handle(), &etrack));
    EXPECT_EQ(0x12345678u, etrack);
    EXPECT_EQ(KEP_SUCCESS, _KepSivoVerifyShadowRamSwChecksum(device.Handle()));
}

TEST(SivoShadowRam, VersionTextAndPartNumber)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    char text[64] = {};
    ASSERT_EQ(KEP_SUCCESS, _KepSivoGetNvmVersionString(device.Handle(), text));
    EXPECT_STREQ("4.28 MAP0.01", text);
    char part[32] = {};
    uint32_t size = sizeof(part);
    ASSERT_EQ(KEP_SUCCESS, _KepSivoReadPartNumberString(device.Handle(), part, &size));
    EXPECT_STREQ("G12345-000", part);
}

// An adapter whose shadow RAM holds the MAC tables.
class SivoMacTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.Ok()) << device.Error();
        ASSERT_NO_FATAL_FAILURE(InstallMacTables(device));
    }
    SivoSimAdapter device;
};

TEST_F(SivoMacTables, ReadByTypeAndIndex)
{
    struct Case {
        uint32_t Type;
        uint32_t Index;
        uint8_t FirstByte;
    };
    const Case cases[] = {{SIVO_MAC_TYPE_PORT, 0, 0x10}, {SIVO_MAC_TYPE_LAN, 20, 0x10}, {SIVO_MAC_TYPE_LPORT, 3, 0x10},
                          {SIVO_MAC_TYPE_MNG, 31, 0x20}, {SIVO_MAC_TYPE_MNG_ALIAS, 5, 0x20}, {SIVO_MAC_TYPE_HLP, 59, 0x30}};
    for (const Case &c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.Type) + " index " + std::to_string(c.Index));
        std::vector<uint8_t> mac(6);
        ASSERT_EQ(KEP_SUCCESS, _KepSivoReadMacAddressFromEepromByIndex(device.Handle(), c.Type, mac.data(), c.Index));
        EXPECT_EQ(MacOf(c.FirstByte, c.Index), mac);
    }
}

TEST_F(SivoMacTables, RefusedTypesAndIndexes)
{
    struct Case {
        uint32_t Type;
        uint32_t Index;
        KEP_STATUS Expected;
        const char *Log;
    };
    const Case cases[] = {
        {SIVO_MAC_TYPE_LAN, 21, KEP_STATUS_EEPROM_IMAGE_BAD, "ERROR: Invalid MAC address index\n"},
        {SIVO_MAC_TYPE_MNG, 32, KEP_STATUS_EEPROM_IMAGE_BAD, "ERROR: Invalid MAC address index\n"},
        {10, 0, KEP_STATUS_EEPROM_IMAGE_BAD, "ERROR: Invalid MAC address type\n"},
        {SIVO_MAC_TYPE_SAN, 0, KEP_STATUS_FEATURE_NOT_SUPPORTED, nullptr},
        {SIVO_MAC_TYPE_SAN_SECOND, 0, KEP_STATUS_FEATURE_NOT_SUPPORTED, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.Type) + " index " + std::to_string(c.Index));
        DebugCapture capture(0x10000u);
        uint32_t offset = 0;
        EXPECT_EQ(c.Expected, _KepSivoGetMacAddressOffset(device.Handle(), c.Type, c.Index, &offset, nullptr, 0));
        if (c.Log != nullptr) {
            EXPECT_NE(std::string::npos, capture.Text().find(c.Log));
        }
    }
}

TEST(SivoMacAddresses, PcieSerialAddressIsStoredReversed)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    const std::vector<uint8_t> mac = {0x00, 0x1B, 0x21, 0xAA, 0xBB, 0xCC};
    ASSERT_EQ(KEP_SUCCESS,
              _KepSivoWriteMacAddressByIndex(device.Handle(), SIVO_MAC_TYPE_PCIE_SERIAL, const_cast<uint8_t *>(mac.data()), 0));
    uint32_t offset = 0;
    ASSERT_EQ(KEP_SUCCESS,
              _KepSivoGetMacAddressOffset(device.Handle(), SIVO_MAC_TYPE_PCIE_SERIAL, 0, &offset, nullptr, 0));
    const std::vector<uint16_t> sr = device.ShadowRam();
    EXPECT_EQ(0xBBCC, sr[offset]);
    EXPECT_EQ(0x21AA, sr[offset + 1]);
    EXPECT_EQ(0x001B, sr[offset + 2]);
    std::vector<uint8_t> back(6);
    ASSERT_EQ(KEP_SUCCESS,
              _KepSivoReadMacAddressFromEepromByIndex(device.Handle(), SIVO_MAC_TYPE_PCIE_SERIAL, back.data(), 0));
    EXPECT_EQ(mac, back);
}

TEST_F(SivoMacTables, WrittenByIndexAndKeptWhenAnImageIsWritten)
{
    std::vector<uint8_t> mac = {0x02, 0xAB, 0xCD, 0xEF, 0x01, 0x23};
    ASSERT_EQ(KEP_SUCCESS, _KepSivoWriteMacAddressByIndex(device.Handle(), SIVO_MAC_TYPE_LAN, mac.data(), 1));
    uint32_t offset = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepSivoGetMacAddressOffset(device.Handle(), SIVO_MAC_TYPE_LAN, 1, &offset, nullptr, 0));
    EXPECT_EQ(0xAB02, device.ShadowRam()[offset]);

    // An image whose tables hold other addresses: the device's are copied in.
    std::vector<uint16_t> before = ReadAll(device);
    std::vector<uint16_t> image = ImageWithMacTables(before);
    image[offset] = 0xFFFF;
    ASSERT_EQ(KEP_SUCCESS,
              _KepSivoWriteSharedShadowRamImage(device.Handle(), image.data(), kSrWords, 0, 0, before.data()));
    std::vector<uint8_t> back(6);
    ASSERT_EQ(KEP_SUCCESS, _KepSivoReadMacAddressFromEepromByIndex(device.Handle(), SIVO_MAC_TYPE_LAN, back.data(), 1));
    EXPECT_EQ(mac, back);
}

TEST(SivoFactorySettings, SaveSendsTheFirmwareCommand)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    const uint64_t saves = device.Commands(0x0708);
    ASSERT_EQ(KEP_SUCCESS, _KepSivoSaveFactorySettings(device.Handle()));
    EXPECT_EQ(saves + 1, device.Commands(0x0708));
    EXPECT_EQ(0, device.Hw()->flash_owned);
}

TEST(SivoPfa, DeviceTlvsByTypeSizeAndList)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    uint32_t size = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepSivoGetShadowRamSize(device.Handle(), &size));
    const std::vector<uint16_t> sr = device.ShadowRam();
    const uint32_t pfa = sr[kPfaPointerWord];

    uint32_t offset = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepSivoFindPfaSubmoduleOffset(device.Handle(), 0x16, nullptr, 0, &offset));
    EXPECT_EQ(pfa + 3, offset);
    uint32_t length = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepSivoGetPfaSubmoduleSize(device.Handle(), 0x133, nullptr, 0, &length));
    EXPECT_EQ(4u, length);
    EXPECT_EQ(KEP_STATUS_EEPROM_IMAGE_BAD, _KepSivoFindPfaSubmoduleOffset(device.Handle(), 0x99, nullptr, 0, &offset));

    uint32_t count = 0;
    uint32_t types[16] = {};
    ASSERT_EQ(KEP_SUCCESS, _KepSivoGetPfaSubmoduleList(device.Handle(), nullptr, 0, &count, types));
    ASSERT_EQ(8u, count);
    EXPECT_EQ(0x16u, types[0]);
    EXPECT_EQ(0x133u, types[3]);
    EXPECT_EQ(0x10Fu, types[4]);
    EXPECT_EQ(0x2Fu, types[5]);
    EXPECT_EQ(0x14Bu, types[6]); // transmit balancing
    EXPECT_EQ(0x153u, types[7]); // cage power overrides

    uint16_t pfaLength = 0;
    std::vector<uint16_t> words(sr[pfa]);
    ASSERT_EQ(KEP_SUCCESS, _KepSivoReadPfa(device.Handle(), nullptr, 0, &pfaLength, words.data()));
    EXPECT_EQ(sr[pfa], pfaLength);
    EXPECT_EQ(std::vector<uint16_t>(sr.begin() + pfa, sr.begin() + pfa + pfaLength), words);

    // The same searches in an image whose PFA length word reads "not set".
    std::vector<uint16_t> image = sr;
    image[pfa] = 0xFFFF;
    EXPECT_EQ(KEP_STATUS_EEPROM_IMAGE_BAD,
              _KepSivoFindPfaSubmoduleOffset(device.Handle(), 0x16, image.data(), kSrWords, &offset));
}

TEST(SivoFactorySettings, TlvSearchNeedsThePointerAndTheSize)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    struct Case {
        uint16_t Pointer;
        uint16_t Size;
        const char *Log;
    };
    const Case cases[] = {
        {0x0000, 0x0001, "ERROR: Factory Settings pointer is not set.\n"},
        {0x7FFF, 0x0001, "ERROR: Factory Settings pointer is not set.\n"},
        {0x8100, 0x0000, "ERROR: Factory Settings size is not set.\n"},
        {0x8100, 0x0FFF, "ERROR: Factory Settings size is not set.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.Pointer) + "/" + std::to_string(c.Size));
        ASSERT_EQ(KEP_SUCCESS, _KepSivoWriteShadowRam16(device.Handle(), 0x61, c.Pointer));
        ASSERT_EQ(KEP_SUCCESS, _KepSivoWriteShadowRam16(device.Handle(), 0x62, c.Size));
        DebugCapture capture(0x10000u);
        uint32_t offset = 0;
        EXPECT_EQ(KEP_STATUS_EEPROM_IMAGE_BAD, _KepSivoFindFactorySettingsTlvOffset(device.Handle(), 0x16, &offset));
        EXPECT_NE(std::string::npos, capture.Text().find(c.Log));
        EXPECT_EQ(0, device.Hw()->flash_owned);
    }
}

TEST(SivoWriteActivate, SkippedActivationSendsNothing)
{
    SivoSimAdapter device;
    ASSERT_TRUE(device.Ok()) << device.Error();
    const uint64_t before = device.Commands(kWriteActivate);
    DebugCapture capture(0x10000u);
    EXPECT_EQ(KEP_SUCCESS, _KepSivoWriteActivate(device.Handle(), 0x8000));
    EXPECT_EQ(before, device.Commands(kWriteActivate));
    EXPECT_NE(std::string::npos, capture.Text().find("Activation intentionally skipped\n"));
    device.Hw()->empr_accepted = 0;
    EXPECT_EQ(KEP_SUCCESS, _KepSivoWriteActivate(device.Handle(), 0x80));
    EXPECT_EQ(before + 1, device.Commands(kWriteActivate));
    EXPECT_EQ(1, device.Hw()->empr_accepted);
}
