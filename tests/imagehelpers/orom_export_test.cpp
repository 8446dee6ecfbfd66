// Exporting an option ROM into an FLB (the option-ROM backup) and checking
// such a backup.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "orom_fixture.h"
#include "wyxcivd.h"
#include "wyxorom.h"

using namespace oromfixture;

namespace {

const WYX_4PART_DEVICE_ID kDevice = {0x8086, 0x1572, 0x8086, 0x0007};

// PXE, iSCSI, UEFI x64 and an FCode image with the image behind it, then a
// CIVD record and a signing structure.
std::vector<uint8_t> SignedCombo(bool WithCivd, bool WithCss)
{
    ImageShape pxe;
    pxe.Undi = true;
    pxe.PxeVersion[0] = 2;
    pxe.PxeVersion[1] = 3;
    pxe.PxeVersion[2] = 4;
    ImageShape efi;
    efi.Efi = true;
    efi.Revision = 0x0812;
    ImageShape fcode;
    fcode.CodeType = 1;
    std::vector<uint8_t> chain;
    Append(chain, {MakeImage(pxe), SignedImage("$iSCSI", 0x3105), MakeImage(efi), MakeImage(fcode), MakeImage({})});
    if (WithCivd) {
        std::vector<uint8_t> civd = MakeCivd(0x11223344, "combo");
        civd.resize(512, 0);
        chain.insert(chain.end(), civd.begin(), civd.end());
    }
    if (WithCss) {
        std::vector<uint8_t> css = MakeCss(0xA1, (uint32_t)chain.size() + 688);
        chain.insert(chain.end(), css.begin(), css.end());
    }
    return chain;
}

struct Walked {
    uint32_t Type;
    std::string Name;
    const uint8_t *Header;
};

std::vector<Walked> Walk(const std::vector<uint8_t> &Flb, uint32_t Length)
{
    std::vector<Walked> out;
    EXPECT_TRUE(WyxIsFlbChainValid(Flb.data(), Length));
    for (const uint8_t *c = Flb.data(); c < Flb.data() + Length; c = WyxGetNextFlbComponent(c)) {
        out.push_back({WyxGetFlbComponentType(c), std::string((const char *)c + WYX_FLB_HEADER_NAME), c});
        EXPECT_EQ(0, ByteSum(c, Le32(c + WYX_FLB_HEADER_LENGTH)));
    }
    return out;
}

TEST(OromExport, BackupOfASignedCombo)
{
    std::vector<uint8_t> chain = SignedCombo(true, true);
    std::vector<uint8_t> flb(WYX_OROM_FLB_BACKUP_SIZE, 0);
    uint32_t length = (uint32_t)flb.size();
    ASSERT_EQ(0u, WyxBuildFlbFromOpRom(&kDevice, chain.data(), (uint32_t)chain.size(), flb.data(), &length, 2));
    std::vector<Walked> parts = Walk(flb, length);
    const std::pair<uint32_t, const char *> expected[] = {
        {10, "Combo Rules"}, {1, "PXE"},       {3, "iSCSI"},         {7, "UEFIx64"},
        {19, "QOB Fcode"},   {9, "civd.bin"},  {18, "signature.bin"},
    };
    ASSERT_EQ(7u, parts.size());
    for (size_t i = 0; i < parts.size(); i++) {
        EXPECT_EQ(expected[i].first, parts[i].Type) << i;
        EXPECT_EQ(expected[i].second, parts[i].Name) << i;
    }
    // The combo rule names the device and the mask of what the ROM holds.
    const uint8_t *rule = WyxGetFlbComponentData(parts[0].Header);
    EXPECT_EQ(64u, WyxGetFlbComponentDataLength(parts[0].Header));
    EXPECT_EQ(0x1572, Le16(rule + 2));
    EXPECT_EQ(0x0007, Le16(rule + 6));
    EXPECT_EQ(0x3u | 0x10u | 0x8u | 0x80u, Le32(rule + 8));
    EXPECT_EQ(3u, Le32(rule + 16));
    EXPECT_EQ(0, Le16(rule + 32));
    // Components carry the device, their version and their bytes.
    EXPECT_TRUE(WyxIsFlbComponentForDeviceVariant(&kDevice, 0, parts[1].Header));
    uint8_t version[4] = {};
    WyxGetFlbComponentVersion(parts[1].Header, version);
    EXPECT_EQ(2, version[0]);
    EXPECT_EQ(3, version[1]);
    EXPECT_EQ(4, version[2]);
    WyxGetFlbComponentVersion(parts[3].Header, version);
    EXPECT_EQ(8, version[1]);
    EXPECT_EQ(12, version[2]);
    EXPECT_EQ(0, memcmp(WyxGetFlbComponentData(parts[2].Header), chain.data() + 512, 512));
    // The FCode copy's own length leaves out the image behind it.
    const uint8_t *fcode = WyxGetFlbComponentData(parts[4].Header);
    EXPECT_EQ(1024u, WyxGetFlbComponentDataLength(parts[4].Header));
    EXPECT_EQ(1, Le16(fcode + kPcirAt + 0x10));
    WYX_CIVD civd;
    ASSERT_EQ(0u, WyxGetCivdFromFlb(flb.data(), length, &civd));
    EXPECT_EQ(0x11223344u, WyxGetCivdVersion(&civd));
    // The signing structure: 3,464 bytes, the device, capabilities and variant.
    const uint8_t *head = parts[6].Header;
    EXPECT_EQ(3464u, WyxGetFlbComponentDataLength(head));
    EXPECT_EQ(0, memcmp(WyxGetFlbComponentData(head), chain.data() + chain.size() - 688, 688));
    EXPECT_EQ((0x3u | 0x10u | 0x8u | 0x80u) & 0x1004FB, Le32(head + WYX_FLB_HEADER_CAPABILITIES));
    EXPECT_EQ(2, head[WYX_FLB_HEADER_SIGNATURE_VARIANT]);
    EXPECT_EQ(0x1572, Le16(head + WYX_FLB_HEADER_DEVICE_ENTRIES + 2));

    EXPECT_EQ(0u, WyxValidateFlbForBackup(flb.data(), length));
}

TEST(OromExport, WithoutCivdOrSignatureAndWithALoader)
{
    std::vector<uint8_t> chain = SignedCombo(false, false);
    std::vector<uint8_t> flb(WYX_OROM_FLB_BACKUP_SIZE, 0);
    uint32_t length = (uint32_t)flb.size();
    ASSERT_EQ(0u, WyxBuildFlbFromOpRom(&kDevice, chain.data(), (uint32_t)chain.size(), flb.data(), &length, 0));
    EXPECT_EQ(5u, Walk(flb, length).size());

    // A loader whose length covers the image behind it sets every component's flag.
    std::vector<uint8_t> ldr = SignedImage("$LDR", 0x1000);
    PutLe16(&ldr[kPcirAt + 0x10], 2);
    SetSlot(ldr.data(), WYX_OROM_SLOT_14, 512, 1);
    ImageShape pxe;
    pxe.Undi = true;
    std::vector<uint8_t> loaderChain;
    Append(loaderChain, {ldr, MakeImage(pxe)});
    length = (uint32_t)flb.size();
    ASSERT_EQ(0u, WyxBuildFlbFromOpRom(&kDevice, loaderChain.data(), (uint32_t)loaderChain.size(), flb.data(),
                                       &length, 0));
    std::vector<Walked> parts = Walk(flb, length);
    ASSERT_EQ(3u, parts.size());
    for (const Walked &w : parts) {
        EXPECT_EQ(1, WyxGetFlbLoaderFlag(w.Header));
    }
    EXPECT_EQ(0x40u | 0x3u, Le32(WyxGetFlbComponentData(parts[0].Header) + 8));  // the loader counts as Setup
}

TEST(OromExport, Failures)
{
    std::vector<uint8_t> chain = SignedCombo(true, true);
    std::vector<uint8_t> flb(4000, 0);
    uint32_t length = (uint32_t)flb.size();
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxBuildFlbFromOpRom(&kDevice, chain.data(), (uint32_t)chain.size(), flb.data(),
                                                  &length, 0));  // too small
    EXPECT_EQ(4000u, length);
    length = 0;
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxBuildFlbFromOpRom(&kDevice, chain.data(), (uint32_t)chain.size(), flb.data(),
                                                  &length, 0));
    std::vector<uint8_t> zeros(1024, 0);
    length = (uint32_t)flb.size();
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE,
              WyxBuildFlbFromOpRom(&kDevice, zeros.data(), 1024, flb.data(), &length, 0));
    // A "$CSS" cut short is not left out of the backup silently.
    std::vector<uint8_t> cut(chain.begin(), chain.end() - 100);
    std::vector<uint8_t> big(WYX_OROM_FLB_BACKUP_SIZE, 0);
    length = (uint32_t)big.size();
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE,
              WyxBuildFlbFromOpRom(&kDevice, cut.data(), (uint32_t)cut.size(), big.data(), &length, 0));
    // No component at all.
    std::vector<uint8_t> plain = MakeImage({});
    length = (uint32_t)big.size();
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE,
              WyxBuildFlbFromOpRom(&kDevice, plain.data(), (uint32_t)plain.size(), big.data(), &length, 0));
}

TEST(OromExport, BackupCheckOfFcodeComponents)
{
    std::vector<uint8_t> chain = SignedCombo(false, false);
    std::vector<uint8_t> flb(WYX_OROM_FLB_BACKUP_SIZE, 0);
    uint32_t length = (uint32_t)flb.size();
    ASSERT_EQ(0u, WyxBuildFlbFromOpRom(&kDevice, chain.data(), (uint32_t)chain.size(), flb.data(), &length, 0));
    std::vector<Walked> parts = Walk(flb, length);
    uint8_t *fcode = const_cast<uint8_t *>(WyxGetFlbComponentData(parts[4].Header));
    // Its first image as long as the whole component: no second image.
    PutLe16(fcode + kPcirAt + 0x10, 2);
    EXPECT_EQ(WYX_STATUS_INVALID_FLB_FORMAT, WyxValidateFlbForBackup(flb.data(), length));
    PutLe16(fcode + 0x18, 0);
    EXPECT_EQ(WYX_STATUS_INVALID_FLB_FORMAT, WyxValidateFlbForBackup(flb.data(), length));
    PutLe16(fcode + 0x18, 0x3F0);  // a PCIR past the component's data
    EXPECT_EQ(WYX_STATUS_INVALID_FLB_FORMAT, WyxValidateFlbForBackup(flb.data(), length));
    EXPECT_EQ(WYX_STATUS_INVALID_FLB_FORMAT, WyxValidateFlbForBackup(flb.data(), length - 1));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxValidateFlbForBackup(nullptr, length));
}

}  // namespace
