// The 1-gigabit module's flash accessors on a module record over a register
// file: the serial-flash pin layouts and their select/deselect steps, the
// FLSW addresses, the flash mode of MAC ids 70-72, the EECD write enable,
// the block checksum, the refusals of the Shadow-RAM-keeping erase and
// image write of MAC id 31, and the argument checks of the
// LAN-on-motherboard accessors.
#include <gtest/gtest.h>

#include <vector>

#include "kepflash.h"
#include "kepmactypes.h"
#include "olvi_eeprom.h"
#include "olvi_flash.h"
#include "olvi_fw.h"
#include "olvi_fw_module_fixture.h"
#include "sim_control.h"
#include "test_adapter.h"

namespace {

TEST(OlviFlashAccess, ThePinLayoutFollowsTheMacId)
{
    struct Row {
        uint64_t MacId;
        uint32_t Control, Clock, Select, Data, DataOut, DataIn;
        uint8_t Shift;
        uint32_t FlswControl;
    };
    const Row rows[] = {
        {KEP_MAC_TYPE_1G_7, 0x18, 0x40, 0x80, 0x00, 0x80000, 0x40000, 18, 0},
        {KEP_MAC_TYPE_1G_70, 0x1201C, 0x1, 0x2, 0x1201C, 0x4, 0x8, 3, 0x12048},
        {KEP_MAC_TYPE_1G_72, 0x1201C, 0x1, 0x2, 0x1201C, 0x4, 0x8, 3, 0x12048},
        {KEP_MAC_TYPE_1G_67, 0x1C, 0x1, 0x2, 0x1C, 0x4, 0x8, 3, 0},
        {KEP_MAC_TYPE_1G_31, 0x1C, 0x1, 0x2, 0x1C, 0x4, 0x8, 3, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.MacId);
        OlviFwModule module(row.MacId);
        KEP_FLASH_INFO &info = module.Adapter().Record()->FlashInfo;
        info.FlashSoftwareControlRegister = 0x1234;
        ASSERT_EQ(KEP_SUCCESS, _KepOlviSetSerialFlashPins(module.Handle()));
        ASSERT_EQ(KEP_SUCCESS, _KepOlviSetFlswRegisters(module.Handle()));
        EXPECT_EQ(row.Control, info.BitBangControlRegister);
        EXPECT_EQ(row.Clock, info.ClockMask);
        EXPECT_EQ(row.Select, info.ChipSelectMask);
        EXPECT_EQ(row.Data, info.BitBangDataRegister);
        EXPECT_EQ(row.DataOut, info.DataOutMask);
        EXPECT_EQ(row.DataIn, info.DataInMask);
        EXPECT_EQ(row.Shift, info.DataInShift);
        EXPECT_EQ(row.FlswControl, info.FlashSoftwareControlRegister);
        EXPECT_EQ(row.FlswControl == 0 ? 0u : 0x1204Cu, info.FlashSoftwareDataRegister);
        EXPECT_EQ(row.FlswControl == 0 ? 0u : 0x12050u, info.FlashSoftwareCountRegister);
        EXPECT_EQ(&_KepOlviSelectSerialFlash, info.BeforeAccess);
        EXPECT_EQ(&_KepOlviDeselectSerialFlash, info.AfterAccess);
    }
}

TEST(OlviFlashAccess, SelectRequestsTheLinesAndIdlesThemDeselectDropsTheRequest)
{
    OlviFwModule module(KEP_MAC_TYPE_1G_67);
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSetSerialFlashPins(module.Handle()));
    module.Register(0x1C) = 0x20 | 0x4 | 0x1;  // grant up, data out and clock high
    _KepOlviSelectSerialFlash(module.Adapter().Record());
    EXPECT_EQ(0x20u | 0x10u | 0x2u, module.Register(0x1C)) << "request, chip select 1, data 0, clock low";
    _KepOlviDeselectSerialFlash(module.Adapter().Record());
    EXPECT_EQ(0x20u | 0x2u, module.Register(0x1C));

    // No grant: 10,000 polls 100 us apart, then the access goes on.
    module.Register(0x1C) = 0;
    const uint64_t before = SimClockNow();
    _KepOlviSelectSerialFlash(module.Adapter().Record());
    const uint64_t waited = SimClockNow() - before;
    EXPECT_GE(waited, 1000000000u) << "nanoseconds of virtual time";
    EXPECT_LT(waited, 1010000000u);
    EXPECT_EQ(0x10u | 0x2u, module.Register(0x1C));
}

TEST(OlviFlashAccess, TheOldestSerialMacSelectsThroughItsControlAndDataRegisters)
{
    OlviFwModule module(KEP_MAC_TYPE_1G_7);
    ASSERT_EQ(KEP_SUCCESS, _KepOlviSetSerialFlashPins(module.Handle()));
    module.Register(0x18) = 0x40;        // clock high
    module.Register(0x00) = 0x480000;    // bit 22 and data out
    _KepOlviSelectSerialFlash(module.Adapter().Record());
    EXPECT_EQ(0x80u | 0xC00u | 0x10u, module.Register(0x18));
    EXPECT_EQ(0x800000u, module.Register(0x00));
    _KepOlviDeselectSerialFlash(module.Adapter().Record());
    EXPECT_EQ(0x80u, module.Register(0x18));
    EXPECT_EQ(0x0u, module.Register(0x00));
}

TEST(OlviFlashAccess, TheFlashModeOfMacIds70To72)
{
    struct Row {
        const char *Name;
        uint32_t Eecd, Fla, Fwsm, Mode;
    };
    const Row rows[] = {
        {"EECD bit 19 clear: no flash", 0, OLVI_FLA_MODE_BIT6, 0x8000, OLVI_FLASH_MODE_NO_FLASH},
        {"FLA bit 6: mode 0", OLVI_EECD_FLASH_COMMIT, OLVI_FLA_MODE_BIT6, 0, OLVI_FLASH_MODE_DISABLED},
        {"firmware valid", OLVI_EECD_FLASH_COMMIT, 0, OLVI_FIRMWARE_STATE_VALID, OLVI_FLASH_MODE_VALID},
        {"firmware corrupted", OLVI_EECD_FLASH_COMMIT, 0, 0, OLVI_FLASH_MODE_CORRUPTED},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        OlviFwModule module(KEP_MAC_TYPE_1G_70);
        module.Register(OLVI_REGISTER_EECD) = row.Eecd;
        module.Register(OLVI_REGISTER_FLA) = row.Fla;
        module.Register(OLVI_REGISTER_FIRMWARE_STATE) = row.Fwsm;
        EXPECT_EQ(row.Mode, _KepOlviGetFlashMode(module.Handle()));
    }
}

TEST(OlviFlashAccess, WriteEnableAndDisableSetEecdBits5To4)
{
    OlviFwModule module(KEP_MAC_TYPE_1G_63);
    module.Register(OLVI_REGISTER_EECD) = 0x80100 | 0x10;
    ASSERT_EQ(KEP_SUCCESS, _KepOlviEnableFlashWrite(module.Handle()));
    EXPECT_EQ(0x80100u | 0x20u, module.Register(OLVI_REGISTER_EECD));
    ASSERT_EQ(KEP_SUCCESS, _KepOlviDisableFlashWrite(module.Handle()));
    EXPECT_EQ(0x80100u | 0x10u, module.Register(OLVI_REGISTER_EECD));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviEnableFlashWrite(UnregisteredHandle()));
}

TEST(OlviFlashAccess, TheBlockChecksumMakesTheWordsAddUpTo0xBABA)
{
    std::vector<uint16_t> block(OLVI_BLOCK_CHECKSUM_WORDS + 1, 0);
    for (uint32_t i = 0; i < OLVI_BLOCK_CHECKSUM_WORDS; i++) {
        block[i] = static_cast<uint16_t>(0x1111 * (i % 7) + i);
    }
    block[OLVI_BLOCK_CHECKSUM_WORDS] = 0xDEAD;
    ASSERT_EQ(KEP_SUCCESS, _KepOlviCalculateBlockChecksum(block.data()));
    uint16_t sum = 0;
    for (uint16_t word : block) {
        sum = static_cast<uint16_t>(sum + word);
    }
    EXPECT_EQ(0xBABAu, sum);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviCalculateBlockChecksum(nullptr));
}

TEST(OlviFlashAccess, Mac31KeepsItsShadowRamOutOfEraseAndImageWrite)
{
    OlviFwModule module(KEP_MAC_TYPE_1G_31);
    KEP_FLASH_INFO &info = module.Adapter().Record()->FlashInfo;
    info.FlashSize = 0x2000;
    EXPECT_EQ(KEP_STATUS_FLASH_DOES_NOT_EXIST, _KepOlviEraseFlashAboveShadowRam(module.Handle()))
        << "a flash no larger than the Shadow RAM has nothing above it";

    std::vector<uint8_t> image(0x1000, 0x5A);
    info.WindowSize = 0x2FFF;
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD,
              _KepOlviWriteQ39FlashImage(module.Handle(), image.data(), static_cast<uint32_t>(image.size()), nullptr))
        << "the image and the Shadow RAM do not fit the window";
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD, _KepOlviWriteQ39FlashImage(module.Handle(), nullptr, 0x10, nullptr));
    // A Shadow RAM that cannot be read is not written back.
    info.WindowSize = 0x3000;
    module.Adapter().Table().ReadFlash8 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint8_t *Value) -> KEP_STATUS {
        *Value = 0;
        return Offset == 0x1FFF ? KEP_STATUS_FLASH_READ_FAILED : KEP_SUCCESS;
    };
    static uint32_t writes = 0;
    writes = 0;
    module.Adapter().Table().WriteFlash8 = [](KEP_ADAPTER_HANDLE, uint32_t, uint8_t) -> KEP_STATUS {
        writes++;
        return KEP_SUCCESS;
    };
    EXPECT_EQ(KEP_STATUS_FLASH_READ_FAILED,
              _KepOlviWriteQ39FlashImage(module.Handle(), image.data(), static_cast<uint32_t>(image.size()), nullptr));
    EXPECT_EQ(0u, writes);
}

TEST(OlviFlashAccess, LomAccessorsCheckTheirArgumentsBeforeTheSharedCode)
{
    OlviFwModule module(KEP_MAC_TYPE_1G_57);
    module.Adapter().Record()->InitFlags = OLVI_INIT_FLASH;
    uint8_t byte = 0;
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviReadLomFlash16(module.Handle(), 0, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviReadLomFlash32(module.Handle(), 0, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviReadLomFlash8(UnregisteredHandle(), 0, &byte));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviWriteLomFlash32(UnregisteredHandle(), 0, 1));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviEraseLomFlash(UnregisteredHandle()));
    // A region whose 4 KB-aligned start plus its rounded-up size passes the
    // window is refused before anything is erased.
    module.Adapter().Record()->FlashInfo.WindowSize = 0x10000;
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviEraseLomFlashRegion(module.Handle(), 0xF800, 0x1001));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviEraseLomFlashRegion(module.Handle(), 0x10000, 1));
}

TEST(OlviFlashAccess, PortAccessorsCheckTheHandleAndTheOutput)
{
    uint32_t value = 0;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviReadFlashIo32(UnregisteredHandle(), 0, &value));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviWriteFlashIo8(UnregisteredHandle(), 0, 1));
    OlviFwModule module(KEP_MAC_TYPE_1G_63);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviReadFlashIo16(module.Handle(), 0, nullptr));
}

} // namespace
