// Identifying a 1-gigabit flash from what the device holds rather than from
// the part, on a module record over a register file and an EEPROM model:
// the size the EEPROM declares on each MAC id, the part FLOP names, the
// configured part of MAC ids 30/31, the trial commits (all failing, and
// one landing), and FLOP programming.
#include <gtest/gtest.h>

#include <vector>

#include "kepflash.h"
#include "kepflashparts.h"
#include "kepmactypes.h"
#include "olvi_eeprom.h"
#include "olvi_flash.h"
#include "olvi_fw_module_fixture.h"

namespace {

// Makes the EEPROM model's checksum right (or wrong).
void SealEeprom(OlviFwModule &Module, bool Valid)
{
    std::vector<uint16_t> &words = Module.Words();
    uint16_t sum = 0;
    for (uint32_t i = 0; i < OLVI_EEPROM_CHECKSUM_WORD; i++) {
        sum = static_cast<uint16_t>(sum + words[i]);
    }
    words[OLVI_EEPROM_CHECKSUM_WORD] = static_cast<uint16_t>(OLVI_EEPROM_CHECKSUM_SUM - sum + (Valid ? 0 : 1));
}

TEST(OlviFlashId, TheEepromDeclaresTheFlashSizeByMacId)
{
    struct Row {
        const char *Name;
        uint64_t MacId;
        uint16_t Word0F;
        uint16_t Word11;
        uint16_t Word28;
        bool Valid;
        uint32_t Size;
    };
    const Row rows[] = {
        {"invalid EEPROM", KEP_MAC_TYPE_1G_63, 0x0300, 0, 0, false, 0x10000},
        {"server family, bits 10-8", KEP_MAC_TYPE_1G_63, 0x0300, 0, 0, true, 0x80000},
        {"below 20: bits 10-9 only", KEP_MAC_TYPE_1G_13, 0x0700, 0, 0, true, 0x80000},
        {"66, bit 5 clear takes 128 KB off", KEP_MAC_TYPE_1G_66, 0x0300, 0, 0, true, 0x60000},
        {"66, bit 5 set keeps it", KEP_MAC_TYPE_1G_66, 0x0320, 0, 0, true, 0x80000},
        {"66, below 256 KB nothing is taken", KEP_MAC_TYPE_1G_66, 0x0100, 0, 0, true, 0x20000},
        {"67 reads word 0x28, bit 0 clear", KEP_MAC_TYPE_1G_67, 0x0700, 0, 0x0006, true, 0x60000},
        {"67, bit 0 set keeps it", KEP_MAC_TYPE_1G_67, 0x0700, 0, 0x0007, true, 0x80000},
        {"69, word 0x0F and word 0x28 bit 0", KEP_MAC_TYPE_1G_69, 0x0400, 0, 0x0001, true, 0x100000},
        {"70, word 0x11 value 4", KEP_MAC_TYPE_1G_70, 0, 0x0004, 0x0001, true, 0x100000},
        {"70, values below 3 give 0", KEP_MAC_TYPE_1G_70, 0, 0x0002, 0x0001, true, 0},
        {"72, bit 0 clear", KEP_MAC_TYPE_1G_72, 0, 0x0003, 0x0000, true, 0x60000},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        OlviFwModule module(row.MacId);
        module.Words()[0x0F] = row.Word0F;
        module.Words()[0x11] = row.Word11;
        module.Words()[0x28] = row.Word28;
        SealEeprom(module, row.Valid);
        EXPECT_EQ(row.Size, _KepOlviGetEepromFlashSize(module.Handle()));
    }
}

TEST(OlviFlashId, FlopNamesThePartOrRefusesAnUnknownOpcode)
{
    struct Row {
        uint32_t Flop;
        KEP_STATUS Status;
        uint16_t FlashId;  // as the part table applies it
    };
    const Row rows[] = {
        {0x2000, KEP_SUCCESS, 0xBF00},
        {0xD700, KEP_SUCCESS, 0x9D00},
        {0xDB00, KEP_SUCCESS, 0x2000},
        {0x5200, KEP_STATUS_FLASH_ID_UNKNOWN, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Flop);
        OlviFwModule module(KEP_MAC_TYPE_1G_31);
        module.Register(OLVI_REGISTER_FLOP) = row.Flop;
        ASSERT_EQ(row.Status, _KepOlviGetFlashIdFromFlop(module.Handle()));
        if (row.Status != KEP_SUCCESS) {
            EXPECT_EQ(0u, module.Adapter().Record()->FlashInfo.SerialFlashIdentified);
            continue;
        }
        uint16_t id = row.FlashId;
        const KEP_FLASH_PART *record = nullptr;
        (void)KepFindFlashPart(&id, &record);
        EXPECT_EQ(id, module.Adapter().Record()->FlashInfo.FlashId);
        EXPECT_EQ(0x80000u, module.Adapter().Record()->FlashInfo.FlashSize);
    }
}

TEST(OlviFlashId, TheConfiguredPartOfMacIds30And31ComesFromFlopAndEecd)
{
    struct Row {
        uint32_t FlopLow;
        uint16_t FlashId;
    };
    const Row rows[] = {{0x60, 0xBF86}, {0x62, 0x1F86}, {0xC7, 0x9D86}, {0x00, 0x2086}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.FlopLow);
        OlviFwModule module(KEP_MAC_TYPE_1G_30);
        module.Register(OLVI_REGISTER_FLOP) = 0x2000 | row.FlopLow;
        module.Register(OLVI_REGISTER_EECD) = 12u << OLVI_EECD_SIZE_SHIFT;  // 0x80 << 12 = 512 KB
        ASSERT_EQ(KEP_SUCCESS, _KepOlviGetConfiguredAmbriskFlashIdAndSize(module.Handle()));
        EXPECT_EQ(row.FlashId, module.Adapter().Record()->FlashInfo.FlashId);
        EXPECT_EQ(0x80000u, module.Adapter().Record()->FlashInfo.FlashSize);
    }
}

// The flash bytes the trial reads back, and what the fake flash answers.
struct TrialFlash {
    static inline std::vector<uint32_t> Flops;
    static inline uint32_t LandingCommit = 0;  // 0: no commit lands; n: the nth one does
    static inline uint32_t Commits = 0;
    static inline OlviFwModule *Module = nullptr;
};

void InstallTrialFlash(OlviFwModule &Module, uint32_t LandingCommit)
{
    TrialFlash::Flops.clear();
    TrialFlash::Commits = 0;
    TrialFlash::LandingCommit = LandingCommit;
    TrialFlash::Module = &Module;
    Module.Adapter().AttachEeprom(2048);
    KEP_ADAPTER_FUNCTION_TABLE &table = Module.Adapter().Table();
    table.EnableFlashWrite = _KepOlviEnableFlashWrite;
    table.DisableFlashWrite = _KepOlviDisableFlashWrite;
    table.WriteFlash8 = [](KEP_ADAPTER_HANDLE, uint32_t, uint8_t) -> KEP_STATUS { return KEP_SUCCESS; };
    table.ReadFlash8 = [](KEP_ADAPTER_HANDLE, uint32_t, uint8_t *Value) -> KEP_STATUS {
        // Each commit request (EECD bit 19) counts once, at its first read.
        uint32_t &eecd = TrialFlash::Module->Register(OLVI_REGISTER_EECD);
        if ((eecd & OLVI_EECD_FLASH_COMMIT) != 0) {
            eecd &= ~OLVI_EECD_FLASH_COMMIT;
            TrialFlash::Commits++;
            TrialFlash::Flops.push_back(TrialFlash::Module->Register(OLVI_REGISTER_FLOP));
        }
        *Value = TrialFlash::Commits == TrialFlash::LandingCommit ? 0xFF : 0x00;
        return KEP_SUCCESS;
    };
}

TEST(OlviFlashId, ATrialWhoseThreeCommitsFailLeavesNoPart)
{
    OlviFwModule module(KEP_MAC_TYPE_1G_31);
    InstallTrialFlash(module, 0);
    module.Register(OLVI_REGISTER_EECD) = OLVI_EECD_FLASH_BIT20;
    KEP_FLASH_INFO &info = module.Adapter().Record()->FlashInfo;
    info.FlashId = 0x1234;
    info.FlashSize = 0x8000;
    EXPECT_EQ(KEP_STATUS_FLASH_ID_UNKNOWN, _KepOlviGetAmbriskFlashIdAndSize(module.Handle()));
    EXPECT_EQ(0xFFFFu, info.FlashId);
    EXPECT_EQ(0u, info.FlashSize);
    // The three parts' opcodes, sector sizes and flags, in order.
    EXPECT_EQ((std::vector<uint32_t>{0x12060u, 0x5D7C7u, 0x4DB00u}), TrialFlash::Flops);
    EXPECT_EQ(0u, module.Register(OLVI_REGISTER_EECD) & OLVI_EECD_FLASH_BIT20);
    // The test image went into the Shadow RAM, then the last trial's words.
    const std::vector<uint16_t> &words = module.Words();
    EXPECT_EQ(0xFFFFu, words[0x23]) << "byte 0x46 of the image is 0xFF";
    EXPECT_EQ(0xFFFFu, words[2047]);
    EXPECT_EQ(0xDB00u, words[0x11]);
    EXPECT_EQ(0x7E10u, words[0x12]);
    EXPECT_EQ(0x0020u, words[0x4A]);
}

TEST(OlviFlashId, TheFirstCommitThatLandsNamesThePart)
{
    OlviFwModule module(KEP_MAC_TYPE_1G_31);
    InstallTrialFlash(module, 2);
    ASSERT_EQ(KEP_SUCCESS, _KepOlviGetAmbriskFlashIdAndSize(module.Handle()));
    const KEP_FLASH_INFO &info = module.Adapter().Record()->FlashInfo;
    EXPECT_EQ(OLVI_FLASH_ID_PROTECTED_PMC, info.FlashId);
    EXPECT_EQ(0x100000u, info.FlashSize);
    EXPECT_EQ(2u, TrialFlash::Commits) << "no third trial after the second landed";
    EXPECT_EQ(0xD700u, module.Words()[0x11]);
    EXPECT_EQ(0x7E14u, module.Words()[0x12]);
    EXPECT_EQ(0xC720u, module.Words()[0x4A]);
}

TEST(OlviFlashId, FlopProgrammingFollowsTheMacIdAndThePart)
{
    struct Row {
        const char *Name;
        uint64_t MacId;
        uint16_t IdCopy;
        uint32_t SectorSize;
        bool Written;
        uint32_t Flop;
    };
    const Row rows[] = {
        {"server family: four opcode bytes", KEP_MAC_TYPE_1G_63, 0xEF40, 4096, true, 0x03D820C7},
        {"31, SST part, 4 KB sectors", KEP_MAC_TYPE_1G_31, 0xBF86, 4096, true, 0x000120C7},
        {"30, another maker, 256-byte sectors", KEP_MAC_TYPE_1G_30, 0x2086, 256, true, 0x000420C7},
        {"LOM: nothing written", KEP_MAC_TYPE_1G_55, 0xEF40, 4096, false, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        OlviFwModule module(row.MacId);
        KEP_FLASH_INFO &info = module.Adapter().Record()->FlashInfo;
        info.ChipEraseOpcode = 0xC7;
        info.SmallSectorEraseOpcode = 0x20;
        info.LargeSectorEraseOpcode = 0xD8;
        info.ReadOpcode = 0x03;
        info.SmallSectorSize = row.SectorSize;
        info.IdentifiedFlashId = row.IdCopy;
        module.Register(OLVI_REGISTER_FLOP) = 0xAAAA5555;
        ASSERT_EQ(KEP_SUCCESS, _KepOlviSetFlashOpcodesInRegisterSet(module.Handle()));
        EXPECT_EQ(row.Written ? row.Flop : 0xAAAA5555u, module.Register(OLVI_REGISTER_FLOP));
    }
}

} // namespace
