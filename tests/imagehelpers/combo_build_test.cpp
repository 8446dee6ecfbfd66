// Building combo option ROMs from an FLB: completing the request, placing
// the components in layout order, the directory slots and PCIR lengths of
// "$CLP", "$LDR" and "$ISE", the CIVD record, the last-image mark, the
// stamped device IDs, checksums, the signing structure, and damaged
// components and containers.
#include <cstring>

#include "combo_fixture.h"
#include "wyx_fake_adapter.h"
#include "wyxflash.h"

using namespace combotest;
using oromfixture::ByteSum;
using oromfixture::Le16;
using oromfixture::Le32;

namespace {

const uint32_t kPcir = oromfixture::kPcirAt;

// An image shape with a device ID the build must replace.
oromfixture::ImageShape Shape(uint32_t Blocks, const char *Signature = "")
{
    oromfixture::ImageShape shape;
    shape.Blocks = Blocks;
    shape.Signature = Signature;
    shape.Device = 0x1234;
    return shape;
}

oromfixture::ImageShape EfiSpec(uint32_t Blocks)
{
    oromfixture::ImageShape shape = Shape(Blocks);
    shape.Efi = true;
    return shape;
}

// The components of an ordinary device: CLP 2 blocks, PXE 1, iSCSI 3, FCoE
// 1, OCD 1, UEFIx64 2.
std::vector<Part> OrdinaryParts()
{
    return {ImagePart(2, Shape(2, "$CLP")),   ImagePart(1, Shape(1)),  ImagePart(3, Shape(3, "$iSCSI")),
            ImagePart(5, Shape(1, "$iFCoE")), ImagePart(11, Shape(1)), ImagePart(7, EfiSpec(2))};
}

// The components of a loader-style device: "$LDR" 2 blocks, PXE 1, "$ISE"
// 1, iSCSI 2, 40G Interface 1.
std::vector<Part> LoaderParts(uint8_t LoaderFlag)
{
    std::vector<Part> parts = {ImagePart(13, Shape(2, "$LDR")), ImagePart(1, Shape(1)), ImagePart(4, Shape(1, "$ISE")),
                               ImagePart(3, Shape(2, "$iSCSI")), ImagePart(14, Shape(1))};
    parts[0].LoaderFlag = LoaderFlag;
    return parts;
}

struct Built {
    KEP_STATUS Status;
    std::vector<uint8_t> Output;  // the whole capacity
    uint32_t Length;
    WYX_IMAGE_TYPE_LIST Requested;

    const uint8_t *At(uint32_t Offset) const { return Output.data() + Offset; }
    const uint8_t *PcirAt(uint32_t Offset) const { return At(Offset) + kPcir; }
    uint32_t SlotOffset(uint32_t Image, uint32_t Slot) const { return Le32(At(Image) + Slot); }
    uint8_t SlotSize(uint32_t Image, uint32_t Slot) const { return At(Image)[Slot + 4]; }
    uint16_t PcirLength(uint32_t Image) const { return Le16(PcirAt(Image) + 0x10); }
    uint16_t PcirDevice(uint32_t Image) const { return Le16(PcirAt(Image) + 6); }
    uint16_t MaxRuntime(uint32_t Image) const { return Le16(PcirAt(Image) + 0x16); }
    bool Last(uint32_t Image) const { return (PcirAt(Image)[0x15] & 0x80) != 0; }
    bool ChecksumOk(uint32_t Image) const { return ByteSum(At(Image), At(Image)[2] * 512u) == 0; }
};

Built Build(const WYX_4PART_DEVICE_ID &Device, const std::vector<uint8_t> &Flb, WYX_IMAGE_TYPE_LIST Requested,
            uint8_t SkipCheck = 0, uint32_t Capacity = 0x10000, uint8_t Variant = 0)
{
    Built b{0, std::vector<uint8_t>(Capacity, 0xEE), Capacity, Requested};
    b.Status = WyxBuildSignedOpromFromFlb(&Device, Flb.data(), (uint32_t)Flb.size(), b.Output.data(), &b.Length,
                                          &b.Requested, SkipCheck, Variant);
    return b;
}

TEST(ComboBuild, OrdinaryIscsiFillsTheClpDirectory)
{
    Built b = Build(kDevice, BuildFlb(OrdinaryParts()), List({3}));
    ASSERT_EQ(0u, b.Status);
    EXPECT_EQ((std::vector<uint32_t>{3, 2}), Slots(b.Requested));
    ASSERT_EQ(5u * 512, b.Length);  // CLP, iSCSI
    EXPECT_EQ(0, memcmp(b.At(8), "$CLP", 4));
    EXPECT_EQ(0, memcmp(b.At(1024 + 8), "$iSCSI", 6));
    EXPECT_EQ(1024u, b.SlotOffset(0, 19));
    EXPECT_EQ(3, b.SlotSize(0, 19));
    EXPECT_EQ(0u, b.SlotOffset(0, 14));
    EXPECT_EQ(5, b.PcirLength(0));  // 2 + 3
    EXPECT_EQ(3, b.At(0)[2]);       // raised to the iSCSI size
    EXPECT_EQ(3, b.MaxRuntime(0));
    EXPECT_EQ(0x1572, b.PcirDevice(0));
    EXPECT_TRUE(b.ChecksumOk(0));
    EXPECT_FALSE(b.Last(1024));  // no FCode: nothing marked last
    EXPECT_EQ(0xEE, b.Output[b.Length]);
}

TEST(ComboBuild, OrdinaryPxeAndIscsiWithoutLoaderKeepTheClpLength)
{
    std::vector<Part> parts = OrdinaryParts();
    parts.push_back(Part{9, {}, oromfixture::MakeCivd(0x01020304, "Combo")});
    Built b = Build(kDevice, BuildFlb(parts), List({1, 3}), 1);
    ASSERT_EQ(0u, b.Status);
    EXPECT_EQ((std::vector<uint32_t>{1, 3, 2}), Slots(b.Requested));
    // CLP, PXE, iSCSI, then the CIVD record: the combination is multi-component.
    ASSERT_EQ(6u * 512 + 74, b.Length);
    EXPECT_EQ(1024u, b.SlotOffset(0, 14));
    EXPECT_EQ(1, b.SlotSize(0, 14));
    EXPECT_EQ(1536u, b.SlotOffset(0, 19));
    EXPECT_EQ(3, b.SlotSize(0, 19));
    EXPECT_EQ(2, b.PcirLength(0));  // no loader component: no size target
    EXPECT_EQ(0, memcmp(b.At(3072), "$CIV", 4));
    EXPECT_EQ(0, memcmp(b.At(3072), oromfixture::MakeCivd(0x01020304, "Combo").data(), 74));
    for (uint32_t image : {0u, 1024u, 1536u}) {
        EXPECT_EQ(0x1572, b.PcirDevice(image)) << image;
        EXPECT_EQ(0x8086, Le16(b.PcirAt(image) + 4)) << image;
        EXPECT_TRUE(b.ChecksumOk(image)) << image;
    }
}

TEST(ComboBuild, LoaderStyleIscsiFillsTheIscsiSetup)
{
    Built b = Build(kDevice, BuildFlb(LoaderParts(0)), List({3}));
    ASSERT_EQ(0u, b.Status);
    EXPECT_EQ((std::vector<uint32_t>{3, 4, 14}), Slots(b.Requested));
    ASSERT_EQ(4u * 512, b.Length);  // $ISE, iSCSI, 40G Interface
    EXPECT_EQ(0, memcmp(b.At(8), "$ISE", 4));
    EXPECT_EQ(512u, b.SlotOffset(0, 19));
    EXPECT_EQ(2, b.SlotSize(0, 19));
    EXPECT_EQ(1536u, b.SlotOffset(0, 46));
    EXPECT_EQ(1, b.SlotSize(0, 46));
    EXPECT_EQ(4, b.PcirLength(0));  // 1 + 2 + 1
    EXPECT_EQ(2, b.At(0)[2]);
    EXPECT_EQ(2, b.MaxRuntime(0));
    EXPECT_TRUE(b.Last(0));  // no directory: the chain's last image is marked
    EXPECT_EQ(0x1572, b.PcirDevice(0));
    EXPECT_TRUE(b.ChecksumOk(0));
}

TEST(ComboBuild, LoaderWhoseLengthCoversTheImageBehindIt)
{
    std::vector<Part> parts = LoaderParts(1);
    parts.push_back(Part{9, {}, oromfixture::MakeCivd(7, "Loader")});
    Built b = Build(kDevice, BuildFlb(parts), List({1, 3}), 1);
    ASSERT_EQ(0u, b.Status);
    EXPECT_EQ((std::vector<uint32_t>{1, 3, 4, 13, 14}), Slots(b.Requested));
    // $LDR 0, PXE 1024, $ISE 1536, iSCSI 2048, 40G 3072, CIVD 3584.
    ASSERT_EQ(7u * 512 + 74, b.Length);
    EXPECT_EQ(3, b.PcirLength(0));  // the loader and the PXE behind it
    EXPECT_EQ(1024u, b.SlotOffset(0, 14));
    EXPECT_EQ(1536u, b.SlotOffset(0, 19));
    EXPECT_EQ(1, b.SlotSize(0, 19));
    EXPECT_EQ(3072u, b.SlotOffset(0, 46));
    EXPECT_EQ(512u, b.SlotOffset(1536, 19));  // relative to the $ISE
    EXPECT_EQ(2, b.SlotSize(1536, 19));
    EXPECT_EQ(1536u, b.SlotOffset(1536, 46));
    // The third image collects the sizes of all but the second.
    EXPECT_EQ(4, b.PcirLength(1536));
    EXPECT_EQ(0xFFFF, b.PcirDevice(1536));
    EXPECT_EQ(0u, Le16(b.PcirAt(1536) + 8));
    EXPECT_TRUE(b.Last(1536));  // no UEFI image requested
    EXPECT_EQ(2, b.MaxRuntime(0));
    EXPECT_EQ(2, b.At(0)[2]);
    EXPECT_EQ(0x1572, b.PcirDevice(0));
    EXPECT_TRUE(b.ChecksumOk(0));
    EXPECT_EQ(0, memcmp(b.At(3584), "$CIV", 4));
}

TEST(ComboBuild, LoaderWithoutTheFlagCollectsAllSizes)
{
    Built b = Build(kDevice, BuildFlb(LoaderParts(0)), List({1, 3}), 1);
    ASSERT_EQ(0u, b.Status);
    ASSERT_EQ(7u * 512, b.Length);  // no CIVD component in the FLB
    EXPECT_EQ(7, b.PcirLength(0));  // 2 + PXE 1 + iSCSI 2 + $ISE 1 + 40G 1
    EXPECT_EQ(1, b.PcirLength(1536));
    EXPECT_EQ(0x1234, b.PcirDevice(1536));  // covered by the loader: not walked
    EXPECT_TRUE(b.ChecksumOk(0));
}

TEST(ComboBuild, FcodeRequestMarksTheLastImage)
{
    std::vector<Part> parts = OrdinaryParts();
    parts.push_back(Part{19, {kDevice}, FcodeData()});
    Built withFcode = Build(kDevice, BuildFlb(parts), List({3, 19}), 1);
    ASSERT_EQ(0u, withFcode.Status);
    ASSERT_EQ(7u * 512, withFcode.Length);  // CLP, iSCSI, FCode, the image behind it
    EXPECT_FALSE(withFcode.Last(0));
    EXPECT_FALSE(withFcode.Last(1024));
    EXPECT_FALSE(withFcode.Last(2560));
    EXPECT_TRUE(withFcode.Last(3072));
    EXPECT_TRUE(withFcode.ChecksumOk(0));
}

TEST(ComboBuild, LaterComponentOfATypeReplacesAnEarlierOne)
{
    oromfixture::ImageShape second = Shape(1);
    second.Revision = 0x0777;
    std::vector<Part> parts = {ImagePart(1, Shape(1)), ImagePart(1, second), ImagePart(1, Shape(4), kOtherDevice)};
    Built b = Build(kDevice, BuildFlb(parts), List({1}));
    ASSERT_EQ(0u, b.Status);
    ASSERT_EQ(512u, b.Length);
    EXPECT_EQ(0x0777, Le16(b.PcirAt(0) + 0x12));
    EXPECT_TRUE(b.Last(0));
}

TEST(ComboBuild, CivdRecordByFamily)
{
    std::vector<uint8_t> civd = oromfixture::MakeCivd(3, "Family");
    auto flbFor = [&](const WYX_4PART_DEVICE_ID &Device) {
        return BuildFlb({ImagePart(1, Shape(1), Device), Part{9, {}, civd}});
    };
    Built hundred = Build(kDevice70001, flbFor(kDevice70001), List({1}));
    ASSERT_EQ(0u, hundred.Status);
    EXPECT_EQ(512u + 74, hundred.Length);
    EXPECT_EQ(0, memcmp(hundred.At(512), civd.data(), 74));
    Built forty = Build(kDevice, flbFor(kDevice), List({1}));
    ASSERT_EQ(0u, forty.Status);
    EXPECT_EQ(512u, forty.Length);
    // A capacity without room for the record fails the build.
    Built tight = Build(kDevice70001, flbFor(kDevice70001), List({1}), 0, 512 + 73);
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, tight.Status);
}

TEST(ComboBuild, SigningStructureOfTheCombination)
{
    // A 688-byte structure signing 2,048 bytes: it ends there.
    std::vector<uint8_t> css = oromfixture::MakeCss(0xA1, 2048);
    Part head{18, {kDevice}, css};
    head.Capabilities = 0x3;
    head.SignatureVariant = 2;
    std::vector<uint8_t> flb = BuildFlb({ImagePart(1, Shape(1)), head});
    Built b = Build(kDevice, flb, List({1}), 0, 0x10000, 2);
    ASSERT_EQ(0u, b.Status);
    ASSERT_EQ(2048u, b.Length);
    for (uint32_t i = 512; i < 2048 - 688; i++) {
        ASSERT_EQ(0, b.Output[i]) << i;
    }
    EXPECT_EQ(0, memcmp(b.At(2048 - 688), css.data(), 688));
    EXPECT_EQ(0xEE, b.Output[2048]);
    // Another signature variant: delivered unsigned.
    Built unsigned0 = Build(kDevice, flb, List({1}), 0, 0x10000, 0);
    ASSERT_EQ(0u, unsigned0.Status);
    EXPECT_EQ(512u, unsigned0.Length);
    // A structure that does not fit the capacity leaves it unsigned too.
    Built small = Build(kDevice, flb, List({1}), 0, 1024, 2);
    ASSERT_EQ(0u, small.Status);
    EXPECT_EQ(512u, small.Length);
    // The default entry signs with variant 0.
    Part head0{18, {kDevice}, css};
    head0.Capabilities = 0x3;
    head0.SignatureVariant = 0;
    std::vector<uint8_t> flb0 = BuildFlb({ImagePart(1, Shape(1)), head0});
    std::vector<uint8_t> out(0x1000, 0);
    uint32_t length = (uint32_t)out.size();
    WYX_IMAGE_TYPE_LIST requested = List({1});
    ASSERT_EQ(0u, WyxBuildSignedOpromFromFlbDefault(&kDevice, flb0.data(), (uint32_t)flb0.size(), out.data(),
                                                    &length, &requested, 0));
    EXPECT_EQ(2048u, length);
}

TEST(ComboBuild, DefaultExportMatchesVariantZero)
{
    Built b = Build(kDevice, BuildFlb(OrdinaryParts()), List({3}));
    ASSERT_EQ(0u, b.Status);
    std::vector<uint8_t> byDefault(WYX_OROM_FLB_BACKUP_SIZE, 0);
    std::vector<uint8_t> byVariant(WYX_OROM_FLB_BACKUP_SIZE, 0);
    uint32_t defaultLength = (uint32_t)byDefault.size();
    uint32_t variantLength = (uint32_t)byVariant.size();
    ASSERT_EQ(0u, WyxBuildFlbFromOpRomDefault(&kDevice, b.Output.data(), b.Length, byDefault.data(), &defaultLength));
    ASSERT_EQ(0u, WyxBuildFlbFromOpRom(&kDevice, b.Output.data(), b.Length, byVariant.data(), &variantLength, 0));
    EXPECT_EQ(variantLength, defaultLength);
    EXPECT_EQ(byVariant, byDefault);
}

TEST(ComboBuild, FailuresBeforePlacingLeaveTheOutputUntouched)
{
    std::vector<uint8_t> flb = BuildFlb(OrdinaryParts());
    std::vector<uint8_t> broken = flb;
    broken.resize(broken.size() - 1);
    std::vector<uint8_t> compressed = BuildFlb({CompressedMaster()});
    std::vector<uint8_t> notFlb(600, 0);
    std::vector<uint8_t> shortPxe = BuildFlb({Part{1, {kDevice}, std::vector<uint8_t>(16, 0x55)}});
    struct Case {
        const char *Name;
        const std::vector<uint8_t> *Flb;
        WYX_IMAGE_TYPE_LIST Requested;
        uint8_t Skip;
        uint32_t Capacity;
        KEP_STATUS Status;
    } cases[] = {
        {"not allowed", &flb, List({1, 7, 8}), 0, 0x10000, WYX_STATUS_BAD_PARAMETER},
        {"wanted type missing", &flb, List({6}), 1, 0x10000, WYX_STATUS_INVALID_FIRMWARE_IMAGE},
        {"too small", &flb, List({3}), 0, 5 * 512 - 1, WYX_STATUS_INVALID_FIRMWARE_IMAGE},
        {"broken chain", &broken, List({3}), 1, 0x10000, WYX_STATUS_INVALID_FLB_FORMAT},
        {"not an FLB", &notFlb, List({3}), 1, 0x10000, WYX_STATUS_INVALID_FLB_FORMAT},
        {"compressed master", &compressed, List({3}), 1, 0x10000, WYX_STATUS_UNSUPPORTED_FEATURE},
        {"component shorter than a header", &shortPxe, List({1}), 0, 0x10000, WYX_STATUS_INVALID_FIRMWARE_IMAGE},
    };
    for (const Case &c : cases) {
        Built b = Build(kDevice, *c.Flb, c.Requested, c.Skip, c.Capacity);
        EXPECT_EQ(c.Status, b.Status) << c.Name;
        EXPECT_EQ(c.Capacity, b.Length) << c.Name;
        EXPECT_EQ(std::vector<uint8_t>(c.Capacity, 0xEE), b.Output) << c.Name;
    }
}

// Damaged component images: the build stops with "Invalid flash firmware
// image" instead of reading or writing outside its images.
TEST(ComboBuild, DamagedComponentImagesFail)
{
    auto clpWith = [](auto Damage) {
        std::vector<Part> parts = OrdinaryParts();
        Damage(parts[0].Data);
        return parts;
    };
    auto pxeWith = [](auto Damage) {
        std::vector<Part> parts = OrdinaryParts();
        Damage(parts[1].Data);
        return parts;
    };
    struct Case {
        const char *Name;
        std::vector<Part> Parts;
        WYX_IMAGE_TYPE_LIST Requested;
    } cases[] = {
        {"directory without a data structure", clpWith([](std::vector<uint8_t> &d) { d[0x18] = d[0x19] = 0; }),
         List({3})},
        {"directory structure outside the build",
         clpWith([](std::vector<uint8_t> &d) { oromfixture::PutLe16(&d[0x18], 0x13F0); }), List({3})},
        {"directory too small for its slots", clpWith([](std::vector<uint8_t> &d) {
             d.resize(40);
             oromfixture::PutLe16(&d[0x18], 0x10);
             oromfixture::PutLe32(&d[0x10], 0x52494350);
         }), List({5, 1})},
        {"sub-image of length 0", pxeWith([](std::vector<uint8_t> &d) { oromfixture::PutLe16(&d[kPcir + 0x10], 0); }),
         List({1, 3})},
        {"sub-image longer than the build",
         pxeWith([](std::vector<uint8_t> &d) { oromfixture::PutLe16(&d[kPcir + 0x10], 0xFFFF); }), List({1, 3})},
        {"size byte past the build", pxeWith([](std::vector<uint8_t> &d) { d[2] = 0xFF; }), List({1, 3})},
        {"PnP header past the build",
         pxeWith([](std::vector<uint8_t> &d) { oromfixture::PutLe16(&d[0x1A], 0xFFF0); }), List({1, 3})},
    };
    for (const Case &c : cases) {
        Built b = Build(kDevice, BuildFlb(c.Parts), c.Requested, 1);
        EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, b.Status) << c.Name;
        EXPECT_LE(b.Length, b.Output.size()) << c.Name;
    }

    // A loader that cannot be measured, and one without a measurable image
    // behind it.
    std::vector<Part> loader = LoaderParts(1);
    loader[0].Data[kPcir] = 'X';
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, Build(kDevice, BuildFlb(loader), List({1, 3}), 1).Status);
    std::vector<Part> lonely = {ImagePart(13, Shape(2, "$LDR")), ImagePart(14, Shape(1))};
    lonely[0].LoaderFlag = 1;
    oromfixture::PutLe16(&lonely[1].Data[0x18], 0);
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, Build(kDevice, BuildFlb(lonely), List({2, 1}), 1).Status);
}

TEST(ComboBuildRules, AddComponentSize)
{
    struct Case {
        uint32_t Flag;
        uint32_t Size;
        uint32_t Type;
        uint32_t SecondType;
        uint16_t Expected;
        KEP_STATUS Status;
    } cases[] = {
        {0, 1536, 3, 3, 13, 0},
        {0, 511, 3, 1, 10, 0},
        {1, 1024, 3, 1, 12, 0},
        {1, 1024, 1, 1, 10, 0},
        {0xFF, 1024, 3, 1, 10, WYX_STATUS_INVALID_FIRMWARE_IMAGE},
        {2, 1024, 3, 1, 10, WYX_STATUS_INVALID_FIRMWARE_IMAGE},
    };
    for (const Case &c : cases) {
        uint8_t target[2] = {10, 0};
        EXPECT_EQ(c.Status, WyxAddComponentSize(c.Flag, c.Size, c.Type, c.SecondType, target)) << c.Flag;
        EXPECT_EQ(c.Expected, Le16(target)) << c.Flag << " " << c.Type;
    }
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxAddComponentSize(0, 512, 1, 2, nullptr));
}

TEST(ComboBuildRules, PrepareLoaderPcir)
{
    for (auto [list, indicator] : {std::pair{List({1, 3}), 0x80}, std::pair{List({1, 7}), 0x00},
                                   std::pair{List({6}), 0x00}, std::pair{List({8, 2}), 0x00}}) {
        std::vector<uint8_t> pcir(0x18, 0x33);
        ASSERT_EQ(0u, WyxPrepareLoaderPcir(pcir.data(), &list));
        EXPECT_EQ(0xFFFF, Le16(&pcir[6]));
        EXPECT_EQ(0, Le16(&pcir[8]));
        EXPECT_EQ(indicator, pcir[0x15]);
        EXPECT_EQ(0, Le16(&pcir[0x10]));
        EXPECT_EQ(0x33, pcir[0x12]);
    }
    WYX_IMAGE_TYPE_LIST list = List({1});
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxPrepareLoaderPcir(nullptr, &list));
}

TEST(ComboBuildRules, LoaderFlagOfTheFirstComponentOfAType)
{
    std::vector<Part> parts = {ImagePart(13, Shape(1), kOtherDevice), ImagePart(13, Shape(1))};
    parts[0].LoaderFlag = 1;
    std::vector<uint8_t> flb = BuildFlb(parts);
    uint32_t flag = 0xFF;
    ASSERT_EQ(0u, WyxGetFlbLoaderFlagForType(flb.data(), (uint32_t)flb.size(), 13, &flag));
    EXPECT_EQ(1u, flag);  // whatever its devices
    flag = 0xFF;
    ASSERT_EQ(0u, WyxGetFlbLoaderFlagForType(flb.data(), (uint32_t)flb.size(), 2, &flag));
    EXPECT_EQ(0xFFu, flag);
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxGetFlbLoaderFlagForType(nullptr, 10, 13, &flag));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxGetFlbLoaderFlagForType(flb.data(), 0, 13, &flag));
}

// The flash region's entries by adapter handle.
TEST(ComboBuildAdapter, BuildsAndListsForTheAdaptersId)
{
    WyxFakeAdapter fake;
    fake.Kind(0x50001, 5, 0x1572);
    std::vector<uint8_t> flb = BuildFlb(OrdinaryParts());
    std::vector<uint8_t> out(0x4000, 0);
    uint32_t length = (uint32_t)out.size();
    WYX_IMAGE_TYPE_LIST requested = List({3});
    ASSERT_EQ(0u, WyxKepBuildOpromFromFlb(fake.Handle(), flb.data(), (uint32_t)flb.size(), out.data(), &length,
                                          &requested, 0x1234, 0));
    EXPECT_EQ(5u * 512, length);
    EXPECT_EQ(0x1572, Le16(&out[kPcir + 6]));
    length = (uint32_t)out.size();
    requested = List({1});
    ASSERT_EQ(0u, WyxBuildOpromFromFlb(fake.Handle(), flb.data(), (uint32_t)flb.size(), out.data(), &length,
                                       &requested, 0));
    EXPECT_EQ(512u, length);

    uint32_t zero = 0;
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER,
              WyxKepBuildOpromFromFlb(fake.Handle(), flb.data(), 0, out.data(), &length, &requested, 0, 0));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxKepBuildOpromFromFlb(fake.Handle(), flb.data(), (uint32_t)flb.size(),
                                                                out.data(), &zero, &requested, 0, 0));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxKepBuildOpromFromFlb(fake.Handle(), flb.data(), (uint32_t)flb.size(),
                                                                nullptr, &length, &requested, 0, 0));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxKepBuildOpromFromFlb(fake.Handle(), flb.data(), (uint32_t)flb.size(),
                                                                out.data(), &length, nullptr, 0, 0));

    std::vector<WYX_IMAGE_TYPE_LIST> lists(8);
    uint16_t count = 8;
    ASSERT_EQ(0u, WyxGetAllowedImageTypes(fake.Handle(), flb.data(), (uint32_t)flb.size(), lists.data(), &count));
    ASSERT_EQ(5u, count);  // [1], [3], [5], [7] and [7, 1]
    EXPECT_EQ((std::vector<uint32_t>{1, 7}), Types(lists[4]));
    fake.VendorFails = true;
    count = 8;
    EXPECT_EQ(WYX_STATUS_WYX_ERROR,
              WyxGetAllowedImageTypes(fake.Handle(), flb.data(), (uint32_t)flb.size(), lists.data(), &count));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxKepBuildOpromFromFlb(fake.Handle(), flb.data(), (uint32_t)flb.size(),
                                                                out.data(), &length, &requested, 0, 0));
}

}  // namespace
