// FLB container: image types, building, walking and reading components,
// device matching, image-type lists and malformed containers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "flb_fixture.h"
#include "kepbytes.h"
#include "wyxflb.h"

namespace {

const WYX_4PART_DEVICE_ID kDevice = {0x8086, 0x1572, 0x8086, 0x0001};
const WYX_4PART_DEVICE_ID kOther = {0x8086, 0x1583, 0x8086, 0x0001};

using flbfixture::Component;

// The container; a device entry without a given variant takes 0xFFFF (any).
std::vector<uint8_t> Build(std::vector<Component> Components)
{
    for (Component &c : Components) {
        c.Variants.resize(c.Devices.size(), 0xFFFF);
    }
    return flbfixture::BuildFlb(Components);
}

uint8_t HeaderSum(const uint8_t *Header)
{
    uint8_t sum = 0;
    for (uint32_t i = 0; i < KepGetLe32(Header + 4); i++) {
        sum = (uint8_t)(sum + Header[i]);
    }
    return sum;
}

TEST(FlbTypes, ComponentNameTable)
{
    ASSERT_EQ(23u, sizeof(WyxComponentNames) / sizeof(WyxComponentNames[0]));
    EXPECT_STREQ("Invalid", WyxComponentNames[0]);
    EXPECT_STREQ("Setup", WyxComponentNames[2]);
    EXPECT_STREQ("Clp-Loader", WyxComponentNames[13]);
    EXPECT_STREQ("QOB Fcode", WyxComponentNames[19]);
    EXPECT_STREQ("Compressed Preboot Master FLB image", WyxComponentNames[22]);
}

TEST(FlbTypes, MasksRoundTripAndReadBackRows)
{
    for (uint32_t type = 0; type <= 20; type++) {
        uint32_t mask = WyxGetImageTypeMask(type);
        uint32_t back = WyxGetImageTypeFromMask(mask, 0);
        if (type == 15 || type == 16) {
            EXPECT_EQ(0u, back) << type;  // no row for the shared 10G / 1G masks
        } else {
            EXPECT_EQ(type, back) << type;
        }
    }
    EXPECT_EQ(0u, WyxGetImageTypeMask(21));
    EXPECT_EQ(0u, WyxGetImageTypeMask(22));
    EXPECT_EQ(0u, WyxGetImageTypeMask(99));
    EXPECT_EQ(0x4002u, WyxGetImageTypeMask(12));
    EXPECT_EQ(12u, WyxGetImageTypeFromMask(0x4000, 0));
    EXPECT_EQ(12u, WyxGetImageTypeFromMask(0x4001, 0));
    EXPECT_EQ(18u, WyxGetImageTypeFromMask(0x200000, 0));
    EXPECT_EQ(21u, WyxGetImageTypeFromMask(0x800000, 0));
    EXPECT_EQ(22u, WyxGetImageTypeFromMask(0x1000000, 0));
    EXPECT_EQ(0u, WyxGetImageTypeFromMask(0x40000, 0));
    EXPECT_EQ(0u, WyxGetImageTypeFromMask(0x3, 1));
}

TEST(FlbHeader, WrittenLayoutAndChecksum)
{
    std::vector<uint8_t> flb = Build({{WYX_IMAGE_TYPE_NVM, {kDevice, kOther}, "NVMDATA"}});
    const uint8_t *h = flb.data();
    EXPECT_EQ(WYX_FLB_MAGIC, KepGetLe32(h));
    EXPECT_EQ(175u, KepGetLe32(h + 4));  // 151 + 2 x 12
    EXPECT_EQ(7u, KepGetLe32(h + 9));
    EXPECT_EQ(0x86, h[13]);
    EXPECT_EQ(0x80, h[14]);
    EXPECT_STREQ("Component", (const char *)h + 15);
    EXPECT_EQ(0x4002u, KepGetLe32(h + 99));
    EXPECT_EQ(0x72, h[139 + 2]);
    EXPECT_EQ(0x83, h[151 + 2]);
    EXPECT_EQ(0, h[163 + 2]);  // terminating entry
    EXPECT_EQ(0, HeaderSum(h));
    EXPECT_EQ(182u, flb.size());
    EXPECT_EQ(WYX_IMAGE_KIND_FLB, WyxGetImageKind(h));
    EXPECT_EQ(182u, WyxGetFlbComponentSize(h));
    EXPECT_EQ(h + 175, WyxGetFlbComponentData(h));
    EXPECT_EQ(h + 182, WyxGetNextFlbComponent(h));
    EXPECT_TRUE(WyxIsFlbNvm(h));
    EXPECT_FALSE(WyxIsFlbPrebootComponent(h));
    EXPECT_EQ(0, WyxGetFlbLoaderFlag(h));

    ASSERT_EQ(0u, WyxSetFlbComponentVersion(flb.data(), 1, 2, 3));
    uint8_t version[4];
    WyxGetFlbComponentVersion(h, version);
    EXPECT_EQ(1, version[0]);
    EXPECT_EQ(3, version[2]);
    EXPECT_EQ(0, HeaderSum(h));  // re-checksummed over a header that had a checksum
    EXPECT_EQ(0u, WyxValidateFlbHeaderChecksums(h, (uint32_t)flb.size()));
    flb[20] ^= 1;
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, WyxValidateFlbHeaderChecksums(h, (uint32_t)flb.size()));
}

TEST(FlbHeader, KindsAndRefusals)
{
    const uint8_t rom[4] = {0x55, 0xAA, 0, 0};
    const uint8_t other[4] = {1, 2, 3, 4};
    EXPECT_EQ(WYX_IMAGE_KIND_OPTION_ROM, WyxGetImageKind(rom));
    EXPECT_EQ(WYX_IMAGE_KIND_OTHER, WyxGetImageKind(other));
    EXPECT_EQ(WYX_IMAGE_KIND_OTHER, WyxGetImageKind(nullptr));
    EXPECT_EQ(255, WyxGetFlbLoaderFlag(other));
    EXPECT_EQ(0u, WyxGetFlbComponentSize(other));
    EXPECT_EQ(nullptr, WyxGetFlbComponentData(other));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxUpdateFlbHeaderChecksum(nullptr));

    std::vector<uint8_t> bytes(200, 0);
    uint32_t space = 150;
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxInitFlbHeader(bytes.data(), &space, "n", 0, 0x3, 0, nullptr, nullptr, 0));
    space = 151;
    EXPECT_EQ(0u, WyxInitFlbHeader(bytes.data(), &space, std::string(100, 'n').c_str(), 0, 0x3, 0, nullptr, nullptr, 0));
    EXPECT_EQ(151u, space);
    EXPECT_EQ(79u, strlen((const char *)bytes.data() + 15));
    space = 160;
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxAddFlbComponent(bytes.data(), &space, 1, "n", nullptr, 0, bytes.data(), 10));
}

TEST(FlbDeviceMatch, EntriesAndVariants)
{
    const WYX_4PART_DEVICE_ID anySubsystem = {0x8086, 0x1572, 0xFFFF, 0xFFFF};
    const WYX_4PART_DEVICE_ID anyDevice = {0x8086, 0xFFFF, 0xFFFF, 0xFFFF};
    const WYX_4PART_DEVICE_ID anyVendor = {0xFFFF, 0x1572, 0x8086, 0x0001};
    const WYX_4PART_DEVICE_ID otherVendor = {0x1234, 0x1572, 0x8086, 0x0001};
    const WYX_4PART_DEVICE_ID deviceFfff = {0x8086, 0xFFFF, 0x8086, 0x0001};
    struct Case {
        const char *Name;
        WYX_4PART_DEVICE_ID Entry;
        uint16_t EntryVariant;
        WYX_4PART_DEVICE_ID Query;
        uint16_t QueryVariant;
        bool Match;
    } cases[] = {
        {"exact", kDevice, 0xFFFF, kDevice, 0xFFFF, true},
        {"other device", kDevice, 0xFFFF, kOther, 0xFFFF, false},
        {"subsystem wildcard", anySubsystem, 0xFFFF, {0x8086, 0x1572, 0x1028, 0x1F99}, 0xFFFF, true},
        {"other subsystem", kDevice, 0xFFFF, {0x8086, 0x1572, 0x1028, 0x0001}, 0xFFFF, false},
        {"entry device FFFF", anyDevice, 0xFFFF, kDevice, 0xFFFF, false},
        {"query device FFFF", anyDevice, 0xFFFF, deviceFfff, 0xFFFF, true},
        {"entry vendor FFFF", anyVendor, 0xFFFF, kDevice, 0xFFFF, true},
        {"entry vendor other", otherVendor, 0xFFFF, kDevice, 0xFFFF, false},
        {"query vendor ignored", kDevice, 0xFFFF, {0x1234, 0x1572, 0x8086, 0x0001}, 0xFFFF, true},
        {"variant equal", kDevice, 5, kDevice, 5, true},
        {"variant any entry", kDevice, 0xFFFF, kDevice, 5, true},
        {"variant differs", kDevice, 0, kDevice, 5, false},
        {"variant any query", kDevice, 0, kDevice, 0xFFFF, true},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> flb = Build({{.ImageType = WYX_IMAGE_TYPE_PXE, .Devices = {c.Entry},
                                           .Data = "x", .Variants = {c.EntryVariant}}});
        EXPECT_EQ(c.Match, WyxIsFlbDeviceSupported(&c.Query, c.QueryVariant, flb.data())) << c.Name;
    }
    std::vector<uint8_t> none = Build({{WYX_IMAGE_TYPE_PXE, {}, "x"}});
    EXPECT_EQ(151u, KepGetLe32(none.data() + 4));
    EXPECT_FALSE(WyxIsFlbComponentForDevice(&kDevice, none.data()));
    // The first matching entry decides: its variant 0 refuses variant 5 even
    // though a later entry would accept it.
    std::vector<uint8_t> two = Build({{.ImageType = WYX_IMAGE_TYPE_PXE, .Devices = {kDevice, kDevice},
                                       .Data = "x", .Variants = {0, 5}}});
    EXPECT_FALSE(WyxIsFlbComponentForDeviceVariant(&kDevice, 5, two.data()));
}

TEST(FlbChain, ValidAndBrokenChains)
{
    std::vector<uint8_t> flb = Build({{WYX_IMAGE_TYPE_PXE, {kDevice}, "pxe"}, {WYX_IMAGE_TYPE_NVM, {kDevice}, "nvm"}});
    EXPECT_TRUE(WyxIsFlbChainValid(flb.data(), (uint32_t)flb.size()));
    EXPECT_FALSE(WyxIsFlbChainValid(flb.data(), 0));
    EXPECT_FALSE(WyxIsFlbChainValid(nullptr, 10));
    EXPECT_FALSE(WyxIsFlbChainValid(flb.data(), (uint32_t)flb.size() - 1));  // last component overruns
    std::vector<uint8_t> trailing = flb;
    trailing.insert(trailing.end(), {1, 2, 3, 4, 5});
    EXPECT_FALSE(WyxIsFlbChainValid(trailing.data(), (uint32_t)trailing.size()));
    std::vector<uint8_t> huge = flb;
    KepPutLe32(&huge[9], 0xFFFFFFF0u);  // data length that would wrap a 32-bit sum
    EXPECT_FALSE(WyxIsFlbChainValid(huge.data(), (uint32_t)huge.size()));
    std::vector<uint8_t> shortHeader = flb;
    KepPutLe32(&shortHeader[4], 20);
    EXPECT_FALSE(WyxIsFlbChainValid(shortHeader.data(), (uint32_t)shortHeader.size()));
}

TEST(FlbRead, NvmImageOfTheDevice)
{
    std::vector<uint8_t> flb = Build({{WYX_IMAGE_TYPE_PXE, {kDevice}, "pxe"},
                                      {WYX_IMAGE_TYPE_NVM, {kOther}, "other-nvm"},
                                      {WYX_IMAGE_TYPE_NVM, {kDevice}, "device-nvm"}});
    uint32_t length = (uint32_t)flb.size();
    EXPECT_EQ(10u, WyxGetNvmImageSize(&kDevice, 0xFFFF, flb.data(), length));
    std::vector<uint8_t> out(10, 0xEE);
    ASSERT_EQ(0u, WyxReadNvmFromFlb(&kDevice, 0xFFFF, flb.data(), length, out.data(), 10));
    EXPECT_EQ("device-nvm", std::string(out.begin(), out.end()));

    std::vector<uint8_t> small(9, 0xEE);
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxReadNvmFromFlb(&kDevice, 0xFFFF, flb.data(), length, small.data(), 9));
    EXPECT_EQ(std::vector<uint8_t>(9, 0xEE), small);

    const WYX_4PART_DEVICE_ID absent = {0x8086, 0x1111, 0x8086, 1};
    EXPECT_EQ(WYX_STATUS_UNSUPPORTED_FEATURE, WyxReadNvmFromFlb(&absent, 0xFFFF, flb.data(), length, out.data(), 10));
    EXPECT_EQ(0u, WyxGetNvmImageSize(&absent, 0xFFFF, flb.data(), length));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxReadNvmFromFlb(&kDevice, 0xFFFF, nullptr, length, out.data(), 10));
}

TEST(FlbRead, MalformedContainersNeverReadPastTheBuffer)
{
    std::vector<uint8_t> good = Build({{WYX_IMAGE_TYPE_PXE, {kDevice}, "pxe"}, {WYX_IMAGE_TYPE_NVM, {kDevice}, "nvm"}});
    uint32_t second = WyxGetFlbComponentSize(good.data());
    struct Case {
        const char *Name;
        std::vector<uint8_t> Bytes;
        KEP_STATUS Status;
    } cases[] = {
        {"truncated data", std::vector<uint8_t>(good.begin(), good.end() - 1), WYX_STATUS_INVALID_FLB_FORMAT},
        {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + second + 40),
         WYX_STATUS_INVALID_FLB_FORMAT},
        {"magic only", std::vector<uint8_t>(good.begin(), good.begin() + second + 4), WYX_STATUS_INVALID_FLB_FORMAT},
        {"three bytes after the first", std::vector<uint8_t>(good.begin(), good.begin() + second + 3),
         WYX_STATUS_UNSUPPORTED_FEATURE},
        {"junk instead of the second", {}, WYX_STATUS_UNSUPPORTED_FEATURE},
        {"header length below 151", {}, WYX_STATUS_INVALID_FLB_FORMAT},
        {"huge data length", {}, WYX_STATUS_INVALID_FLB_FORMAT},
    };
    cases[4].Bytes = std::vector<uint8_t>(good.begin(), good.begin() + second);
    cases[4].Bytes.resize(good.size(), 0x5A);
    cases[5].Bytes = good;
    KepPutLe32(&cases[5].Bytes[second + 4], 100);
    cases[6].Bytes = good;
    KepPutLe32(&cases[6].Bytes[second + 9], 0xFFFFFFFFu);
    for (Case &c : cases) {
        // Copy to an exact-size heap buffer so that AddressSanitizer sees any overrun.
        std::vector<uint8_t> exact(c.Bytes);
        uint8_t out[16];
        EXPECT_EQ(c.Status, WyxReadNvmFromFlb(&kDevice, 0xFFFF, exact.data(), (uint32_t)exact.size(), out, 16))
            << c.Name;
        EXPECT_EQ(0u, WyxGetNvmImageSize(&kDevice, 0xFFFF, exact.data(), (uint32_t)exact.size())) << c.Name;
        EXPECT_FALSE(WyxIsFlbChainValid(exact.data(), (uint32_t)exact.size())) << c.Name;
        WYX_IMAGE_TYPE_LIST list;
        EXPECT_EQ(WYX_STATUS_INVALID_FLB_FORMAT,
                  WyxGetFlbImageTypesForDevice(&kDevice, exact.data(), (uint32_t)exact.size(), &list))
            << c.Name;
    }
}

TEST(FlbRead, CompressedMasterEndsEverySearch)
{
    std::vector<uint8_t> flb = Build({{WYX_IMAGE_TYPE_PXE, {kDevice}, "pxe"}, {WYX_IMAGE_TYPE_NVM, {kDevice}, "nvm"}});
    KepPutLe32(&flb[99], 0x1000000);  // first component becomes a compressed master
    EXPECT_EQ(0u, WyxUpdateFlbHeaderChecksum(flb.data()));
    uint8_t out[16];
    EXPECT_EQ(WYX_STATUS_UNSUPPORTED_FEATURE,
              WyxReadNvmFromFlb(&kDevice, 0xFFFF, flb.data(), (uint32_t)flb.size(), out, 16));
    WYX_IMAGE_TYPE_LIST list;
    EXPECT_EQ(WYX_STATUS_UNSUPPORTED_FEATURE,
              WyxGetFlbImageTypesForDevice(&kDevice, flb.data(), (uint32_t)flb.size(), &list));
    EXPECT_EQ(WYX_STATUS_UNSUPPORTED_FEATURE, WyxGetFlbComboRulesVersion(flb.data(), (uint32_t)flb.size(), out));
}

TEST(FlbRead, PhyNvmAdoptsTheFirstIdentifier)
{
    std::vector<uint8_t> flb = Build({{.ImageType = WYX_IMAGE_TYPE_PHY_NVM, .Devices = {kOther},
                                       .Data = "phy-a", .Capabilities = 0xA1A1},
                                      {.ImageType = WYX_IMAGE_TYPE_PHY_NVM, .Devices = {kDevice},
                                       .Data = "phy-b", .Capabilities = 0xB2B2}});
    uint32_t length = (uint32_t)flb.size();
    uint16_t phy = 0;
    uint8_t out[16];
    EXPECT_EQ(WYX_STATUS_UNSUPPORTED_FEATURE,
              WyxReadPhyNvmFromFlb(&kDevice, 0xFFFF, &phy, flb.data(), length, out, 16));
    EXPECT_EQ(0xA1A1, phy);
    phy = 0xB2B2;
    EXPECT_EQ(WYX_STATUS_UNSUPPORTED_FEATURE,
              WyxReadPhyNvmFromFlb(&kDevice, 0xFFFF, &phy, flb.data(), length, out, 16));
    phy = 0xFFFF;
    EXPECT_EQ(5u, WyxGetPhyNvmImageSize(&kOther, 0xFFFF, &phy, flb.data(), length));
    ASSERT_EQ(0u, WyxReadPhyNvmFromFlb(&kOther, 0xFFFF, &phy, flb.data(), length, out, 16));
    EXPECT_EQ(0, memcmp("phy-a", out, 5));
}

TEST(FlbRead, VpdDataAndComboRulesVersion)
{
    std::vector<uint8_t> flb = Build({{WYX_IMAGE_TYPE_NVM, {kDevice}, "nvm"}, {WYX_IMAGE_TYPE_COMBO_RULES, {}, "rules"}});
    uint32_t split = WyxGetFlbComponentSize(flb.data());
    EXPECT_EQ(0u, WyxSetFlbComponentVersion(flb.data() + split, 4, 5, 6));
    // A VPD data component carries a read-back-only mask.
    std::vector<uint8_t> vpd = Build({{WYX_IMAGE_TYPE_PXE, {}, "vpd-bytes"}});
    KepPutLe32(&vpd[99], 0x800000);
    EXPECT_EQ(0u, WyxUpdateFlbHeaderChecksum(vpd.data()));
    flb.insert(flb.end(), vpd.begin(), vpd.end());
    uint32_t length = (uint32_t)flb.size();
    uint8_t version[4] = {0};
    ASSERT_EQ(0u, WyxGetFlbComboRulesVersion(flb.data(), length, version));
    EXPECT_EQ(4, version[0]);
    EXPECT_EQ(6, version[2]);
    EXPECT_EQ(9u, WyxGetVpdDataImageSize(flb.data(), length));
    uint8_t out[9];
    ASSERT_EQ(0u, WyxReadVpdDataFromFlb(flb.data(), length, out, 9));
    EXPECT_EQ(0, memcmp("vpd-bytes", out, 9));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxReadVpdDataFromFlb(flb.data(), length, out, 8));
    EXPECT_EQ(WYX_STATUS_INVALID_FIRMWARE_IMAGE, WyxGetFlbComboRulesVersion(flb.data(), split, version));
}

TEST(FlbRead, SignedNvmHeadByVariantAndCombination)
{
    const WYX_4PART_DEVICE_ID otherSubsystem = {0x8086, 0x1572, 0x1028, 0x0999};
    std::vector<uint8_t> flb = Build({
        {.ImageType = WYX_IMAGE_TYPE_SIGNED_NVM_HEAD, .Devices = {kDevice},
         .Data = "head-v0", .Capabilities = 0x3 | 0x8, .SignatureVariant = 0},
        {.ImageType = WYX_IMAGE_TYPE_SIGNED_NVM_HEAD, .Devices = {kDevice},
         .Data = "head-v1", .Capabilities = 0x3 | 0x8, .SignatureVariant = 1},
        {.ImageType = WYX_IMAGE_TYPE_SIGNED_NVM_HEAD, .Devices = {kDevice},
         .Data = "head-any", .Capabilities = 0xFFFF, .SignatureVariant = 2},
    });
    uint32_t length = (uint32_t)flb.size();
    WYX_IMAGE_TYPE_LIST list = {};
    WyxAddImageTypeToList(WYX_IMAGE_TYPE_PXE, &list);
    WyxAddImageTypeToList(WYX_IMAGE_TYPE_UEFIX64, &list);
    WyxAddImageTypeToList(WYX_IMAGE_TYPE_CIVD, &list);  // outside the capability bits
    uint8_t out[WYX_SIGNED_NVM_HEAD_MAX_SIZE];
    const std::vector<uint8_t> before = flb;
    ASSERT_EQ(0u, WyxReadSignedNvmHeadFromFlb(flb.data(), length, &list, &otherSubsystem, out, 1));
    EXPECT_EQ(before, flb);
    EXPECT_EQ(0, memcmp("head-v1", out, 7));
    // The heads match any subsystem, and the caller's FLB is left unchanged.
    EXPECT_EQ(0x00018086u, KepGetLe32(flb.data() + 143));
    WYX_IMAGE_TYPE_LIST pxeOnly = {};
    WyxSetImageTypeList(WYX_IMAGE_TYPE_PXE, &pxeOnly);
    EXPECT_EQ(WYX_STATUS_UNSUPPORTED_FEATURE,
              WyxReadSignedNvmHeadFromFlb(flb.data(), length, &pxeOnly, &kDevice, out, 0));
    ASSERT_EQ(0u, WyxReadSignedNvmHeadFromFlb(flb.data(), length, &pxeOnly, &kDevice, out, 2));
    EXPECT_EQ(0, memcmp("head-any", out, 8));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxReadSignedNvmHeadFromFlb(flb.data(), length, nullptr, &kDevice, out, 0));

    std::vector<uint8_t> big = Build({{.ImageType = WYX_IMAGE_TYPE_SIGNED_NVM_HEAD, .Devices = {kDevice},
                                       .Data = std::string(3465, 's'), .Capabilities = 0xFFFF}});
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER,
              WyxReadSignedNvmHeadFromFlb(big.data(), (uint32_t)big.size(), &list, &kDevice, out, 0));
}

TEST(FlbRead, ComboCapabilityMatch)
{
    std::vector<uint8_t> flb = Build({{.ImageType = WYX_IMAGE_TYPE_SIGNED_NVM_HEAD, .Devices = {kDevice},
                                       .Data = "h", .Capabilities = 0x40 | 0x3}});
    WYX_IMAGE_TYPE_LIST list = {};
    WyxAddImageTypeToList(WYX_IMAGE_TYPE_PXE, &list);
    WyxAddImageTypeToList(WYX_IMAGE_TYPE_CLP_LOADER, &list);  // a CLP loader stands for Setup
    EXPECT_TRUE(WyxIsFlbComboCapabilityMatch(flb.data(), &list));
    KepPutLe32(&flb[111], 1);
    EXPECT_FALSE(WyxIsFlbComboCapabilityMatch(flb.data(), &list));
    ASSERT_EQ(0u, WyxSetFlbComboCapabilities(flb.data(), &list));
    EXPECT_EQ(0x3u, KepGetLe32(flb.data() + 107));  // 0x8000 is not a capability bit
}

TEST(FlbRead, ImageTypesOfADevice)
{
    std::vector<uint8_t> flb = Build({{WYX_IMAGE_TYPE_PXE, {kDevice}, "p"},
                                      {WYX_IMAGE_TYPE_UEFIX64, {kDevice}, "u"},
                                      {WYX_IMAGE_TYPE_ISCSI, {kOther}, "i"},
                                      {WYX_IMAGE_TYPE_NVM, {kDevice}, "n"},
                                      {WYX_IMAGE_TYPE_CIVD, {kDevice}, "c"},
                                      {WYX_IMAGE_TYPE_CLP_LOADER, {kDevice}, "l"},
                                      {WYX_IMAGE_TYPE_PXE, {kDevice}, "p2"}});
    uint32_t length = (uint32_t)flb.size();
    WYX_IMAGE_TYPE_LIST list;
    ASSERT_EQ(0u, WyxGetFlbImageTypesForDevice(&kDevice, flb.data(), length, &list));
    EXPECT_EQ(1u, list.Types[0]);
    EXPECT_EQ(7u, list.Types[1]);
    EXPECT_EQ(13u, list.Types[2]);
    EXPECT_EQ(0u, list.Types[3]);
    EXPECT_TRUE(WyxIsLoaderStyleFlb(&kDevice, flb.data(), length));
    EXPECT_FALSE(WyxIsLoaderStyleFlb(&kOther, flb.data(), length));
    const WYX_4PART_DEVICE_ID foreign = {0x1234, 0x1572, 0x8086, 1};
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxGetFlbImageTypesForDevice(&foreign, flb.data(), length, &list));
}

TEST(FlbWrite, BuildNvmFlbBehindAPrefix)
{
    std::vector<uint8_t> prefix = Build({{WYX_IMAGE_TYPE_PXE, {kDevice}, "pxe"}});
    std::vector<uint8_t> out(1024, 0);
    uint32_t space = (uint32_t)out.size();
    ASSERT_EQ(0u, WyxBuildNvmFlb(out.data(), &space, prefix.data(), (uint32_t)prefix.size(), &kDevice, 7, "NV", 2));
    out.resize(space);
    EXPECT_TRUE(WyxIsFlbChainValid(out.data(), space));
    const uint8_t *header = out.data() + prefix.size();
    EXPECT_STREQ("Nvm Image", (const char *)header + 15);
    EXPECT_EQ(0, HeaderSum(header));
    EXPECT_EQ(2u, WyxGetNvmImageSize(&kDevice, 7, out.data(), space));
    EXPECT_EQ(0u, WyxGetNvmImageSize(&kDevice, 6, out.data(), space));
    uint32_t tight = (uint32_t)prefix.size() + 151 + 12 + 1;
    std::vector<uint8_t> small(tight, 0);
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER,
              WyxBuildPhyNvmFlb(small.data(), &tight, prefix.data(), (uint32_t)prefix.size(), &kDevice, 7, "NV", 2));
}

TEST(FlbLists, AddCompareCoverAndMask)
{
    WYX_IMAGE_TYPE_LIST list = {};
    for (uint32_t type = 1; type <= 22; type++) {
        EXPECT_EQ(type - 1, WyxAddImageTypeToList(type, &list));
    }
    WYX_IMAGE_TYPE_LIST full = list;
    EXPECT_EQ(22u, WyxAddImageTypeToList(23, &list));
    EXPECT_EQ(0, memcmp(&full, &list, sizeof(list)));
    EXPECT_EQ(4u, WyxAddImageTypeToList(5, &list));  // already present

    WYX_IMAGE_TYPE_LIST a = {};
    WYX_IMAGE_TYPE_LIST b = {};
    WyxAddImageTypeToList(1, &a);
    WyxAddImageTypeToList(7, &a);
    WyxAddImageTypeToList(9, &a);
    WyxAddImageTypeToList(7, &b);
    WyxAddImageTypeToList(1, &b);
    WyxAddImageTypeToList(20, &b);
    EXPECT_TRUE(WyxAreImageTypeListsEqual(&a, &b));
    WyxAddImageTypeToList(2, &a);
    EXPECT_FALSE(WyxAreImageTypeListsEqual(&a, &b));
    EXPECT_FALSE(WyxIsImageTypeListCovered(&a, &b));
    WyxAddImageTypeToList(13, &b);
    WyxAddImageTypeToList(9, &b);
    EXPECT_TRUE(WyxIsImageTypeListCovered(&a, &b));  // 13 covers 2
    WYX_IMAGE_TYPE_LIST empty = {};
    EXPECT_TRUE(WyxIsImageTypeListCovered(&empty, &a));
    EXPECT_TRUE(WyxIsImageTypeListEmpty(&empty));
    EXPECT_FALSE(WyxIsLoaderStyleList(&a));
    EXPECT_TRUE(WyxIsLoaderStyleList(&b));

    uint32_t mask = 0;
    uint32_t second = 9;
    ASSERT_EQ(0u, WyxGetImageTypeListMask(&mask, &second, &a));
    EXPECT_EQ(0x3u | 0x8u | 0x1000u | 0x40u, mask);
    EXPECT_EQ(0u, second);
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxGetImageTypeListMask(nullptr, &second, &a));
    // A list whose every slot is filled is read no further than its 23 slots.
    WYX_IMAGE_TYPE_LIST crowded;
    for (uint32_t &slot : crowded.Types) {
        slot = 1;
    }
    EXPECT_EQ(0u, WyxGetImageTypeListMask(&mask, &second, &crowded));
    EXPECT_FALSE(WyxIsImageTypeInList(2, &crowded));
}

}  // namespace

namespace {

// Rebuilds one component from what the readers give out of it.
std::vector<uint8_t> Rebuild(const uint8_t *Header)
{
    uint32_t headerLength = KepGetLe32(Header + 4);
    std::vector<WYX_4PART_DEVICE_ID> devices;
    for (uint32_t i = 0; i + 1 < (headerLength - 139) / 12; i++) {
        const uint8_t *e = Header + 139 + 12 * i;
        devices.push_back({(uint16_t)(e[0] | e[1] << 8), (uint16_t)(e[2] | e[3] << 8), (uint16_t)(e[4] | e[5] << 8),
                           (uint16_t)(e[6] | e[7] << 8)});
    }
    char name[WYX_FLB_NAME_SIZE];
    WyxGetFlbComponentName(Header, name);
    uint8_t version[4];
    WyxGetFlbComponentVersion(Header, version);
    std::vector<uint8_t> out(8192, 0);
    uint32_t space = (uint32_t)out.size();
    EXPECT_EQ(0u, WyxAddFlbComponent(out.data(), &space, WyxGetFlbComponentType(Header), name, devices.data(),
                                     (uint32_t)devices.size(), WyxGetFlbComponentData(Header),
                                     WyxGetFlbComponentDataLength(Header)));
    out.resize(space);
    for (size_t i = 0; i < devices.size(); i++) {
        KepPutLe16(&out[139 + 12 * i + 8], (uint16_t)(Header[139 + 12 * i + 8] | Header[139 + 12 * i + 9] << 8));
    }
    KepPutLe32(&out[WYX_FLB_HEADER_CAPABILITIES], KepGetLe32(Header + WYX_FLB_HEADER_CAPABILITIES));
    out[WYX_FLB_HEADER_LOADER_FLAG] = WyxGetFlbLoaderFlag(Header);
    out[WYX_FLB_HEADER_SIGNATURE_VARIANT] = Header[WYX_FLB_HEADER_SIGNATURE_VARIANT];
    EXPECT_EQ(0u, WyxSetFlbComponentVersion(out.data(), version[0], version[1], version[2]));
    return out;
}

TEST(FlbRoundTrip, ReadAndRebuiltComponentsAreByteForByteTheSame)
{
    std::vector<uint8_t> flb = Build({
        {.ImageType = WYX_IMAGE_TYPE_NVM, .Devices = {kDevice, kOther}, .Data = "nvm-words", .Variants = {0xFFFF, 3}},
        {.ImageType = WYX_IMAGE_TYPE_PHY_NVM, .Devices = {kDevice}, .Data = "phy", .Capabilities = 0x1234},
        {WYX_IMAGE_TYPE_PXE, {kDevice}, "pxe-code"},
        {.ImageType = WYX_IMAGE_TYPE_SIGNED_NVM_HEAD, .Devices = {kDevice},
         .Data = "signing", .Capabilities = 0x3 | 0x8, .SignatureVariant = 1},
        {WYX_IMAGE_TYPE_COMBO_RULES, {}, "rules"},
    });
    EXPECT_EQ(0u, WyxSetFlbComponentVersion(flb.data(), 1, 2, 3));
    ASSERT_TRUE(WyxIsFlbChainValid(flb.data(), (uint32_t)flb.size()));
    ASSERT_EQ(0u, WyxValidateFlbHeaderChecksums(flb.data(), (uint32_t)flb.size()));
    std::vector<uint8_t> rebuilt;
    for (const uint8_t *c = flb.data(); c < flb.data() + flb.size(); c = WyxGetNextFlbComponent(c)) {
        std::vector<uint8_t> one = Rebuild(c);
        rebuilt.insert(rebuilt.end(), one.begin(), one.end());
    }
    EXPECT_EQ(flb, rebuilt);
    // What the readers hand out of the rebuilt container is the same too.
    uint8_t nvm[16] = {};
    ASSERT_EQ(0u, WyxReadNvmFromFlb(&kOther, 3, rebuilt.data(), (uint32_t)rebuilt.size(), nvm, sizeof(nvm)));
    EXPECT_EQ(0, memcmp("nvm-words", nvm, 9));
    uint16_t phy = 0;
    EXPECT_EQ(3u, WyxGetPhyNvmImageSize(&kDevice, 0xFFFF, &phy, rebuilt.data(), (uint32_t)rebuilt.size()));
    EXPECT_EQ(0x1234, phy);
}

}  // namespace
