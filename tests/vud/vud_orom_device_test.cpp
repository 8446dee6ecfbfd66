// The option-ROM area of a device's flash: the walk that lists the types of
// its chained images with small reads, the PXE test and the reading of the
// whole area. The flash is an in-memory byte array behind a registered
// adapter record; the image helpers answer from their in-memory adapter
// (MAC type 70: the area starts at 0x2000 and runs to the flash end).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "device_priv_i.h"
#include "devicemodel_fixture.h"
#include "kepos_memory.h"
#include "test_adapter.h"
#include "vud_gen_device.h"
#include "vud_orom.h"
#include "vud_test_support.h"
#include "wyx_fake_adapter.h"
#include "wyxeeprom.h"

namespace {

// The area is 0x6000 - 0x2000 = 0x4000 bytes long, which is 32 blocks of 512.
constexpr uint32_t kStart = 0x2000;
constexpr uint32_t kFlashSize = 0x6000;
// Where Place puts the "PCIR" structure inside an image; the image points to it from +0x18.
constexpr uint32_t kPcir = 0x40;

// Points at the fixture's vector and is valid from SetUp to TearDown. It refers to the vector
// object, so assigning new contents does not invalidate it.
std::vector<uint8_t> *g_flash = nullptr;
// Absolute flash offsets, not offsets into the area. One listed byte is enough to fail each read
// that touches it.
std::set<uint32_t> g_failingReads;

// Tests each byte of the access, so a 32-bit read also fails when only its last byte is listed or
// lies behind the flash end. That turns a read too far into a visible error.
bool Readable(uint32_t Offset, uint32_t Width)
{
    for (uint32_t i = 0; i < Width; i++) {
        if (Offset + i >= g_flash->size() || g_failingReads.count(Offset + i) != 0) {
            return false;
        }
    }
    return true;
}

KEP_STATUS Flash8(KEP_ADAPTER_HANDLE, uint32_t Offset, uint8_t *Value)
{
    if (!Readable(Offset, 1)) {
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    *Value = (*g_flash)[Offset];
    return 0;
}

KEP_STATUS Flash16(KEP_ADAPTER_HANDLE, uint32_t Offset, uint16_t *Value)
{
    if (!Readable(Offset, 2)) {
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    *Value = static_cast<uint16_t>((*g_flash)[Offset] | (*g_flash)[Offset + 1] << 8);
    return 0;
}

KEP_STATUS Flash32(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value)
{
    if (!Readable(Offset, 4)) {
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    // The top byte is cast before its shift: as an int, a value from 0x80 up shifted by 24 would
    // reach the sign bit.
    const uint8_t *b = g_flash->data() + Offset;
    *Value = static_cast<uint32_t>(b[0] | b[1] << 8 | b[2] << 16) | static_cast<uint32_t>(b[3]) << 24;
    return 0;
}

KEP_STATUS FlashSize(KEP_ADAPTER_HANDLE, uint32_t *Size)
{
    *Size = static_cast<uint32_t>(g_flash->size());
    return 0;
}

struct Image {
    uint16_t Units = 1;          // length in 512-byte blocks
    const char *Signature = "";  // the maker's component signature at +8
    uint32_t Efi = 0;            // dword at +4
    bool Undi = false;           // "UNDI" behind the pointer at +0x16
    uint8_t CodeType = 0;
    // Each listed offset receives the dword 0x200, written after the other fields.
    std::vector<uint32_t> SetDwords;  // offsets of non-zero dwords (combined headers)
};

// Connects the registered adapter record and the image helpers' fake adapter to one flash vector,
// so both ways of reading see the same bytes.
class OromFlash : public ::testing::Test {
protected:
    void SetUp() override
    {
        vudtest::ResetLibraryState();
        ASSERT_NE(nullptr, record_);
        record_->FunctionTable.ReadFlash8 = Flash8;
        record_->FunctionTable.ReadFlash16 = Flash16;
        record_->FunctionTable.ReadFlash32 = Flash32;
        _WyxResetEepromStateForTest();
        record_->FunctionTable.GetFlashSize = FlashSize;
        fake_.Kind(70, 0, 0x1533);
        fake_.Eeprom[3] = 0;  // bit 11 clear: the flash is in use
        fake_.Eeprom[0x10] = 0;
        fake_.FlashSize = kFlashSize;
        // Filled with 0xFF, so what follows the last placed image does not carry the 0xAA55
        // signature and the chain ends there.
        fake_.Flash.assign(kFlashSize, 0xFF);
        g_flash = &fake_.Flash;
        g_failingReads.clear();
    }
    void TearDown() override
    {
        g_flash = nullptr;
        g_failingReads.clear();
    }

    KEP_ADAPTER_HANDLE Handle() const { return record_; }

    void Put16(uint32_t At, uint16_t Value)
    {
        fake_.Flash[At] = static_cast<uint8_t>(Value);
        fake_.Flash[At + 1] = static_cast<uint8_t>(Value >> 8);
    }
    void Put32(uint32_t At, uint32_t Value)
    {
        Put16(At, static_cast<uint16_t>(Value));
        Put16(At + 2, static_cast<uint16_t>(Value >> 16));
    }

    // Writes the image at At (zero-filled first); returns where the next one goes.
    uint32_t Place(uint32_t At, const Image &I)
    {
        // Clears 0x80 bytes, enough for all the fields below: the last one, "UNDI" at 0x60, ends
        // at 0x64. The rest of the image keeps its old contents.
        std::memset(&fake_.Flash[At], 0, 0x80);
        Put16(At, 0xAA55);
        Put32(At + 4, I.Efi);
        if (I.Efi != 0) {
            Put16(At + 10, 0x8664);  // the EFI machine type: x64
        }
        // Copied without a terminator, the cleared bytes behind it serving as one; an empty
        // signature writes nothing.
        std::memcpy(&fake_.Flash[At + 8], I.Signature, std::strlen(I.Signature));
        Put16(At + 0x18, kPcir);
        std::memcpy(&fake_.Flash[At + kPcir], "PCIR", 4);
        Put16(At + kPcir + 0x10, I.Units);
        fake_.Flash[At + kPcir + 0x14] = I.CodeType;
        if (I.Undi) {
            Put16(At + 0x16, 0x60);
            std::memcpy(&fake_.Flash[At + 0x60], "UNDI", 4);
        }
        // Comes last and may cover earlier fields. Offset 19 writes bytes 19 to 22 and so zeroes
        // the low byte of the pointer at 0x16, which is why it does not go together with Undi.
        for (uint32_t offset : I.SetDwords) {
            Put32(At + offset, 0x200);
        }
        // For an image of 0 units this is At itself, so a caller that wants to place another image
        // has to step on by its own amount.
        return At + I.Units * 512u;
    }

    // The list has no count: the first 0 ends it, and a full list ends with the array.
    static std::vector<uint32_t> Types(const WYX_IMAGE_TYPE_LIST &List)
    {
        std::vector<uint32_t> types;
        for (uint32_t t : List.Types) {
            if (t == 0) {
                break;
            }
            types.push_back(t);
        }
        return types;
    }

    WyxFakeAdapter fake_;
    TestAdapter adapter_;
    // Initialized from adapter_, so it has to stay declared after it.
    KEP_ADAPTER_STRUCTURE *record_ = adapter_.Record();
};

TEST_F(OromFlash, WalkListsTheTypeOfEveryChainedImage)
{
    Image pxe;
    pxe.Undi = true;
    Image efi;
    efi.Efi = 0x0EF1;
    Image fcode;
    fcode.CodeType = 1;
    Image plain;  // neither EFI, PXE nor FCode: not counted
    Image iscsi;
    iscsi.Signature = "$iSCSI";
    Image fcoe;
    fcoe.Signature = "$iFCoE";
    Image sc40;
    sc40.Signature = "$SC40";
    Image clp;
    clp.Signature = "$CLP";
    // A combined header makes one image count several times: with these two dwords set, the single
    // CLP image yields the types 2, 3 and 1.
    clp.SetDwords = {14, 19};
    Image loader;
    loader.Signature = "$LDR";
    loader.SetDwords = {36, 46};
    Image ise;
    ise.Signature = "$ISE";
    ise.SetDwords = {19, 46};
    Image ocdUnits2;
    ocdUnits2.Signature = "$OCD";
    // Two blocks long, so the PXE image behind it is found only if the walk steps by the image's
    // length, 1024 bytes.
    ocdUnits2.Units = 2;
    Image endless;  // length 0: the walk ends after it
    endless.Undi = true;
    endless.Units = 0;

    const struct {
        const char *Name;
        std::vector<Image> Chain;
        std::vector<uint32_t> Expected;
    } cases[] = {
        {"singles", {pxe, efi, fcode, plain, iscsi, fcoe, sc40}, {1, 7, 19, 3, 5, 14}},
        {"combined CLP", {clp}, {2, 3, 1}},
        {"loader", {loader}, {13, 14, 5}},
        {"iSCSI setup", {ise}, {4, 14, 3}},
        {"two-block image then PXE", {ocdUnits2, pxe}, {11, 1}},
        {"length 0 ends the walk", {endless, efi}, {1}},
        {"no image", {}, {}},
    };
    for (const auto &c : cases) {
        // Erased for each case, or images of a longer earlier chain would follow the shorter one.
        fake_.Flash.assign(kFlashSize, 0xFF);
        uint32_t at = kStart;
        for (const Image &image : c.Chain) {
            // What follows an image of length 0 lies one block behind it.
            at = Place(at, image) + (image.Units == 0 ? 512u : 0u);
        }
        WYX_IMAGE_TYPE_LIST list = {};
        EXPECT_EQ(VudGetImageTypeFromDevice(Handle(), &list), 0u) << c.Name;
        // The order counts too: types are expected in the order of the images in flash. The seven
        // images of "singles" give six types, as the plain one adds none.
        EXPECT_EQ(Types(list), c.Expected) << c.Name;
    }
}

TEST_F(OromFlash, WalkStopsAtTheEndOfTheArea)
{
    // Images fill the area up to the flash end; the walk reads nothing beyond.
    Image pxe;
    pxe.Undi = true;
    // 0x4000 / 512 = 32 blocks, so the next image would start exactly at the flash end.
    pxe.Units = static_cast<uint16_t>((kFlashSize - kStart) / 512);
    Place(kStart, pxe);
    WYX_IMAGE_TYPE_LIST list = {};
    // Status 0 is the proof here, since one read behind the end would fail in Readable and come
    // back as the device error.
    EXPECT_EQ(VudGetImageTypeFromDevice(Handle(), &list), 0u);
    EXPECT_EQ(Types(list), std::vector<uint32_t>{1});
}

TEST_F(OromFlash, WalkFailuresGiveTheDeviceError)
{
    Image pxe;
    pxe.Undi = true;
    Place(kStart, pxe);
    WYX_IMAGE_TYPE_LIST list = {};
    g_failingReads = {kStart + 0x60};  // the "UNDI" dword
    EXPECT_EQ(VudGetImageTypeFromDevice(Handle(), &list), 8u);
    g_failingReads = {kStart + kPcir + 0x10};  // the image length
    EXPECT_EQ(VudGetImageTypeFromDevice(Handle(), &list), 8u);
    // Cleared first, so that the last error comes from the missing area and not from a failing
    // read.
    g_failingReads.clear();

    vudtest::LogCapture log;
    fake_.Kind(51, 0, 0x10A7);  // no option-ROM area in this device's flash
    EXPECT_EQ(VudGetImageTypeFromDevice(Handle(), &list), 8u);
    EXPECT_TRUE(log.Contains("No Option ROM.\n")) << log.Text();
}

TEST_F(OromFlash, PxeTestFindsUndiBehindThePointerOrAtTheSecondPlace)
{
    Image plain;
    Place(kStart, plain);
    // Starts as true, so the call must really write false.
    bool isPxe = true;
    EXPECT_EQ(_VudCheckIfOromComponentIsPxe(Handle(), kStart, &isPxe), 0u);
    EXPECT_FALSE(isPxe);
    // The pointer at 0x16 is still 0, so the match can only come from the fixed place at 0x20.
    std::memcpy(&fake_.Flash[kStart + 0x20], "UNDI", 4);
    EXPECT_EQ(_VudCheckIfOromComponentIsPxe(Handle(), kStart, &isPxe), 0u);
    EXPECT_TRUE(isPxe);
    // A failed pointer read ends the test with an error, even though "UNDI" still stands at the
    // second place.
    g_failingReads = {kStart + 0x16};
    EXPECT_EQ(_VudCheckIfOromComponentIsPxe(Handle(), kStart, &isPxe), 8u);
}

TEST_F(OromFlash, AreaIsReadByteByByteWhenTheModuleCannotBeRead)
{
    Image pxe;
    pxe.Undi = true;
    Place(kStart, pxe);
    // The last byte of the area differs from the erased bytes around it, so the comparison shows
    // that the copy reaches the flash end.
    fake_.Flash[kFlashSize - 1] = 0x5A;
    uint8_t *area = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(_VudReadOromImage(Handle(), &area, &size), 0u);
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(size, kFlashSize - kStart);
    EXPECT_EQ(std::memcmp(area, &fake_.Flash[kStart], size), 0);
    KEP_FREE(area);

    g_failingReads = {kStart + 5};
    // The read breaks off at the sixth byte, with the buffer already handed out.
    EXPECT_EQ(_VudReadOromImage(Handle(), &area, &size), 113u);
    KEP_FREE(area);  // the caller frees the buffer after a failure too
}

TEST_F(OromFlash, AreaIsReadAsTheOptionRomModuleWhenTheDeviceHasOne)
{
    record_->FunctionTable.IsFlashModuleSupported = [](KEP_ADAPTER_HANDLE, uint32_t Module) { return Module == 7; };
    record_->FunctionTable.ReadFlashModule = [](KEP_ADAPTER_HANDLE, uint32_t Module, uint32_t Offset, void *Buffer,
                                                uint32_t Length) -> KEP_STATUS {
        // Anything but module 7 from offset 0 is refused, so the area has to be asked for in a
        // single call.
        if (Module != 7 || Offset != 0) {
            return KEP_STATUS_WRONG_MODULE_FOR_DEVICE;
        }
        std::memset(Buffer, 0xA5, Length);
        return 0;
    };
    g_failingReads = {kStart};  // no byte of the area is read
    uint8_t *area = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(_VudReadOromImage(Handle(), &area, &size), 0u);
    ASSERT_EQ(size, kFlashSize - kStart);
    EXPECT_EQ(std::vector<uint8_t>(area, area + size), std::vector<uint8_t>(size, 0xA5));
    KEP_FREE(area);
}

TEST_F(OromFlash, DeviceCombinationComesFromSlotFortyOfTheGenericFiller)
{
    Image pxe;
    pxe.Undi = true;
    Image efi;
    efi.Efi = 0x0EF1;
    // The inner call returns kStart + 512, which puts the EFI image directly behind the one-block
    // PXE image.
    Place(Place(kStart, pxe), efi);
    HandMadeDevices devices;
    VUD_FUNCTION *function = devices.Add("0000:3b:00.0");
    ASSERT_NE(function, nullptr);
    VUD_DEVICE *device = devices.Device(0);
    WYX_IMAGE_TYPE_LIST list = {};
    // Has to come before the generic filler runs, because that puts an operation into the slot.
    EXPECT_EQ(_VudGetOromImageCombi(device, &list), 100u);  // empty slot
    ASSERT_EQ(_VudGenInitializeTdiFunctions(device), 0u);
    EXPECT_EQ(_VudGetOromImageCombi(device, nullptr), 100u);
    EXPECT_EQ(_VudGetOromImageCombi(device, &list), 8u);  // no adapter handle
    function->AdapterNode->AdapterHandle = Handle();
    ASSERT_EQ(_VudGetOromImageCombi(device, &list), 0u);
    std::vector<uint32_t> types = Types(list);
    // Only the presence of both types is required through the slot; the direct walk below is held
    // to the exact list.
    EXPECT_NE(std::find(types.begin(), types.end(), 1u), types.end());
    EXPECT_NE(std::find(types.begin(), types.end(), 7u), types.end());

    WYX_IMAGE_TYPE_LIST walked = {};
    EXPECT_EQ(_VudGenGetOromImageCombiLimitedFlashAccess(device, &walked), 0u);
    EXPECT_EQ(Types(walked), (std::vector<uint32_t>{1, 7}));
    // The handle is the fixture's adapter record and not the device list's own, so it is taken out
    // before the list goes.
    function->AdapterNode->AdapterHandle = nullptr;
}

}  // namespace
