// Image handles built from small synthetic images: the SPI and PLDM headers
// taken off, the active shadow-RAM bank of two-bank images by MAC type, and
// the refusals of malformed wrappers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "devicemodel_fixture.h"
#include "image_builders.h"
#include "kepmactypes.h"
#include "nvm_fake_adapter.h"
#include "vud_image.h"
#include "vud_image_access.h"
#include "../vud/vud_test_support.h"

namespace {

using imagetest::Buffer;
using imagetest::Join;
using imagetest::PldmHeader;
using imagetest::SpiHeader;

class ImageHandle : public ::testing::Test {
protected:
    void SetUp() override { vudtest::ResetLibraryState(); }
    void TearDown() override { _VudFreeImageHandle(&handle_); }

    // A device whose default function reaches the fake adapter of the MAC type.
    VUD_DEVICE *DeviceOf(uint64_t MacType)
    {
        adapter_ = std::make_unique<NvmFakeAdapter>(MacType);
        VUD_FUNCTION *function = devices_.Add("0000:18:00.0");
        function->AdapterNode->AdapterHandle = adapter_->Handle();
        return devices_.Device(0);
    }
    uint32_t Initialize(VUD_DEVICE *Device, uint32_t Kind, const std::vector<uint8_t> &Bytes)
    {
        return _VudInitializeImageHandle(Device, Kind, Buffer(Bytes), static_cast<uint32_t>(Bytes.size()), &handle_);
    }

    HandMadeDevices devices_;
    std::unique_ptr<NvmFakeAdapter> adapter_;
    VUD_IMAGE_HANDLE handle_ = {};
};

TEST_F(ImageHandle, PlainImagesAndTheSpiHeaderBySize)
{
    vudtest::LogCapture log;
    const std::vector<uint8_t> spi = SpiHeader();
    struct Case {
        const char *Name;
        std::vector<uint8_t> Bytes;
        uint32_t Status;
        uint32_t SpiSize;
        uint32_t DataOffset;
    } cases[] = {
        {"19 bytes", std::vector<uint8_t>(19, 0xAB), 101, 0, 0},
        {"20 bytes without signature", std::vector<uint8_t>(20, 0xAB), 0, 0, 0},
        {"20 bytes with signature", std::vector<uint8_t>(spi.begin(), spi.begin() + 20), 23, 0, 0},
        {"whole SPI header and body", Join(SpiHeader(), std::vector<uint8_t>(64, 0x11)), 0, 4096, 4096},
        {"SPI header alone", SpiHeader(), 0, 4096, 4096},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Initialize(nullptr, VUD_IMAGE_FLASH, c.Bytes), c.Status);
        EXPECT_EQ(handle_.BufferSize, c.Bytes.size());  // the buffer is the handle's even on failure
        if (c.Status == 0) {
            EXPECT_EQ(handle_.SpiHeaderSize, c.SpiSize);
            EXPECT_EQ(handle_.Data, handle_.Buffer + c.DataOffset);
            EXPECT_EQ(handle_.DataSize, c.Bytes.size() - c.DataOffset);
            EXPECT_FALSE(_VudIsPldmImage(&handle_));
        }
        _VudFreeImageHandle(&handle_);
        EXPECT_EQ(handle_.Buffer, nullptr);
    }
    EXPECT_TRUE(log.Contains("SPI header size (4096) exceeds image size (20).\n")) << log.Text();
}

TEST_F(ImageHandle, PldmPackageLosesItsHeaderAndTheSpiHeaderBehindIt)
{
    std::vector<uint8_t> header = PldmHeader();
    std::vector<uint8_t> body(256, 0x5C);
    ASSERT_EQ(Initialize(nullptr, VUD_IMAGE_FLASH, Join(Join(header, SpiHeader()), body)), 0u);
    EXPECT_TRUE(_VudIsPldmImage(&handle_));
    EXPECT_EQ(handle_.PldmHeader, handle_.Buffer);
    EXPECT_EQ(handle_.PldmHeaderSize, header.size());
    EXPECT_EQ(handle_.PldmPackageSize, header.size() + 4096 + body.size());
    EXPECT_EQ(handle_.SpiHeader, handle_.Buffer + header.size());
    EXPECT_EQ(handle_.Data, handle_.Buffer + header.size() + 4096);
    EXPECT_EQ(handle_.DataSize, body.size());

    _VudFreeImageHandle(&handle_);
    ASSERT_EQ(Initialize(nullptr, VUD_IMAGE_FLASH, Join(header, body)), 0u);
    EXPECT_EQ(handle_.Data, handle_.Buffer + header.size());
    EXPECT_EQ(handle_.SpiHeaderSize, 0u);
}

TEST_F(ImageHandle, MalformedPldmHeadersAreRefused)
{
    std::vector<uint8_t> body(64, 0);
    std::vector<uint8_t> oneByteOff = PldmHeader();
    oneByteOff[15] ^= 1;  // no package at all: read as a plain image
    std::vector<uint8_t> tooLarge = PldmHeader();
    tooLarge[17] = 0xFF;
    tooLarge[18] = 0x7F;
    struct Case {
        const char *Name;
        std::vector<uint8_t> Bytes;
        uint32_t Status;
        const char *Message;
    } cases[] = {
        {"identifier differs in one byte", Join(oneByteOff, body), 0, nullptr},
        {"bad checksum", Join(PldmHeader(1, false), body), 23, "Incorrect PLDM header.\n"},
        {"two device ID records", Join(PldmHeader(2), body), 23, "Incorrect PLDM header.\n"},
        {"header larger than the image", Join(tooLarge, body), 23, "PLDM header size (32767) exceeds image size ("},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        vudtest::LogCapture log;
        EXPECT_EQ(Initialize(nullptr, VUD_IMAGE_FLASH, c.Bytes), c.Status);
        EXPECT_FALSE(_VudIsPldmImage(&handle_));
        if (c.Message != nullptr) {
            EXPECT_TRUE(log.Contains(c.Message)) << log.Text();
        }
        _VudFreeImageHandle(&handle_);
    }
}

TEST_F(ImageHandle, ActiveBankOfTwoBankImages)
{
    struct Case {
        const char *Name;
        uint64_t MacType;
        uint32_t BankSize;
        uint32_t SignatureByte;
        uint8_t First;
        uint8_t Second;
        uint32_t Status;
        uint32_t Offset;
    } cases[] = {
        {"100G bank 1", KEP_MAC_TYPE_100G_W26, 0x10000, 0, 0x40, 0x80, 0, 0},
        {"100G bank 2", KEP_MAC_TYPE_100G_W26, 0x10000, 0, 0x80, 0x40, 0, 0x10000},
        {"100G both valid", KEP_MAC_TYPE_100G_W26, 0x10000, 0, 0x7F, 0x40, 0, 0},
        {"100G none valid", KEP_MAC_TYPE_100G_W26, 0x10000, 0, 0xC0, 0x00, 107, 0},
        {"40G bank 2", KEP_MAC_TYPE_40G_GENERATION_2, 0x10000, 0, 0x00, 0x41, 0, 0x10000},
        {"10G X540 bank 2", KEP_MAC_TYPE_10G_J47, 0x4000, 0, 0xFF, 0x40, 0, 0x4000},
        {"10G 0x30003 bank 2", KEP_MAC_TYPE_10G_J46, 0x1000, 0, 0xFF, 0x40, 0, 0x1000},
        {"1G 70 bank 2 at byte 0x25", KEP_MAC_TYPE_1G_70, 0x1000, 0x25, 0x00, 0x40, 0, 0x1000},
        {"1G 72 bank 1 at byte 0x25", KEP_MAC_TYPE_1G_72, 0x1000, 0x25, 0x40, 0x40, 0, 0},
        {"MAC type without banks", KEP_MAC_TYPE_1G_66, 0x1000, 0, 0x40, 0x40, 101, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        vudtest::LogCapture log;
        HandMadeDevices devices;
        NvmFakeAdapter adapter(c.MacType);
        VUD_FUNCTION *function = devices.Add("0000:18:00.0");
        function->AdapterNode->AdapterHandle = adapter.Handle();
        std::vector<uint8_t> image(2 * c.BankSize, 0);
        image[c.SignatureByte] = c.First;
        image[c.BankSize + c.SignatureByte] = c.Second;
        EXPECT_EQ(Initialize(devices.Device(0), VUD_IMAGE_BANKED_NVM, image), c.Status);
        EXPECT_EQ(handle_.ActiveBankOffset, c.Offset);
        EXPECT_EQ(log.Contains("No valid Shadow RAM bank found in image!\n"), c.Status == 107) << log.Text();
        _VudFreeImageHandle(&handle_);
        function->AdapterNode->AdapterHandle = nullptr;
    }
}

TEST_F(ImageHandle, WordsBelowTheSecondBankAreReadInsideIt)
{
    VUD_DEVICE *device = DeviceOf(KEP_MAC_TYPE_100G_W26);
    std::vector<uint8_t> image(0x20000, 0);
    image[0] = 0x80;
    image[0x10000] = 0x40;
    image[0x1000A] = 0x34;
    image[0x1000B] = 0x12;
    image[0x12000] = 0x78;  // word 0x9000 stands where it is
    image[0x12001] = 0x56;
    ASSERT_EQ(Initialize(device, VUD_IMAGE_BANKED_NVM, image), 0u);
    ASSERT_EQ(handle_.ActiveBankOffset, 0x10000u);
    uint16_t value = 0;
    ASSERT_EQ(_VudGetImageValue16(&handle_, 5, &value), 0u);
    EXPECT_EQ(value, 0x1234);
    ASSERT_EQ(_VudGetImageValue16(&handle_, 0x9000, &value), 0u);
    EXPECT_EQ(value, 0x5678);
    ASSERT_EQ(_VudSetImageValue16(&handle_, 5, 0xBEEF), 0u);
    EXPECT_EQ(handle_.Data[0x1000A], 0xEF);
    EXPECT_EQ(handle_.Data[0x1000B], 0xBE);
    EXPECT_EQ(handle_.Data[0x000A], 0x00);
    devices_.Function(0, 0)->AdapterNode->AdapterHandle = nullptr;
}

TEST_F(ImageHandle, BankSignatureBeyondTheImageIsNotValid)
{
    VUD_DEVICE *device = DeviceOf(KEP_MAC_TYPE_100G_W26);
    std::vector<uint8_t> image(0x100, 0);  // shorter than one bank
    image[0] = 0x80;
    EXPECT_EQ(Initialize(device, VUD_IMAGE_BANKED_NVM, image), 107u);
    devices_.Function(0, 0)->AdapterNode->AdapterHandle = nullptr;
}

TEST_F(ImageHandle, NullBufferGivesAnEmptyHandleOfTheKind)
{
    EXPECT_EQ(_VudInitializeImageHandle(nullptr, VUD_IMAGE_EEPROM, nullptr, 0, &handle_), 0u);
    EXPECT_EQ(handle_.Kind, VUD_IMAGE_EEPROM);
    EXPECT_EQ(handle_.Data, nullptr);
    EXPECT_EQ(_VudInitializeImageHandle(nullptr, VUD_IMAGE_EEPROM, nullptr, 0, nullptr), 101u);
    EXPECT_FALSE(_VudIsPldmImage(nullptr));
}

TEST_F(ImageHandle, ImageKindOfADevice)
{
    VUD_DEVICE *device = DeviceOf(KEP_MAC_TYPE_40G_GENERATION_2);
    EXPECT_EQ(_VudGetImageType(device), VUD_IMAGE_FLASH);
    adapter_->Record->FunctionTable.IsFlashModuleSupported = [](KEP_ADAPTER_HANDLE, uint32_t Module) {
        return Module == 0;
    };
    EXPECT_EQ(_VudGetImageType(device), VUD_IMAGE_BANKED_NVM);
    devices_.Function(0, 0)->AdapterNode->AdapterHandle = nullptr;
    EXPECT_EQ(_VudGetImageType(device), VUD_IMAGE_UNSET);
}

}  // namespace
