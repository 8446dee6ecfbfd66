// The option-ROM image type names and the table of configured component
// versions.
#include <gtest/gtest.h>

#include <cstring>

#include "vud_orom.h"

namespace {

TEST(OromImageTypeNames, EveryTypeHasItsNameAndOthersAreUnknown)
{
    const struct {
        uint32_t Type;
        const char *Name;
    } cases[] = {
        {0, "NONE"},          {1, "PXE"},           {2, "SMCLP"},
        {4, "ISCSI_SETUP"},   {6, "EFI"},           {7, "EFI"},
        {8, "EFI_AARCH64"},   {10, "COMBO_RULES"},  {13, "CLP_LOADER"},
        {14, "IMAGE_SHARED_40G"}, {16, "IMAGE_SHARED_1G"}, {17, "EFI_FCOE"},
        {18, "Unknown image type"}, {19, "FCODE"}, {20, "Unknown image type"},
        {0xFFFFFFFFu, "Unknown image type"},
    };
    for (const auto &c : cases) {
        EXPECT_STREQ(_VudGetImageTypeName(c.Type), c.Name) << c.Type;
    }
}

TEST(OromConfigVersions, EachTypeMapsToItsEntryFieldAndFlbComponent)
{
    VUD_CONFIG_DEVICE entry = {};
    const struct {
        uint32_t Type;
        uint32_t FlbIndex;
        uint32_t EntryField;
    } cases[] = {
        {1, 3, VUD_CONFIG_OROM_PXE},         {7, 5, VUD_CONFIG_OROM_EFI},
        {8, 12, VUD_CONFIG_OROM_EFI_AARCH64}, {3, 6, VUD_CONFIG_OROM_ISCSI},
        {5, 7, VUD_CONFIG_OROM_FCOE},         {11, 14, VUD_CONFIG_OROM_OCD},
        {17, 23, VUD_CONFIG_OROM_EFI_FCOE},   {19, 9, VUD_CONFIG_OROM_FCODE},
        {2, 8, VUD_CONFIG_OROM_SMCLP},        {13, 18, VUD_CONFIG_OROM_SMCLP},
    };
    for (const auto &c : cases) {
        uint8_t *version = nullptr;
        uint32_t index = 0;
        ASSERT_EQ(_VudGetOromConfigVersion(&entry, c.Type, &version, &index), 0u) << c.Type;
        EXPECT_EQ(index, c.FlbIndex) << c.Type;
        EXPECT_EQ(version, entry.OromVersions[c.EntryField]) << c.Type;
    }
    for (uint32_t type : {0u, 4u, 6u, 9u, 14u, 18u, 22u}) {
        uint8_t *version = nullptr;
        uint32_t index = 0;
        EXPECT_EQ(_VudGetOromConfigVersion(&entry, type, &version, &index), 101u) << type;
    }
}

TEST(OromConfigVersions, FlbVersionPacksMajorMinorAndSixteenBitBuild)
{
    uint8_t version[4] = {};
    _VudPackFlbComponentVersion(0x0102, 0x0304, 0xA1B2, version);
    const uint8_t expected[4] = {0x02, 0x04, 0xB2, 0xA1};
    EXPECT_EQ(std::memcmp(version, expected, 4), 0);
}

}  // namespace
