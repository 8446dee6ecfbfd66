// Parsing combo option ROMs into components: types, sizes and versions of a
// whole combo, the directory images, the queries over a parse, and damaged
// chains that must give their status without a read outside the buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "orom_fixture.h"
#include "wyxcivd.h"
#include "wyxorom.h"

using namespace oromfixture;

namespace {

std::vector<uint8_t> PxeImage(uint8_t Major, uint8_t Minor, uint8_t Build)
{
    ImageShape shape;
    shape.Undi = true;
    shape.PxeVersion[0] = Major;
    shape.PxeVersion[1] = Minor;
    shape.PxeVersion[2] = Build;
    return MakeImage(shape);
}

// A "$CLP" image of four blocks holding a PXE image (slot 14) and an iSCSI
// image (slot 19).
std::vector<uint8_t> ClpImage()
{
    std::vector<uint8_t> clp = SignedImage("$CLP", 0x1203, 4);
    std::vector<uint8_t> pxe = PxeImage(3, 4, 5);
    std::vector<uint8_t> iscsi = SignedImage("$iSCSI", 0x2104);
    memcpy(&clp[1024], pxe.data(), 512);
    memcpy(&clp[1536], iscsi.data(), 512);
    SetSlot(clp.data(), WYX_OROM_SLOT_14, 1024, 1);
    SetSlot(clp.data(), WYX_OROM_SLOT_19, 1536, 1);
    FixChecksums(clp.data());
    return clp;
}

std::vector<uint8_t> FcodeImage(uint16_t Revision)
{
    ImageShape shape;
    shape.CodeType = 1;
    shape.Revision = Revision;
    return MakeImage(shape);
}

// CLP (with PXE and iSCSI), UEFI x64 twice, UEFI AArch64, FCode with the
// image behind it, and a legacy image that is neither PXE nor a component.
std::vector<uint8_t> Combo()
{
    std::vector<uint8_t> chain;
    Append(chain, {ClpImage(), EfiImage(0x8664, 0x0215), EfiImage(0x8664, 0x0310), EfiImage(0xAA64, 0x0101),
                   FcodeImage(0x0102), MakeImage({}), MakeImage({})});
    return chain;
}

struct Expected {
    uint32_t Type;
    uint32_t Offset;  // of the component in the chain
    uint32_t Size;
    uint16_t Version;
};

// The parsed table of a chain against the expected rows.
template <size_t N>
void ExpectTable(const std::vector<uint8_t> &Chain, const WYX_OROM_COMPONENT *Table, uint32_t Count,
                 const Expected (&Rows)[N])
{
    ASSERT_EQ(N, Count);
    for (uint32_t i = 0; i < Count; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Rows[i].Type, Table[i].ImageType);
        EXPECT_EQ(Chain.data() + Rows[i].Offset, Table[i].Image);
        EXPECT_EQ(Rows[i].Size, Table[i].Size);
        EXPECT_EQ(Rows[i].Version, Table[i].Version);
    }
}

TEST(OromParse, ComboComponentsInParseOrder)
{
    std::vector<uint8_t> chain = Combo();
    WYX_OROM_COMPONENT table[WYX_OROM_COMPONENT_TABLE_SIZE];
    uint32_t count = WYX_OROM_COMPONENT_TABLE_SIZE;
    ASSERT_EQ(0u, WyxParseOromComponents(chain.data(), (uint32_t)chain.size(), table, &count));
    const Expected expected[] = {
        {2, 0, 1024, 0x1203},    {1, 1024, 512, 0x3405},  {3, 1536, 512, 0x2104},
        {7, 2048, 512, 0x020F},  {17, 2560, 512, 0x030A}, {8, 3072, 512, 0x0101},
        {19, 3584, 1024, 0x1200},
    };
    ASSERT_NO_FATAL_FAILURE(ExpectTable(chain, table, count, expected));
}

TEST(OromParse, LoaderWhoseLengthCoversTheNextImage)
{
    // "$LDR" (PCIR length two blocks), PXE behind it, then "$ISE" with an
    // iSCSI image behind that, all named by the loader's directory.
    std::vector<uint8_t> ldr = SignedImage("$LDR", 0x1100);
    PutLe16(&ldr[kPcirAt + 0x10], 2);
    std::vector<uint8_t> ise = SignedImage("$ISE", 0x1300);
    PutLe16(&ise[kPcirAt + 0x10], 2);
    SetSlot(ise.data(), WYX_OROM_SLOT_19, 512, 1);
    SetSlot(ldr.data(), WYX_OROM_SLOT_14, 512, 1);
    SetSlot(ldr.data(), WYX_OROM_SLOT_19, 1024, 1);
    std::vector<uint8_t> chain;
    Append(chain, {ldr, PxeImage(1, 2, 3), ise, SignedImage("$iSCSI", 0x1400), EfiImage(0x8664, 0x0100)});
    WYX_OROM_COMPONENT table[WYX_OROM_COMPONENT_TABLE_SIZE];
    uint32_t count = WYX_OROM_COMPONENT_TABLE_SIZE;
    ASSERT_EQ(0u, WyxParseOromComponents(chain.data(), (uint32_t)chain.size(), table, &count));
    const Expected expected[] = {{13, 0, 512, 0x1100},   {1, 512, 512, 0x1203},  {4, 1024, 512, 0x1300},
                                 {3, 1536, 512, 0x1400}, {7, 2048, 512, 0x0100}};
    ASSERT_NO_FATAL_FAILURE(ExpectTable(chain, table, count, expected));
    uint32_t flag = 7;
    ASSERT_EQ(0u, WyxGetOromLoaderFlag(chain.data(), (uint32_t)chain.size(), &flag));
    EXPECT_EQ(1u, flag);
    ASSERT_EQ(0u, WyxGetOromLoaderFlag(Combo().data(), 512, &flag));
    EXPECT_EQ(0xFFu, flag);
}

TEST(OromParse, TableCapacityAndParameters)
{
    std::vector<uint8_t> chain = Combo();
    WYX_OROM_COMPONENT table[WYX_OROM_COMPONENT_TABLE_SIZE];
    uint32_t count = 16;
    EXPECT_EQ(WYX_STATUS_FIRMWARE_IMAGE_TOO_BIG,
              WyxParseOromComponents(chain.data(), (uint32_t)chain.size(), table, &count));
    EXPECT_EQ(16u, count);
    count = 17;
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxParseOromComponents(nullptr, 10, table, &count));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxParseOromComponents(chain.data(), 0, table, &count));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxParseOromComponents(chain.data(), 10, nullptr, &count));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxParseOromComponents(chain.data(), 10, table, nullptr));

    // Eighteen components do not fit a table of 17.
    std::vector<uint8_t> many;
    for (int i = 0; i < 18; i++) {
        Append(many, {SignedImage("$iFCoE", 0x1000)});
    }
    count = 17;
    EXPECT_EQ(WYX_STATUS_FIRMWARE_IMAGE_TOO_BIG,
              WyxParseOromComponents(many.data(), (uint32_t)many.size(), table, &count));
    EXPECT_EQ(17u, count);
}

// Damaged chains: each gives its status and reads nothing outside the
// exact-size copy (the sanitizer would report it).
TEST(OromParse, DamagedChains)
{
    struct Case {
        const char *Name;
        std::vector<uint8_t> Chain;
    };
    std::vector<Case> cases;
    std::vector<uint8_t> combo = Combo();
    cases.push_back({"truncated in the last image", std::vector<uint8_t>(combo.begin(), combo.end() - 100)});
    cases.push_back({"truncated in the first header", std::vector<uint8_t>(combo.begin(), combo.begin() + 100)});
    cases.push_back({"truncated before the PCIR", std::vector<uint8_t>(combo.begin(), combo.begin() + 0x30)});
    std::vector<uint8_t> c = combo;
    PutLe16(&c[0x18], 0xFFF0);
    cases.push_back({"PCIR offset past the end", c});
    c = combo;
    PutLe16(&c[kPcirAt + 0x10], 0);
    cases.push_back({"image length 0", c});
    c = combo;
    PutLe16(&c[kPcirAt + 0x10], 0x7FFF);
    cases.push_back({"image length past the end", c});
    c = combo;
    SetSlot(c.data(), WYX_OROM_SLOT_14, 0x100000, 1);
    cases.push_back({"directory slot past the end", c});
    c = combo;
    SetSlot(c.data(), WYX_OROM_SLOT_14, (uint32_t)c.size() - 2, 1);
    cases.push_back({"directory slot at the last two bytes", c});
    c = combo;
    SetSlot(c.data(), WYX_OROM_SLOT_36, 700, 1);
    cases.push_back({"directory slot at no image", c});
    c = combo;
    PutLe16(&c[1536 + kPcirAt + 0x10], 4);  // the iSCSI sub-image as long as its directory
    cases.push_back({"sub-images longer than their directory", c});
    c = combo;
    PutLe16(&c[2048 + 0x18], 0x1F0);  // x64 image's PCIR across its end into the next image
    cases.push_back({"PCIR offset at the image end", c});  // read inside the chain: no "PCIR" there
    for (const Case &test : cases) {
        SCOPED_TRACE(test.Name);
        std::vector<uint8_t> chain = test.Chain;
        WYX_OROM_COMPONENT table[WYX_OROM_COMPONENT_TABLE_SIZE];
        uint32_t count = WYX_OROM_COMPONENT_TABLE_SIZE;
        EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE,
                  WyxParseOromComponents(chain.data(), (uint32_t)chain.size(), table, &count));
        EXPECT_EQ((uint32_t)WYX_OROM_COMPONENT_TABLE_SIZE, count);
        WYX_COMBO_VERSIONS versions;
        EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE,
                  WyxGetVersionsFromOprom(chain.data(), (uint32_t)chain.size(), &versions));
    }
}

TEST(OromParse, FcodeAsTheLastImageFails)
{
    std::vector<uint8_t> chain;
    Append(chain, {SignedImage("$iSCSI", 0x1234), FcodeImage(0x0305)});
    WYX_OROM_COMPONENT table[WYX_OROM_COMPONENT_TABLE_SIZE];
    uint32_t count = WYX_OROM_COMPONENT_TABLE_SIZE;
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE,
              WyxParseOromComponents(chain.data(), (uint32_t)chain.size(), table, &count));
    ASSERT_EQ(2u, count);  // the records so far, with their versions
    EXPECT_EQ(0x1234, table[0].Version);
    EXPECT_EQ(19u, table[1].ImageType);
    EXPECT_EQ(0x3500, table[1].Version);
}

TEST(OromParse, PxeWithoutUndiIsNotRecorded)
{
    std::vector<uint8_t> chain;
    Append(chain, {MakeImage({}), PxeImage(1, 0, 0)});
    WYX_OROM_COMPONENT table[WYX_OROM_COMPONENT_TABLE_SIZE];
    uint32_t count = WYX_OROM_COMPONENT_TABLE_SIZE;
    ASSERT_EQ(0u, WyxParseOromComponents(chain.data(), (uint32_t)chain.size(), table, &count));
    ASSERT_EQ(1u, count);
    EXPECT_EQ(1u, table[0].ImageType);
    EXPECT_EQ(chain.data() + 512, table[0].Image);
}

TEST(OromQuery, VersionsOfTheCombo)
{
    std::vector<uint8_t> chain = Combo();
    WYX_COMBO_VERSIONS versions;
    memset(&versions, 0xCC, sizeof(versions));
    ASSERT_EQ(0u, WyxGetVersionsFromOprom(chain.data(), (uint32_t)chain.size(), &versions));
    struct {
        uint32_t Slot;
        uint8_t Bytes[4];
    } slots[] = {
        {0, {1, 2, 3, 0}},  {1, {1, 2, 3, 0}},  {2, {3, 4, 5, 0}}, {3, {0, 2, 15, 0}}, {4, {0, 0, 0, 0}},
        {5, {0, 0, 0, 0}},  {8, {0, 1, 1, 0}},  {15, {0, 3, 10, 0}}, {16, {1, 2, 0, 0}},
    };
    for (const auto &row : slots) {
        EXPECT_EQ(0, memcmp(row.Bytes, versions.Slot[row.Slot], 4)) << row.Slot;
    }
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxGetVersionsFromOprom(nullptr, 10, &versions));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxGetVersionsFromOprom(chain.data(), 10, nullptr));
}

TEST(OromQuery, TypesChecksumsAndCapabilities)
{
    std::vector<uint8_t> chain = Combo();
    WYX_IMAGE_TYPE_LIST list;
    ASSERT_EQ(0u, WyxGetImageTypeFromOprom(chain.data(), (uint32_t)chain.size(), &list));
    const uint32_t types[] = {2, 1, 3, 7, 17, 8, 19, 0};
    for (uint32_t i = 0; i < 8; i++) {
        EXPECT_EQ(types[i], list.Types[i]) << i;
    }
    bool valid = false;
    ASSERT_EQ(0u, WyxValidateChecksumForOprom(chain.data(), (uint32_t)chain.size(), 2, &valid));
    EXPECT_TRUE(valid);
    chain[300] ^= 1;
    ASSERT_EQ(0u, WyxValidateChecksumForOprom(chain.data(), (uint32_t)chain.size(), 2, &valid));
    EXPECT_FALSE(valid);
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxValidateChecksumForOprom(chain.data(), (uint32_t)chain.size(), 5, &valid));
    // A checksum span (byte 2) past the chain.
    chain[3584 + 2] = 200;
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE,
              WyxValidateChecksumForOprom(chain.data(), (uint32_t)chain.size(), 19, &valid));
    EXPECT_FALSE(valid);

    uint16_t word = 0xFFFF;
    WYX_IMAGE_TYPE_LIST pxeFcoe = {{1, 17}};
    ASSERT_EQ(0u, WyxConvertCombiToCapabilities(&word, &pxeFcoe));
    EXPECT_EQ(0x3, word);
    WYX_IMAGE_TYPE_LIST all = {{1, 3, 5, 6, 7, 8, 2, 19}};
    ASSERT_EQ(0u, WyxConvertCombiToCapabilities(&word, &all));
    EXPECT_EQ(0x63B, word);
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxConvertCombiToCapabilities(nullptr, &all));
}

TEST(OromQuery, VersionSlotsAndSplitting)
{
    const uint32_t slots[][2] = {{0, 17},  {1, 2},   {2, 0},   {3, 1},   {4, 11},  {5, 4},    {6, 7},
                                 {7, 3},   {8, 8},   {9, 17},  {10, 17}, {11, 9},  {12, 17},  {13, 10},
                                 {14, 12}, {15, 13}, {16, 14}, {17, 15}, {18, 17}, {19, 16},  {20, 17},
                                 {1000, 17}};
    for (const auto &row : slots) {
        EXPECT_EQ(row[1], WyxGetVersionIndexForImageType(row[0])) << row[0];
    }
    uint8_t major = 0, minor = 0, build = 0;
    WyxSplitOromVersion(0x3A7F, &major, &minor, &build);
    EXPECT_EQ(3, major);
    EXPECT_EQ(0xA, minor);
    EXPECT_EQ(0x7F, build);
    WyxSplitOromVersion(0x1111, &major, nullptr, &build);
    EXPECT_EQ(3, major);
}

}  // namespace
