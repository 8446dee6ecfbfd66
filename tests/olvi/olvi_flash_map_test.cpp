// The 1-gigabit flash of each generation that opens on the simulated host,
// mapped, identified and sized by the module when the adapter opens: which
// MAC ids find a flash window (behind the first memory BAR when the flash
// configuration register shows a part), which identify over the bit-banged
// pins, what the size cap of the configuration register does, that MAC id
// 69 and an open without the flash flag report no flash, that MAC ids 70
// and 72 end without a window, and the part-table road of flash mode 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug_capture.h"
#include "fumo_mac_type.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepmemoryaccess.h"
#include "kepmactypes.h"
#include "olvi_eeprom.h"
#include "olvi_flash.h"
#include "olvi_flash_host.h"

namespace {

// A chip of 512 KB (W25Q family, capacity byte 0x13) and of 1 MB (0x14).
const char kChip512K[] = "flash_jedec = 0xEF4013\nnvm_size = 0xA0000\n";
const char kChip1M[] = "flash_jedec = 0xEF4014\nnvm_size = 0x120000\n";
// The W25Q family's opcodes, first byte lowest: chip erase, 4 KB erase,
// 64 KB erase, read.
constexpr uint32_t kW25qFlop = 0x03D820C7u;

struct MapRow {
    const char *Name;
    uint32_t MacType;
    uint64_t MacId;
    const char *Lines;
    KEP_STATUS SizeStatus;  // KepGetFlashSize after the open
    uint32_t Size;
    uint16_t FlashId;
    bool Window;            // a flash window stays mapped
};

const MapRow kRows[] = {
    // The server family's flash sits behind a third memory BAR the simulated
    // device does not have: no flash address, no flash.
    {"Q60 with a chip", fumo_Q60, KEP_MAC_TYPE_1G_63, kChip1M, KEP_STATUS_FLASH_DOES_NOT_EXIST, 0, 0, false},
    {"Q61 with a chip", fumo_Q61, KEP_MAC_TYPE_1G_64, kChip1M, KEP_STATUS_FLASH_DOES_NOT_EXIST, 0, 0, false},
    {"Q64 without a chip", fumo_Q64, KEP_MAC_TYPE_1G_66, "", KEP_STATUS_FLASH_DOES_NOT_EXIST, 0, 0, false},
    {"Q64 with 512 KB", fumo_Q64, KEP_MAC_TYPE_1G_66, kChip512K, KEP_SUCCESS, 0x80000, 0xEF40, true},
    {"Q73 with 1 MB", fumo_Q73, KEP_MAC_TYPE_1G_67, kChip1M, KEP_SUCCESS, 0x100000, 0xEF40, true},
    {"Q73 without a chip", fumo_Q73, KEP_MAC_TYPE_1G_67, "", KEP_STATUS_FLASH_DOES_NOT_EXIST, 0, 0, false},
    {"Q74 with a chip", fumo_Q74, KEP_MAC_TYPE_1G_69, kChip1M, KEP_STATUS_FLASH_DOES_NOT_EXIST, 0, 0xFFFF, false},
    {"Q70 with 1 MB", fumo_Q70, KEP_MAC_TYPE_1G_70, kChip1M, KEP_SUCCESS, 0x100000, 0xEF40, false},
    {"Q71 with 512 KB", fumo_Q71, KEP_MAC_TYPE_1G_72, kChip512K, KEP_SUCCESS, 0x80000, 0xEF40, false},
    // The EEPROM's word 0x0F declares 64 KB: the 1 MB part is used as 64 KB.
    {"Q36 with 1 MB", fumo_Q36, KEP_MAC_TYPE_1G_20, kChip1M, KEP_SUCCESS, 0x10000, 0xEF40, true},
    // With an EEPROM of their own, Q38 and Q39 leave the flash unidentified.
    {"Q38 with an EEPROM", fumo_Q38, KEP_MAC_TYPE_1G_30, kChip1M, KEP_STATUS_FLASH_DOES_NOT_EXIST, 0, 0, false},
    {"Q39 with an EEPROM", fumo_Q39, KEP_MAC_TYPE_1G_31, kChip1M, KEP_STATUS_FLASH_DOES_NOT_EXIST, 0, 0, false},
};

TEST(OlviFlashMap, EachGenerationIsMappedIdentifiedAndSizedWhenItOpens)
{
    for (const MapRow &row : kRows) {
        SCOPED_TRACE(row.Name);
        OlviFlashHost host;
        host.Make(row.MacType, row.Lines);
        host.Open();
        ASSERT_EQ(row.MacId, host.Record()->MacType);
        uint32_t size = 0xDEAD;
        EXPECT_EQ(row.SizeStatus, KepGetFlashSize(host.Handle(), &size));
        EXPECT_EQ(row.Size, size);
        if (row.SizeStatus != KEP_SUCCESS) {
            EXPECT_EQ(nullptr, host.Info().WindowBase);
            if (row.FlashId != 0) {
                EXPECT_EQ(row.FlashId, host.Info().FlashId);
            }
            continue;
        }
        EXPECT_EQ(row.FlashId, host.Info().FlashId);
        EXPECT_EQ(row.Size, host.Info().FlashSize);
        EXPECT_EQ(row.Size, host.Info().WindowSize);
        EXPECT_EQ(row.Window, host.Info().WindowBase != nullptr);
        // Only the MAC ids above the LOM chipsets take the part's opcodes in FLOP.
        EXPECT_EQ(row.MacId > KEP_MAC_TYPE_1G_62 ? kW25qFlop : 0u, host.Register(OLVI_REGISTER_FLOP));
        uint16_t id = 0;
        EXPECT_EQ(KEP_SUCCESS, KepGetFlashId(host.Handle(), &id));
        EXPECT_EQ(row.FlashId, id);
        if (row.Window) {
            // The window reads the chip's bytes.
            const std::vector<uint8_t> pattern = {0x5A, 0xC3, 0x01, 0x80, 0x7E, 0x11, 0x22, 0x33};
            host.WriteNvm(kOlviFlashChipBase + 0x100, pattern);
            for (uint32_t i = 0; i < pattern.size(); i++) {
                uint8_t byte = 0;
                ASSERT_EQ(KEP_SUCCESS, KepReadFlash8(host.Handle(), 0x100 + i, &byte));
                EXPECT_EQ(pattern[i], byte) << "byte " << i;
            }
            uint32_t dword = 0;
            ASSERT_EQ(KEP_SUCCESS, KepReadFlash32(host.Handle(), 0x104, &dword));
            EXPECT_EQ(0x3322117Eu, dword);
        }
    }
}

TEST(OlviFlashMap, AnOpenWithoutTheFlashFlagReportsNoFlash)
{
    OlviFlashHost host;
    host.Make(fumo_Q73, kChip1M);
    host.Open(kOlviFlashNoFlashFlags);
    uint32_t size = 0xDEAD;
    EXPECT_EQ(KEP_STATUS_FLASH_DOES_NOT_EXIST, KepGetFlashSize(host.Handle(), &size));
    EXPECT_EQ(0u, size);
    EXPECT_EQ(0xFFFFu, host.Info().FlashId);
    EXPECT_EQ(0u, host.Info().FlashSize);
    EXPECT_EQ(nullptr, host.Info().WindowBase);
}

TEST(OlviFlashMap, APartLargerThanTheConfigurationDeclaresIsUsedAtTheDeclaredSize)
{
    // A 1 MB part (capacity byte 0x14) whose configuration register says
    // 512 KB (the chip's image ends there).
    OlviFlashHost host;
    host.Make(fumo_Q73, "flash_jedec = 0xEF4014\nnvm_size = 0xA0000\n");
    host.Open();
    uint32_t size = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetFlashSize(host.Handle(), &size));
    EXPECT_EQ(0x80000u, size);
    EXPECT_EQ(0x80000u, host.Info().FlashSize);
    EXPECT_EQ(0x100000u, host.Info().IdentifiedFlashSize) << "the size the part gave is kept";
    // Identified again without a window (as a re-selection of the flash
    // access does), with the debug output captured.
    ASSERT_EQ(KEP_SUCCESS, KepUnmapAddress(host.Info().WindowBase, 0, host.Info().WindowSize));
    host.Info().WindowBase = nullptr;
    DebugCapture capture(KEP_DEBUG_FAILURE);
    ASSERT_EQ(KEP_SUCCESS, _KepOlviMapAndIdFlash(host.Handle()));
    EXPECT_EQ(0x80000u, host.Info().WindowSize);
    EXPECT_NE(std::string::npos,
              capture.Text().find("Physical flash size is larger than EEPROM setting - setting flash size to 524288\n"))
        << capture.Text();
}

TEST(OlviFlashMap, Q70AndQ71EndWithoutAWindowAndIdentifyOnce)
{
    for (uint32_t mac : {static_cast<uint32_t>(fumo_Q70), static_cast<uint32_t>(fumo_Q71)}) {
        SCOPED_TRACE(mac);
        OlviFlashHost host;
        host.Make(mac, kChip1M);
        host.Open();
        EXPECT_EQ(nullptr, host.Info().WindowBase);
        EXPECT_EQ(0x100000u, host.Info().WindowSize);
        EXPECT_EQ(0x12048u, host.Info().FlashSoftwareControlRegister);
        EXPECT_EQ(0x1201Cu, host.Info().BitBangControlRegister);
        // With a size known the flash is not mapped again.
        EXPECT_EQ(KEP_SUCCESS, _KepOlviMapAndIdFlash(host.Handle()));
        EXPECT_EQ(nullptr, host.Info().WindowBase);
        EXPECT_EQ(0x100000u, host.Info().WindowSize);
    }
}

TEST(OlviFlashMap, FlashModeZeroTakesThePartFromThePartTable)
{
    // FLA bit 6 set: flash mode 0. The protected-flash record has no size:
    // its size is 64 KB shifted by FLA bits 19-17 (the chip's 1 MB: 4).
    OlviFlashHost host;
    host.Make(fumo_Q70, kChip1M);
    host.Open();
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(host.Handle(), OLVI_REGISTER_FLA, OLVI_FLA_MODE_BIT6));
    EXPECT_EQ(static_cast<uint32_t>(OLVI_FLASH_MODE_DISABLED), KepGetFlashMode(host.Handle()));
    host.Open();
    EXPECT_EQ(OLVI_FLASH_ID_PROTECTED_TABLE, host.Info().FlashId);
    EXPECT_EQ(0x100000u, host.Info().FlashSize);
    EXPECT_EQ(nullptr, host.Info().WindowBase);
}

TEST(OlviFlashMap, TheFlashAccessEraseBlanksTheChipAndAStuckEraseFails)
{
    OlviFlashHost host;
    host.Make(fumo_Q73, kChip512K);
    host.Open();
    host.WriteNvm(kOlviFlashChipBase + 0x40, {0x00, 0x12, 0x34});
    const uint32_t eecd = host.Register(OLVI_REGISTER_EECD);
    ASSERT_EQ(KEP_SUCCESS, KepEraseFlashImage(host.Handle()));
    for (uint8_t byte : host.Nvm(kOlviFlashChipBase, 0x80000)) {
        ASSERT_EQ(0xFF, byte);
    }
    EXPECT_EQ(eecd, host.Register(OLVI_REGISTER_EECD)) << "EECD is written back";

    host.Make(fumo_Q73, kChip512K, "port0.fla_erase_stuck = yes\n");
    host.Open();
    host.WriteNvm(kOlviFlashChipBase + 0x40, {0x00, 0x12, 0x34});
    ASSERT_EQ(KEP_SUCCESS, KepEnableFlashWrite(host.Handle()));
    const uint32_t enabled = host.Register(OLVI_REGISTER_EECD);
    DebugCapture capture(KEP_DEBUG_FAILURE);
    EXPECT_EQ(KEP_STATUS_FLASH_WRITE_FAILED, KepEraseFlashImage(host.Handle()));
    EXPECT_NE(std::string::npos,
              capture.Text().find("FLA bit indicates flash is busy and is not clearing. Erase did not succeed.\n"));
    EXPECT_EQ(enabled, host.Register(OLVI_REGISTER_EECD)) << "EECD is written back after the failure too";
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x12, 0x34}), host.Nvm(kOlviFlashChipBase + 0x40, 3));
}

TEST(OlviFlashMap, Q73ReadsItsWholeFlashThroughTheWindow)
{
    OlviFlashHost host;
    host.Make(fumo_Q73, kChip512K);
    host.Open();
    std::vector<uint8_t> pattern(0x2003);
    for (uint32_t i = 0; i < pattern.size(); i++) {
        pattern[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    host.WriteNvm(kOlviFlashChipBase, pattern);
    std::vector<uint8_t> read(pattern.size());
    uint32_t length = static_cast<uint32_t>(read.size());
    static std::vector<uint32_t> progress;
    progress.clear();
    ASSERT_EQ(KEP_SUCCESS, KepReadFlashImage(host.Handle(), read.data(), &length,
                                             [](uint32_t Percent) { progress.push_back(Percent); }));
    EXPECT_EQ(pattern, read);
    EXPECT_EQ((std::vector<uint32_t>{49, 99, 100}), progress);
    EXPECT_NE(nullptr, host.Info().WindowBase) << "the window mapped at identification stays";

    length = 0x80001;
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepReadFlashImage(host.Handle(), read.data(), &length, nullptr));
    EXPECT_EQ(0x80000u, length) << "a length beyond the flash gives the flash size back";
    length = 0;
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepReadFlashImage(host.Handle(), read.data(), &length, nullptr));
}

} // namespace
