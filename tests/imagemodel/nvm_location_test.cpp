// NVM locations resolved against a device (its EEPROM below the EEPROM
// size, its flash beyond) and against images: pointer validation by MAC
// type, each location type, the bound rules and the copy of device NVM into
// a temporary handle.
#include <gtest/gtest.h>

#include <vector>

#include "kepmactypes.h"
#include "nvm_fake_adapter.h"
#include "vud_nvm_location.h"
#include "../vud/vud_test_support.h"

namespace {

class NvmLocation : public ::testing::Test {
protected:
    void SetUp() override { vudtest::ResetLibraryState(); }
};

TEST_F(NvmLocation, PointerWordsBySizeUnitAndNotSetValues)
{
    struct Case {
        uint64_t MacType;
        uint32_t Word;
        uint32_t Status;
        uint32_t Value;
    } cases[] = {
        {KEP_MAC_TYPE_40G_GENERATION_1, 0x8010, 0, 0x8000}, {KEP_MAC_TYPE_1G_66, 0x8010, 0, 0x0010},
        {KEP_MAC_TYPE_10G_J47, 0x8001, 0, 0x0800},          {KEP_MAC_TYPE_100G_W26, 0x0123, 0, 0x0123},
        {KEP_MAC_TYPE_40G_GENERATION_1, 0x7FFF, 110, 0x7FFF}, {KEP_MAC_TYPE_1G_66, 0x7FFF, 110, 0x7FFF},
        {KEP_MAC_TYPE_40G_GENERATION_1, 0xFFFF, 110, 0x7FFF}, {KEP_MAC_TYPE_1G_66, 0xFFFF, 110, 0x7FFF},
        {KEP_MAC_TYPE_40G_GENERATION_1, 0x0000, 110, 0},      {KEP_MAC_TYPE_1G_66, 0x0000, 110, 0},
        {KEP_MAC_TYPE_40G_GENERATION_1, 0x8000, 110, 0},      {KEP_MAC_TYPE_1G_66, 0x8000, 110, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "MAC type 0x" << c.MacType << " word 0x" << c.Word);
        NvmFakeAdapter adapter(c.MacType);
        uint32_t value = c.Word;
        EXPECT_EQ(_VudValidateNvmPointer(adapter.Handle(), &value), c.Status);
        EXPECT_EQ(value, c.Value);
    }
}

TEST_F(NvmLocation, EachTypeAgainstTheDeviceAndAnImageAlike)
{
    NvmFakeAdapter adapter(KEP_MAC_TYPE_40G_GENERATION_1, 0x800);
    std::vector<uint8_t> image(0x1000, 0xFF);
    auto put = [&](uint32_t Word, uint16_t Value) {
        adapter.PutWord(Word, Value);
        image[2 * Word] = static_cast<uint8_t>(Value);
        image[2 * Word + 1] = static_cast<uint8_t>(Value >> 8);
    };
    put(0x0E, 0x100);  // P1
    put(0x107, 0x20);  // sub-module pointer at A = 0x107
    put(0x12A, 0x30);  // third pointer at B = 0x127 + 3
    put(0x0F, 0x180);
    put(0x182, 0x200);  // pair V, W at A = 0x182
    put(0x183, 0x10);
    adapter.Flash[0x10] = 0x01;  // 24-bit pointer 0x012000
    adapter.Flash[0x11] = 0x20;
    adapter.Flash[0x12] = 0x00;
    image[0x10] = 0x01;
    image[0x11] = 0x20;
    image[0x12] = 0x00;
    VUD_IMAGE_HANDLE handle{};
    handle.Kind = VUD_IMAGE_FLASH;
    handle.Data = image.data();
    handle.DataSize = static_cast<uint32_t>(image.size());
    adapter.Flash.resize(0x20000, 0xFF);
    struct Case {
        const char *Name;
        VUD_NVM_LOCATION Location;
        uint32_t Type;
        uint32_t Offset;
    } cases[] = {
        {"fixed word", {0, 0x33, 0, 0, 0}, VUD_OFFSET_WORD, 0x33},
        {"word in a module", {1, 0x0E, 4, 0, 0}, VUD_OFFSET_WORD, 0x104},
        {"sub-module", {2, 0x0E, 7, 0, 0}, VUD_OFFSET_WORD, 0x127},
        {"sub-sub-module", {3, 0x0E, 7, 3, 2}, VUD_OFFSET_WORD, 0x12A + 0x30 + 2},
        {"pair sum", {4, 0x0F, 2, 0, 0}, VUD_OFFSET_WORD, 0x210},
        {"module header before the sum", {5, 0x0F, 2, 0, 0}, VUD_OFFSET_WORD, 0x20D},
        {"distance from the sum", {6, 0x0F, 2, 5, 0}, VUD_OFFSET_WORD, 0x215},
        {"fixed flash byte", {7, 0x40, 0, 0, 0}, VUD_OFFSET_BYTE, 0x40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        VUD_NVM_OFFSET device{};
        VUD_NVM_OFFSET fromImage{};
        EXPECT_EQ(_VudGetNvmLocation(adapter.Handle(), &device, c.Location), 0u);
        EXPECT_EQ(_VudGetNvmLocationFromBuffer(adapter.Handle(), &handle, &fromImage, c.Location), 0u);
        EXPECT_EQ(device.Type, c.Type);
        EXPECT_EQ(device.Offset, c.Offset);
        EXPECT_EQ(fromImage.Type, c.Type);
        EXPECT_EQ(fromImage.Offset, c.Offset);
    }
    // The 24-bit pointer lies beyond the small image but within the flash.
    VUD_NVM_OFFSET device{};
    ASSERT_EQ(_VudGetNvmLocation(adapter.Handle(), &device, {8, 0x10, 4, 0, 0}), 109u);  // beyond the EEPROM bound
    EXPECT_EQ(device.Type, VUD_OFFSET_BYTE);
    EXPECT_EQ(device.Offset, 0x012004u);  // stored before the check
    adapter.Record->EepromInfo.Kind = KEP_EEPROM_KIND_SHADOW_RAM;  // the bound is now the flash size
    EXPECT_EQ(_VudGetNvmLocation(adapter.Handle(), &device, {8, 0x10, 4, 0, 0}), 0u);
    EXPECT_EQ(device.Offset, 0x012004u);
    VUD_NVM_OFFSET fromImage{};
    EXPECT_EQ(_VudGetNvmLocationFromBuffer(adapter.Handle(), &handle, &fromImage, {8, 0x10, 4, 0, 0}), 109u);
    EXPECT_EQ(fromImage.Offset, 0x012004u);
}

TEST_F(NvmLocation, BoundsUnsetPointersAndUnknownTypes)
{
    NvmFakeAdapter adapter(KEP_MAC_TYPE_1G_66, 0x800);
    adapter.PutWord(0x20, 0x7FFF);
    VUD_NVM_OFFSET offset{};
    EXPECT_EQ(_VudGetNvmLocation(adapter.Handle(), &offset, {0, 0x800, 0, 0, 0}), 0u);  // exactly at the bound
    EXPECT_EQ(_VudGetNvmLocation(adapter.Handle(), &offset, {0, 0x801, 0, 0, 0}), 109u);
    EXPECT_EQ(offset.Offset, 0x801u);
    EXPECT_EQ(_VudGetNvmLocation(adapter.Handle(), &offset, {1, 0x20, 0, 0, 0}), 110u);
    EXPECT_EQ(_VudGetNvmLocation(adapter.Handle(), &offset, {9, 0, 0, 0, 0}), 101u);
    adapter.SizeFails = true;
    EXPECT_EQ(_VudGetNvmLocation(adapter.Handle(), &offset, {0, 0, 0, 0, 0}), 108u);
    adapter.SizeFails = false;
    adapter.FailingWords.insert(0x21);
    EXPECT_EQ(_VudGetNvmLocation(adapter.Handle(), &offset, {1, 0x21, 0, 0, 0}), 108u);

    std::vector<uint8_t> bytes(0x40, 0);
    VUD_IMAGE_HANDLE image{};
    image.Data = bytes.data();
    image.DataSize = 0x20;  // words of an EEPROM image: bound 0x40 bytes
    image.Kind = VUD_IMAGE_EEPROM;
    EXPECT_EQ(_VudGetNvmLocationFromBuffer(adapter.Handle(), &image, &offset, {0, 0x20, 0, 0, 0}), 0u);
    EXPECT_EQ(_VudGetNvmLocationFromBuffer(adapter.Handle(), &image, &offset, {0, 0x21, 0, 0, 0}), 109u);
    EXPECT_EQ(_VudGetNvmLocationFromBuffer(adapter.Handle(), &image, &offset, {1, 0x1F, 0, 0, 0}), 110u);
    EXPECT_EQ(_VudGetNvmLocationFromBuffer(adapter.Handle(), &image, &offset, {1, 0x40, 0, 0, 0}), 109u);
    for (uint32_t type = 0; type <= 9; type++) {
        SCOPED_TRACE(type);
        image.Kind = VUD_IMAGE_OROM;
        EXPECT_EQ(_VudGetNvmLocationFromBuffer(adapter.Handle(), &image, &offset, {type, 0, 0, 0, 0}), 107u);
    }
}

TEST_F(NvmLocation, PointerWordsBeyondTheEepromComeFromFlash)
{
    NvmFakeAdapter adapter(KEP_MAC_TYPE_40G_GENERATION_1, 0x100);
    adapter.PutFlashWord(0x100, 0x8002);
    adapter.PutWord(0x10, 0x0040);
    uint32_t value = 0;
    ASSERT_EQ(_VudReadNvmPointer(adapter.Handle(), 0x100, true, &value), 0u);
    EXPECT_EQ(value, 0x1000u);
    EXPECT_EQ(adapter.EepromReads, 0u);
    ASSERT_EQ(_VudReadNvmPointer(adapter.Handle(), 0x100, false, &value), 0u);
    EXPECT_EQ(value, 0x8002u);
    ASSERT_EQ(_VudReadNvmPointer(adapter.Handle(), 0x10, true, &value), 0u);
    EXPECT_EQ(value, 0x40u);
    EXPECT_EQ(adapter.EepromReads, 1u);
    adapter.FailingFlashBytes.insert(0x201);
    EXPECT_EQ(_VudReadNvmPointer(adapter.Handle(), 0x100, true, &value), 108u);
}

TEST_F(NvmLocation, CopyOfDeviceNvmIntoATemporaryHandle)
{
    {
        SCOPED_TRACE("words of a separate EEPROM");
        NvmFakeAdapter adapter(KEP_MAC_TYPE_1G_66, 0x100);
        adapter.PutWord(0x10, 0x1234);
        adapter.PutWord(0x11, 0x5678);
        VUD_IMAGE_HANDLE image{};
        ASSERT_EQ(_VudReadNvmBuffer(adapter.Handle(), {VUD_OFFSET_WORD, 0x10}, 2, &image), 0u);
        EXPECT_EQ(image.Kind, VUD_IMAGE_EEPROM);
        EXPECT_EQ(image.DataSize, 2u);
        EXPECT_EQ(reinterpret_cast<uint16_t *>(image.Data)[1], 0x5678);
        EXPECT_EQ(adapter.Acquired, 0u);
        _VudFreeNvmBuffer(&image);
        EXPECT_EQ(image.Buffer, nullptr);
        _VudFreeNvmBuffer(&image);  // safe without a buffer
        EXPECT_EQ(_VudReadNvmBuffer(adapter.Handle(), {VUD_OFFSET_BYTE, 0x10}, 2, &image), 101u);
        EXPECT_EQ(image.Buffer, nullptr);
    }
    {
        SCOPED_TRACE("beyond the EEPROM: flash bytes under ownership");
        NvmFakeAdapter adapter(KEP_MAC_TYPE_40G_GENERATION_1, 0x100);
        adapter.PutFlashWord(0x200, 0xA1B2);
        VUD_IMAGE_HANDLE image{};
        ASSERT_EQ(_VudReadNvmBuffer(adapter.Handle(), {VUD_OFFSET_WORD, 0x200}, 1, &image), 0u);
        EXPECT_EQ(image.Kind, VUD_IMAGE_FLASH);
        EXPECT_EQ(image.DataSize, 2u);
        EXPECT_EQ(image.Data[0], 0xB2);
        EXPECT_EQ(image.Data[1], 0xA1);
        EXPECT_EQ(adapter.Acquired, 1u);
        EXPECT_EQ(adapter.Released, 1u);
        _VudFreeNvmBuffer(&image);
    }
    {
        SCOPED_TRACE("no separate EEPROM: bytes, a failing read still releases");
        NvmFakeAdapter adapter(KEP_MAC_TYPE_100G_W26, 0x100, 3);
        VUD_IMAGE_HANDLE image{};
        ASSERT_EQ(_VudReadNvmBuffer(adapter.Handle(), {VUD_OFFSET_BYTE, 0x31}, 3, &image), 0u);
        EXPECT_EQ(image.DataSize, 3u);
        _VudFreeNvmBuffer(&image);
        ASSERT_EQ(_VudReadNvmBuffer(adapter.Handle(), {VUD_OFFSET_WORD, 0x10}, 3, &image), 0u);
        EXPECT_EQ(image.DataSize, 6u);
        _VudFreeNvmBuffer(&image);
        adapter.FailingFlashBytes.insert(0x32);
        EXPECT_EQ(_VudReadNvmBuffer(adapter.Handle(), {VUD_OFFSET_BYTE, 0x31}, 3, &image), 8u);
        EXPECT_EQ(adapter.Acquired, 3u);
        EXPECT_EQ(adapter.Released, 3u);
        _VudFreeNvmBuffer(&image);
        adapter.OwnershipAnswer = 0xC86A0003u;  // "not implemented" counts as taken
        EXPECT_EQ(_VudReadNvmBuffer(adapter.Handle(), {VUD_OFFSET_BYTE, 0x10}, 1, &image), 0u);
        _VudFreeNvmBuffer(&image);
        adapter.OwnershipAnswer = 0xC86A2014u;
        EXPECT_EQ(_VudReadNvmBuffer(adapter.Handle(), {VUD_OFFSET_BYTE, 0x10}, 1, &image), 8u);
        _VudFreeNvmBuffer(&image);
        EXPECT_EQ(_VudReadNvmBuffer(adapter.Handle(), {5, 0x10}, 1, &image), 101u);
    }
}

}  // namespace
