// The NVM road of the server family, Q70 and Q71 through the access layer
// on the simulated host: each generation opens with the update tool's
// flags, reads its words as the adapter holds them, writes a word, has the
// checksum updated (on Q70 and Q71 that ends with the chip's flash update,
// which copies the Shadow RAM into the flash), and the next run finds the
// words and a valid checksum. A Shadow RAM word that was never committed is
// gone after the next run's reload; words of the EEPROM land at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fumo_mac_type.h"
#include "kepmactypes.h"
#include "olvi_devids.h"
#include "olvi_eeprom.h"
#include "olvi_nvm_road_fixture.h"

namespace {

struct Generation {
    const char *Name;
    uint32_t SharedMacType;
    uint64_t MacId;
    const char *Lines;    // more lines of the adapter's section
    bool ShadowRam;       // words go to the Shadow RAM and the flash copy on commit
    uint32_t Words;       // the NVM size the module detects
    uint32_t FileBase;    // byte offset of the words in the adapter's NVM file
};

// The serial EEPROM starts at byte 0 of the NVM file; so does the flash copy
// of Q70 and Q71 without a named flash chip, behind one at the chip's
// Shadow RAM area.
constexpr uint32_t kChipCopy = 0x20000;
// Q64: word 3 bit 15 says that every port's checksum section is in use.
constexpr uint32_t kQ64CompatWord = 0x03;
constexpr uint16_t kQ64AllSections = 0x8000;

const Generation kGenerations[] = {
    {"Q60, 256-word SPI EEPROM", fumo_Q60, KEP_MAC_TYPE_1G_63, "", false, 256, 0},
    {"Q61, 16K-word SPI EEPROM", fumo_Q61, KEP_MAC_TYPE_1G_64,
     "eeprom = spi\neeprom_words = 16384\neeprom_address_bits = 16\n", false, 16384, 0},
    {"Q64, 512-word SPI EEPROM with its port sections", fumo_Q64, KEP_MAC_TYPE_1G_66,
     "eeprom = spi\neeprom_words = 512\neeprom_address_bits = 16\n", false, 512, 0},
    {"Q73, 1K-word SPI EEPROM with its port sections", fumo_Q73, KEP_MAC_TYPE_1G_67,
     "eeprom = spi\neeprom_words = 1024\neeprom_address_bits = 16\n", false, 1024, 0},
    {"Q74, its default 1K-word SPI EEPROM", fumo_Q74, KEP_MAC_TYPE_1G_69, "", false, 1024, 0},
    {"Q70 with its flash", fumo_Q70, KEP_MAC_TYPE_1G_70, "", true, 2048, 0},
    {"Q71 with its flash", fumo_Q71, KEP_MAC_TYPE_1G_72, "", true, 2048, 0},
    {"Q70 behind a named flash chip", fumo_Q70, KEP_MAC_TYPE_1G_70, "flash_jedec = 0xEF4014\nnvm_size = 0x100000\n",
     true, 2048, kChipCopy},
    {"Q71 behind a named flash chip", fumo_Q71, KEP_MAC_TYPE_1G_72, "flash_jedec = 0xEF4014\nnvm_size = 0x100000\n",
     true, 2048, kChipCopy},
};

uint16_t SumOfChecksumRun(const std::vector<uint16_t> &Words)
{
    uint16_t sum = 0;
    for (uint32_t i = 0; i <= OLVI_EEPROM_CHECKSUM_WORD; i++) {
        sum = static_cast<uint16_t>(sum + Words[i]);
    }
    return sum;
}

TEST(OlviNvmRoad, EachGenerationOpensWithItsMacIdAndReadsTheWordsItHolds)
{
    for (const Generation &g : kGenerations) {
        SCOPED_TRACE(g.Name);
        OlviNvmRoadHost host;
        ASSERT_EQ(KEP_SUCCESS, host.Open(DeviceIdOf(g.SharedMacType), g.Lines));
        EXPECT_EQ(g.MacId, _KepOlviAdapter(host.Handle())->MacType);
        EXPECT_EQ(g.SharedMacType, host.Hw().mac.type);
        uint32_t words = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(host.Handle(), &words));
        EXPECT_EQ(g.Words, words);

        const std::vector<uint16_t> file = host.FileWords(g.FileBase, 0x40);
        std::vector<uint16_t> read(0x40, 0xDEAD);
        ASSERT_EQ(KEP_SUCCESS, KepReadEepromBuffer16(host.Handle(), 0, 0x40, read.data()));
        EXPECT_EQ(file, read);
        EXPECT_EQ(0xBABAu, SumOfChecksumRun(read));
        EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(host.Handle()));
        // The last word is inside, the next one is refused.
        uint16_t word = 0x4321;
        EXPECT_EQ(KEP_SUCCESS, KepReadEeprom16(host.Handle(), words - 1, &word));
        word = 0x4321;
        EXPECT_EQ(KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE, KepReadEeprom16(host.Handle(), words, &word));
        EXPECT_EQ(0x4321u, word);
        EXPECT_EQ(KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE, KepWriteEeprom16(host.Handle(), words, 0));

        // Nothing of the open is left taken.
        uint32_t swsm = 0;
        uint32_t sync = 0;
        host.Semaphores(&swsm, &sync);
        EXPECT_EQ(0u, swsm & kNvmRoadSwsmBits);
        EXPECT_EQ(0u, sync & kNvmRoadSoftwareSyncBits);
    }
}

TEST(OlviNvmRoad, AWrittenWordAndTheUpdatedChecksumSurviveTheNextRun)
{
    constexpr uint32_t kWord = 0x30;
    for (const Generation &g : kGenerations) {
        SCOPED_TRACE(g.Name);
        OlviNvmRoadHost host;
        ASSERT_EQ(KEP_SUCCESS, host.Open(DeviceIdOf(g.SharedMacType), g.Lines));
        const std::vector<uint16_t> before = host.FileWords(g.FileBase, g.Words);
        const uint16_t value = static_cast<uint16_t>(before[kWord] ^ 0x5AA5);

        ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(host.Handle(), kWord, value));
        uint16_t back = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(host.Handle(), kWord, &back));
        EXPECT_EQ(value, back);
        // An EEPROM holds the word at once; the flash copy only after the commit.
        EXPECT_EQ(g.ShadowRam ? before[kWord] : value, host.FileWords(g.FileBase, kWord + 1)[kWord]);
        EXPECT_EQ(KEP_STATUS_EEPROM_READ_FAILED, KepValidateEepromChecksum(host.Handle()));

        ASSERT_EQ(KEP_SUCCESS, KepUpdateEepromChecksum(host.Handle()));
        EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(host.Handle()));
        const std::vector<uint16_t> after = host.FileWords(g.FileBase, g.Words);
        EXPECT_EQ(value, after[kWord]);
        EXPECT_EQ(0xBABAu, SumOfChecksumRun(after)) << "the file's checksum run adds up";
        for (uint32_t i = 0; i < g.Words; i++) {
            if (i == kWord || i == OLVI_EEPROM_CHECKSUM_WORD) {
                continue;
            }
            // The port sections of Q64 and Q73 have their own checksum words.
            const bool sectionChecksum = (g.SharedMacType == fumo_Q64 || g.SharedMacType == fumo_Q73) &&
                                         (i == 0x80 + 0x3F || i == 0xC0 + 0x3F || i == 0x100 + 0x3F);
            if (g.SharedMacType == fumo_Q64 && i == kQ64CompatWord) {
                // The update marks all four sections as in use.
                ASSERT_EQ(before[i] | kQ64AllSections, after[i]);
            } else if (!sectionChecksum) {
                ASSERT_EQ(before[i], after[i]) << "word " << i;
            }
        }
        uint32_t swsm = 0;
        uint32_t sync = 0;
        host.Semaphores(&swsm, &sync);
        EXPECT_EQ(0u, swsm & kNvmRoadSwsmBits);
        EXPECT_EQ(0u, sync & kNvmRoadSoftwareSyncBits);

        // The next run reads what the adapter keeps.
        ASSERT_EQ(KEP_SUCCESS, host.Reopen());
        back = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(host.Handle(), kWord, &back));
        EXPECT_EQ(value, back);
        EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(host.Handle()));
    }
}

TEST(OlviNvmRoad, AShadowRamWordNeverCommittedIsGoneInTheNextRun)
{
    for (const Generation &g : kGenerations) {
        if (!g.ShadowRam) {
            continue;
        }
        SCOPED_TRACE(g.Name);
        OlviNvmRoadHost host;
        ASSERT_EQ(KEP_SUCCESS, host.Open(DeviceIdOf(g.SharedMacType), g.Lines));
        const std::vector<uint16_t> before = host.FileWords(g.FileBase, 0x40);
        ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(host.Handle(), 0x31, static_cast<uint16_t>(before[0x31] + 1)));
        ASSERT_EQ(KEP_SUCCESS, host.Reopen());
        uint16_t back = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(host.Handle(), 0x31, &back));
        EXPECT_EQ(before[0x31], back);
        EXPECT_EQ(before, host.FileWords(g.FileBase, 0x40));
        EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(host.Handle()));
    }
}

} // namespace

namespace {

struct MacIdRow {
    uint32_t SharedMacType;
    uint64_t MacId;
    uint32_t Words;  // the NVM size the module finds with the host's defaults (0: none)
};

const MacIdRow kMacIds[] = {
    {fumo_Q60, KEP_MAC_TYPE_1G_63, 256},    {fumo_Q61, KEP_MAC_TYPE_1G_64, 256},
    {fumo_Q61_vf, KEP_MAC_TYPE_1G_65, 0},   {fumo_Q64, KEP_MAC_TYPE_1G_66, 1024},
    {fumo_Q73, KEP_MAC_TYPE_1G_67, 1024},   {fumo_Q73_vf, KEP_MAC_TYPE_1G_68, 0},
    {fumo_Q74, KEP_MAC_TYPE_1G_69, 1024},   {fumo_Q70, KEP_MAC_TYPE_1G_70, 2048},
    {fumo_Q70_flashless, KEP_MAC_TYPE_1G_71, 0}, {fumo_Q71, KEP_MAC_TYPE_1G_72, 2048},
};

const MacIdRow *RowOf(uint32_t SharedMacType)
{
    for (const MacIdRow &row : kMacIds) {
        if (row.SharedMacType == SharedMacType) {
            return &row;
        }
    }
    return nullptr;
}

TEST(OlviNvmRoad, EveryDeviceIdOfTheseGenerationsOpensAsItsMacId)
{
    uint32_t opened = 0;
    for (uint32_t i = 0; i < olvi_device_id_count; i++) {
        const uint16_t id = olvi_device_id_table[i].DeviceId;
        const MacIdRow *row = RowOf(olvi_device_id_table[i].MacType);
        if (row == nullptr || olvi_identify_device_id(id) != id) {
            continue;
        }
        char name[16];
        std::snprintf(name, sizeof(name), "0x%04X", id);
        SCOPED_TRACE(name);
        OlviNvmRoadHost host;
        ASSERT_EQ(KEP_SUCCESS, host.Open(id));
        EXPECT_EQ(row->MacId, _KepOlviAdapter(host.Handle())->MacType);
        uint32_t words = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(host.Handle(), &words));
        if (row->SharedMacType != fumo_Q70_flashless) {
            EXPECT_EQ(row->Words, words);
        }
        opened++;
    }
    EXPECT_LT(0u, opened);
}

// The virtual functions have no NVM of their own: every word access is
// refused and nothing reports success.
TEST(OlviNvmRoad, AVirtualFunctionRefusesEveryNvmAccess)
{
    for (uint32_t macType : {static_cast<uint32_t>(fumo_Q61_vf), static_cast<uint32_t>(fumo_Q73_vf)}) {
        SCOPED_TRACE(macType);
        OlviNvmRoadHost host;
        ASSERT_EQ(KEP_SUCCESS, host.Open(DeviceIdOf(macType)));
        uint32_t words = 1;
        ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(host.Handle(), &words));
        EXPECT_EQ(0u, words);
        uint16_t value = 0x4321;
        EXPECT_EQ(KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE, KepReadEeprom16(host.Handle(), 0, &value));
        EXPECT_EQ(0x4321u, value);
        EXPECT_EQ(KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE, KepWriteEeprom16(host.Handle(), 0, 0x1234));
        EXPECT_NE(KEP_SUCCESS, KepValidateEepromChecksum(host.Handle()));
        EXPECT_NE(KEP_SUCCESS, KepUpdateEepromChecksum(host.Handle()));
    }
}

} // namespace
