// The CIVD record in option ROMs and FLBs, placing it into a built image,
// and the version-slot helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "orom_fixture.h"
#include "wyxcivd.h"
#include "wyxflb.h"

using namespace oromfixture;

namespace {

std::vector<uint8_t> ImageWithCivd(uint32_t At, const std::vector<uint8_t> &Civd, uint32_t Length)
{
    std::vector<uint8_t> image(Length, 0);
    memcpy(&image[At], Civd.data(), std::min<size_t>(Civd.size(), Length - At));
    return image;
}

TEST(Civd, FromOptionRom)
{
    std::vector<uint8_t> civd = MakeCivd(0x01020304, "Combo 1.2");
    std::vector<uint8_t> image = ImageWithCivd(1024, civd, 2048);
    image[512] = '$';  // a "$" that is not a record
    WYX_CIVD out;
    ASSERT_EQ(0u, WyxGetCivdFromOpRom(image.data(), (uint32_t)image.size(), &out));
    EXPECT_EQ(0x01020304u, WyxGetCivdVersion(&out));
    EXPECT_EQ(0, memcmp(out.Bytes, civd.data(), 28));
    EXPECT_EQ(0, Le16(&out.Bytes[10 + 2 * 9]));  // the text ends after its length

    struct {
        const char *Name;
        std::vector<uint8_t> Image;
        KEP_STATUS Expected;
    } cases[] = {
        {"not at a 512-byte step", ImageWithCivd(100, civd, 2048), WYX_STATUS_INVALID_FIRMWARE_IMAGE},
        {"bad sum", [&] { auto i = image; i[1024 + 30] ^= 1; return i; }(), WYX_STATUS_INVALID_FIRMWARE_IMAGE},
        {"text length 32 with a right sum",
         [&] {
             auto c = civd;
             c[9] = 32;
             c[73] = (uint8_t)(c[73] - 23);
             return ImageWithCivd(0, c, 512);
         }(),
         WYX_STATUS_INVALID_FIRMWARE_IMAGE},
        {"record cut by the image end", ImageWithCivd(1024, civd, 1024 + 60), WYX_STATUS_INVALID_FIRMWARE_IMAGE},
        {"signature in the last bytes", ImageWithCivd(1024, civd, 1024 + 4), WYX_STATUS_INVALID_FIRMWARE_IMAGE},
        {"at the last step", ImageWithCivd(1536, civd, 1536 + 74), 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.Expected, WyxGetCivdFromOpRom(c.Image.data(), (uint32_t)c.Image.size(), &out)) << c.Name;
    }
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxGetCivdFromOpRom(image.data(), 0, &out));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxGetCivdFromOpRom(nullptr, 10, &out));
}

std::vector<uint8_t> Component(uint32_t Type, const std::vector<uint8_t> &Data)
{
    std::vector<uint8_t> bytes(Data.size() + 200, 0);
    uint32_t space = (uint32_t)bytes.size();
    EXPECT_EQ(0u, WyxAddFlbComponent(bytes.data(), &space, Type, "x", nullptr, 0, Data.data(), (uint32_t)Data.size()));
    bytes.resize(space);
    EXPECT_EQ(0u, WyxUpdateFlbHeaderChecksum(bytes.data()));
    return bytes;
}

std::vector<uint8_t> Join(const std::vector<std::vector<uint8_t>> &Parts)
{
    std::vector<uint8_t> all;
    for (const auto &p : Parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

TEST(Civd, FromFlb)
{
    std::vector<uint8_t> civd = MakeCivd(7, "abc");
    std::vector<uint8_t> nvm(64, 0x11);
    std::vector<uint8_t> flb = Join({Component(12, nvm), Component(9, civd)});
    WYX_CIVD out;
    ASSERT_EQ(0u, WyxGetCivdFromFlb(flb.data(), (uint32_t)flb.size(), &out));
    EXPECT_EQ(7u, WyxGetCivdVersion(&out));

    std::vector<uint8_t> badSum = civd;
    badSum[20] ^= 1;
    std::vector<uint8_t> longText = civd;
    longText[9] = 40;
    longText[73] = (uint8_t)(longText[73] - 37);
    std::vector<uint8_t> broken = flb;
    broken.resize(broken.size() - 10);  // the CIVD component runs past the end
    // A compressed master's mask is read back only: set it by hand.
    std::vector<uint8_t> masterHead = Component(12, nvm);
    PutLe32(&masterHead[WYX_FLB_HEADER_TYPE_MASK], 0x1000000);
    EXPECT_EQ(0u, WyxUpdateFlbHeaderChecksum(masterHead.data()));
    std::vector<uint8_t> master = Join({masterHead, Component(9, civd)});
    struct {
        const char *Name;
        std::vector<uint8_t> Flb;
        KEP_STATUS Expected;
    } cases[] = {
        {"no CIVD component", Component(12, nvm), WYX_STATUS_UNSUPPORTED_FEATURE},
        {"bad sum", Join({Component(12, nvm), Component(9, badSum)}), WYX_STATUS_INVALID_FIRMWARE_IMAGE},
        {"text too long", Join({Component(9, longText)}), WYX_STATUS_INVALID_FIRMWARE_IMAGE},
        {"data shorter than a record", Join({Component(9, std::vector<uint8_t>(civd.begin(), civd.begin() + 40))}),
         WYX_STATUS_INVALID_FIRMWARE_IMAGE},
        {"component past the end", broken, WYX_STATUS_INVALID_FIRMWARE_IMAGE},
        {"junk after a component", Join({Component(12, nvm), std::vector<uint8_t>(16, 0)}),
         WYX_STATUS_INVALID_FIRMWARE_IMAGE},
        {"compressed master first", master, WYX_STATUS_BAD_PARAMETER},
        {"not an FLB", std::vector<uint8_t>(200, 0), WYX_STATUS_BAD_PARAMETER},
        {"three bytes", std::vector<uint8_t>{'F', 'L', 'B'}, WYX_STATUS_BAD_PARAMETER},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.Expected, WyxGetCivdFromFlb(c.Flb.data(), (uint32_t)c.Flb.size(), &out)) << c.Name;
    }
}

TEST(Civd, PutIntoImage)
{
    WYX_CIVD civd;
    std::vector<uint8_t> record = MakeCivd(9, "x");
    memcpy(civd.Bytes, record.data(), 74);

    std::vector<uint8_t> image(2048, 0);
    uint32_t fill = 600;
    ASSERT_EQ(0u, WyxPutCivdIntoImage(image.data(), (uint32_t)image.size(), &fill, &civd));
    EXPECT_EQ(674u, fill);
    EXPECT_EQ(0, memcmp(&image[600], record.data(), 74));

    // An older record at or beyond the fill offset is replaced there.
    std::vector<uint8_t> old = ImageWithCivd(1024, MakeCivd(1, "old"), 2048);
    fill = 700;
    ASSERT_EQ(0u, WyxPutCivdIntoImage(old.data(), (uint32_t)old.size(), &fill, &civd));
    EXPECT_EQ(1024u + 74, fill);
    EXPECT_EQ(9u, Le32(&old[1029]));
    // One before the fill offset fails.
    fill = 1200;
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, WyxPutCivdIntoImage(old.data(), (uint32_t)old.size(), &fill, &civd));
    EXPECT_EQ(1200u, fill);
    // A record that would pass the capacity.
    fill = 2000;
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxPutCivdIntoImage(image.data(), (uint32_t)image.size(), &fill, &civd));
    fill = 0;
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxPutCivdIntoImage(image.data(), 0, &fill, &civd));
    // A signature near the capacity's end cannot be replaced in place.
    std::vector<uint8_t> tail = ImageWithCivd(1536, record, 1536 + 40);
    fill = 0;
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, WyxPutCivdIntoImage(tail.data(), (uint32_t)tail.size(), &fill, &civd));
}

TEST(ComponentVersions, SlotsWordsAndChecksums)
{
    WYX_COMBO_VERSIONS versions = {};
    versions.Slot[4][3] = 1;
    EXPECT_TRUE(WyxIsComponentVersionSet(&versions, 4));
    EXPECT_FALSE(WyxIsComponentVersionSet(&versions, 3));
    EXPECT_FALSE(WyxIsComponentVersionSet(&versions, 17));
    EXPECT_FALSE(WyxIsComponentVersionSet(nullptr, 0));

    uint16_t word = 0;
    const uint8_t good[3] = {1, 2, 3};
    ASSERT_EQ(0u, _WyxTranslateWyxVersionToOpromVersion(good, &word));
    EXPECT_EQ(0x1203, word);
    const uint8_t bad[3] = {1, 16, 0};
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, _WyxTranslateWyxVersionToOpromVersion(bad, &word));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, _WyxTranslateWyxVersionToOpromVersion(nullptr, &word));

    uint8_t slot[4] = {9, 9, 9, 9};
    _WyxUnpackVersion(0x0215, slot);
    EXPECT_EQ(0, slot[0]);
    EXPECT_EQ(2, slot[1]);
    EXPECT_EQ(0x15, slot[2]);
    EXPECT_EQ(9, slot[3]);

    uint8_t a[4] = {1, 0, 0, 7};
    uint8_t b[4] = {0, 0, 2, 0};
    uint8_t zero[4] = {0, 0, 0, 5};
    EXPECT_TRUE(_WyxCopyFirstVersion(a, b));
    EXPECT_EQ(0, memcmp(a, b, 4));
    EXPECT_FALSE(_WyxCopyFirstVersion(a, zero));
    EXPECT_EQ(5, zero[3]);

    const uint8_t bytes[2] = {0x10, 0x20};
    uint8_t checksum = 0;
    ASSERT_EQ(0u, WyxComputeChecksumByte(bytes, 2, &checksum));
    EXPECT_EQ(0xD0, checksum);
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxComputeChecksumByte(bytes, 0, &checksum));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, _WyxBadParameter());

    WYX_IMAGE_TYPE_LIST single = {{7}};
    WYX_IMAGE_TYPE_LIST two = {{7, 1}};
    WYX_IMAGE_TYPE_LIST pxe = {{1}};
    EXPECT_TRUE(_WyxIsSingleUefiList(&single));
    EXPECT_FALSE(_WyxIsSingleUefiList(&two));
    EXPECT_FALSE(_WyxIsSingleUefiList(&pxe));

    const uint16_t wide[3] = {0x141, 'b', 'c'};
    char narrow[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(0u, WyxNarrowString(wide, 3, narrow));
    EXPECT_STREQ("Abc", narrow);
}

}  // namespace
