// Building a combo option ROM from a flash firmware file of expansion-ROM
// images.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "orom_fixture.h"
#include "wyxcivd.h"
#include "wyxorom.h"

using namespace oromfixture;

namespace {

const WYX_4PART_DEVICE_ID kDevice = {0x8086, 0x1572, 0x8086, 0x0001};

std::vector<uint8_t> Pxe(uint16_t Device = 0x1572)
{
    ImageShape shape;
    shape.Undi = true;
    shape.Device = Device;
    return MakeImage(shape);
}

std::vector<uint8_t> X64()
{
    ImageShape shape;
    shape.Efi = true;
    return MakeImage(shape);
}

// CLP, PXE, iSCSI, UEFI x64, FCoE, then erased flash.
std::vector<uint8_t> File()
{
    std::vector<uint8_t> file;
    Append(file, {SignedImage("$CLP"), Pxe(), SignedImage("$iSCSI"), X64(), SignedImage("$iFCoE")});
    file.resize(file.size() + 1024, 0xFF);
    return file;
}

struct Built {
    KEP_STATUS Status;
    std::vector<uint8_t> Output;
    uint32_t Length;
    uint16_t Placed;
};

Built Build(const std::vector<uint8_t> &File, uint16_t Request, uint32_t Capacity = 0x10000,
            uint32_t Second = 400000, const WYX_4PART_DEVICE_ID &Device = kDevice)
{
    Built b = {0, std::vector<uint8_t>(Capacity, 0), Capacity, Request};
    b.Status = WyxBuildComboImage(File.data(), (uint32_t)File.size(), b.Output.data(), &b.Length, Second, &b.Placed,
                                  &Device);
    return b;
}

TEST(OromBuilder, ClpComboWithDirectorySlots)
{
    const WYX_4PART_DEVICE_ID device = {0x8086, 0x1572, 0x8086, 0x0001};
    Built b = Build(File(), 0x5B, 0x10000, 400000, device);
    ASSERT_EQ(0u, b.Status);
    EXPECT_EQ(2048u, b.Length);
    EXPECT_EQ(0x5B, b.Placed);
    EXPECT_EQ(512u, Le32(&b.Output[WYX_OROM_SLOT_14]));
    EXPECT_EQ(1, b.Output[WYX_OROM_SLOT_14 + 4]);
    EXPECT_EQ(1024u, Le32(&b.Output[WYX_OROM_SLOT_19]));
    for (uint32_t at : {0u, 512u, 1024u}) {
        EXPECT_EQ(0, ByteSum(&b.Output[at], 512)) << at;
        EXPECT_EQ(0x1572, Le16(&b.Output[at + kPcirAt + 6])) << at;
    }
    EXPECT_TRUE(WyxIsEfiOromImage(&b.Output[1536]));

    // FCoE alone; the x64 image alone.
    Built fcoe = Build(File(), WYX_CAPABILITY_FCOE);
    ASSERT_EQ(0u, fcoe.Status);
    EXPECT_EQ(512u, fcoe.Length);
    EXPECT_EQ(0, memcmp(fcoe.Output.data() + 8, "$iFCoE", 6));
    EXPECT_EQ(WYX_CAPABILITY_FCOE, fcoe.Placed);
}

TEST(OromBuilder, SizesAndRequests)
{
    EXPECT_EQ(WYX_STATUS_FIRMWARE_IMAGE_TOO_BIG, Build(File(), 0x5B, 0x10000, 383999).Status);
    EXPECT_EQ(WYX_STATUS_FIRMWARE_IMAGE_TOO_BIG, Build(File(), 0x5B, 1500).Status);
    EXPECT_EQ(WYX_STATUS_FIRMWARE_IMAGE_TOO_BIG,
              Build(File(), 0x1B, 0x10000, 1000).Status); // the smaller capacity counts
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, Build(File(), 0x100).Status);
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, Build(File(), 0x3, 0x10000, 0).Status);
    const WYX_4PART_DEVICE_ID none = {0x8086, 0, 0, 0};
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, Build(File(), 0x3, 0x10000, 400000, none).Status);
    // Requested kinds the file does not hold.
    std::vector<uint8_t> onlyPxe = Pxe();
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, Build(onlyPxe, WYX_CAPABILITY_FCOE).Status);
}

TEST(OromBuilder, DeviceListsAndDamagedFiles)
{
    const WYX_4PART_DEVICE_ID other = {0x8086, 0x15FF, 0x8086, 0x0001};
    std::vector<uint8_t> file = Pxe();
    EXPECT_EQ(WYX_STATUS_ADAPTER_NOT_SUPPORTED, Build(file, WYX_CAPABILITY_PXE, 0x10000, 400000, other).Status);
    // A device list that names the adapter.
    PutLe16(&file[kPcirAt + 8], 0x30);
    PutLe16(&file[kPcirAt + 0x30], 0x1000);
    PutLe16(&file[kPcirAt + 0x32], 0x15FF);
    Built b = Build(file, WYX_CAPABILITY_PXE, 0x10000, 400000, other);
    ASSERT_EQ(0u, b.Status);
    EXPECT_EQ(0x15FF, Le16(&b.Output[kPcirAt + 6]));
    // A device list running to the file end without a zero.
    std::vector<uint8_t> open = Pxe();
    PutLe16(&open[kPcirAt + 8], 512 - kPcirAt - 2);
    PutLe16(&open[510], 0x1234);
    EXPECT_EQ(WYX_STATUS_ADAPTER_NOT_SUPPORTED, Build(open, WYX_CAPABILITY_PXE, 0x10000, 400000, other).Status);

    ImageShape foreign;
    foreign.Vendor = 0x10EC;
    std::vector<uint8_t> bad;
    Append(bad, {Pxe(), MakeImage(foreign)});
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, Build(bad, WYX_CAPABILITY_PXE).Status);
    std::vector<uint8_t> zero = Pxe();
    PutLe16(&zero[kPcirAt + 0x10], 0);
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, Build(zero, WYX_CAPABILITY_PXE).Status);
    std::vector<uint8_t> whole = File();
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + 700);
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, Build(cut, WYX_CAPABILITY_PXE).Status);
}

TEST(OromBuilder, LegacyImageTakesTheRestOfTheFile)
{
    ImageShape fcode;
    fcode.CodeType = 1;
    std::vector<uint8_t> file;
    Append(file, {Pxe(), MakeImage(fcode), X64()});
    Built b = Build(file, WYX_CAPABILITY_PXE | WYX_CAPABILITY_LEGACY);
    ASSERT_EQ(0u, b.Status);
    EXPECT_EQ(1536u, b.Length);
    EXPECT_EQ(WYX_CAPABILITY_PXE | WYX_CAPABILITY_LEGACY, b.Placed);
    EXPECT_EQ(0, memcmp(&b.Output[1024], &file[1024], 512));
}

}  // namespace
