// The flash modules of the integrated-NVM generations on the simulated
// host: an adapter opened with the update tool's flags gets its flash
// slots from the installer, reads a module out of its flash copy through
// the flash-software registers at the offset its Shadow RAM words give,
// and an adapter without a flash keeps only the image-side queries; the
// OTP mirror lands in the simulated Shadow RAM.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fumo_mac_type.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "olvi_flash_host.h"
#include "olvi_flash.h"
#include "olvi_flash_module.h"
#include "olvi_otp.h"

namespace {

// A 2 MB chip: the flash copy starts 0x20000 into the NVM file.
const char kChip2M[] = "flash_jedec = 0xEF4015\nnvm_size = 0x220000\n";

std::vector<uint8_t> Pattern(uint32_t Length, uint8_t Seed)
{
    std::vector<uint8_t> bytes(Length);
    for (uint32_t i = 0; i < Length; i++) {
        bytes[i] = static_cast<uint8_t>(i * 13 + Seed);
    }
    return bytes;
}

struct SimRow {
    const char *Name;
    uint32_t MacType;
    std::vector<std::pair<uint32_t, uint16_t>> Words;
    uint32_t Module;
    uint32_t FlashOffset;
    uint32_t ModuleSize;
};

TEST(OlviFlashModuleSim, AModuleIsReadOutOfTheFlashAtItsPointer)
{
    const SimRow rows[] = {
        {"Q70 firmware", fumo_Q70, {{0x10, 0x8010}, {0x41, 0x0002}}, 21, 0x10000, 0x2000},
        {"Q70 free area", fumo_Q70, {{0x40, 0x8180}, {0x41, 0x0004}}, 30, 0x180000, 0x4000},
        {"Q70 option ROM", fumo_Q70, {{0x10, 0x8010}, {0x40, 0x8180}}, 7, 0x2000, 0xE000},
        {"Q71 firmware, no option ROM", fumo_Q71, {{0x10, 0x8140}, {0x40, 0x8180}, {0x4A, 0}}, 21, 0x120000, 0x7B000},
        {"Q71 secured module", fumo_Q71, {{0x40, 0x8100}, {0x41, 0x7B}, {0x4A, 0x8040}}, 37, 0x40000, 0xFB000},
    };
    for (const SimRow &row : rows) {
        SCOPED_TRACE(row.Name);
        OlviFlashHost host;
        ASSERT_NO_FATAL_FAILURE(host.Make(row.MacType, kChip2M));
        ASSERT_NO_FATAL_FAILURE(host.Open());
        ASSERT_NE(nullptr, host.Record()->FunctionTable.ReadFlashModule) << "the installer ran at the open";
        for (const auto &[word, value] : row.Words) {
            ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(host.Handle(), word, value));
        }
        const std::vector<uint8_t> content = Pattern(0x40, static_cast<uint8_t>(row.Module));
        ASSERT_NO_FATAL_FAILURE(host.WriteNvm(kOlviFlashChipBase + row.FlashOffset, content));

        uint32_t offset = 0;
        uint32_t size = 0;
        EXPECT_EQ(KEP_SUCCESS, KepGetFlashModuleOffset(host.Handle(), row.Module, &offset));
        EXPECT_EQ(row.FlashOffset, offset);
        EXPECT_EQ(KEP_SUCCESS, KepGetFlashModuleSize(host.Handle(), row.Module, &size));
        EXPECT_EQ(row.ModuleSize, size);
        std::vector<uint8_t> buffer(0x3F, 0);
        ASSERT_EQ(KEP_SUCCESS, KepReadFlashModule(host.Handle(), row.Module, 1, buffer.data(), 0x3F));
        EXPECT_EQ(std::vector<uint8_t>(content.begin() + 1, content.end()), buffer);
        EXPECT_EQ(0u, host.Record()->FlashInfo.ReadOwnershipHeld) << "ownership is given back";
    }
}

// An adapter without a flash (the flashless Q70: flash mode 2) has no
// module slot that reads the flash; the combined-image cut stays.
TEST(OlviFlashModuleSim, WithoutAFlashOnlyTheImageQueriesStay)
{
    OlviFlashHost host;
    ASSERT_NO_FATAL_FAILURE(host.Make(fumo_Q70_flashless, ""));
    ASSERT_NO_FATAL_FAILURE(host.Open());
    ASSERT_EQ(static_cast<uint32_t>(OLVI_FLASH_MODE_NO_FLASH), KepGetFlashMode(host.Handle()));
    const KEP_ADAPTER_FUNCTION_TABLE &table = host.Record()->FunctionTable;
    EXPECT_EQ(nullptr, table.ReadFlashModule);
    EXPECT_EQ(nullptr, table.IsFlashModuleSupported);
    EXPECT_EQ(nullptr, table.GetFlashModuleSize);
    EXPECT_EQ(nullptr, table.ReadFlash32);
    EXPECT_FALSE(KepIsFlashModuleSupported(host.Handle(), 21));
    std::vector<uint8_t> buffer(4);
    EXPECT_EQ(KEP_STATUS_WRONG_MODULE_FOR_DEVICE, KepReadFlashModule(host.Handle(), 21, 0, buffer.data(), 4));

    EXPECT_EQ(_KepQ70GetModuleFromComboImage, table.GetModuleFromComboImage);
}

// The OTP image mirrored into the simulated Shadow RAM through its word
// write register: the image's words, every other word 0.
TEST(OlviFlashModuleSim, TheOtpMirrorLandsInTheShadowRam)
{
    OlviFlashHost host;
    ASSERT_NO_FATAL_FAILURE(host.Make(fumo_Q70, kChip2M));
    ASSERT_NO_FATAL_FAILURE(host.Open());
    std::vector<uint8_t> image = {0x11, 0x22, 0x33, 0x44, 0x55};
    ASSERT_EQ(KEP_SUCCESS, _KepOlviMirrorOtpImageToShadowRam(host.Handle(), image.data(), 5));
    struct Row {
        uint32_t Word;
        uint16_t Value;
    };
    for (const Row &row : {Row{0, 0x2211}, Row{1, 0x4433}, Row{2, 0x0000}, Row{0x10, 0x0000}, Row{2047, 0x0000}}) {
        SCOPED_TRACE(row.Word);
        uint16_t value = 0xFFFF;
        EXPECT_EQ(KEP_SUCCESS, KepReadEeprom16(host.Handle(), row.Word, &value));
        EXPECT_EQ(row.Value, value);
    }
}

} // namespace
