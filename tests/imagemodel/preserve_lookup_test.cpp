// Each family's preservation tables reached through its row: for every MAC
// type and NVM structure version a device can name, the configuration
// record looked up for an adapter of that MAC type carries the arrays the
// one table of all families used to give it; the other families' readers,
// CRC words and rules-module numbers stay out of a family's way.
#include <gtest/gtest.h>

#include "kepmactypes.h"
#include "nvm_fake_adapter.h"
#include "vud_dorv_preserve_tables.h"
#include "vud_family_image_rules.h"
#include "vud_preserve.h"
#include "vud_status.h"
#include "vud_tesk_preserve_tables.h"
#include "vud_xol_preserve_tables.h"

namespace {

struct Choice {
    uint64_t MacType;
    uint32_t Version;  // 0: the first record of the MAC type
    const VUD_PRESERVE_RECORD *Preserve;
    const VUD_PRESERVE_RECORD *Exclude;
    uint32_t CrcCount;
    uint32_t MinimalCount;
};

const Choice kChoices[] = {
    {KEP_MAC_TYPE_100G_W27, 0, nullptr, nullptr, 0, 0},
    {KEP_MAC_TYPE_100G_W26, 0, nullptr, nullptr, 0, 0},
    {KEP_MAC_TYPE_100G_W26_2, 0, nullptr, nullptr, 0, 0},
    {KEP_MAC_TYPE_40G_GENERATION_2, 0, VudPreserveP1, VudExcludeX1, 4, 6},
    {KEP_MAC_TYPE_40G_GENERATION_2, 0x1004, VudPreserveP1, VudExcludeX1, 4, 6},
    {KEP_MAC_TYPE_40G_GENERATION_2, 0x1003, VudPreserveP2, VudExcludeX1, 4, 6},
    {KEP_MAC_TYPE_40G_GENERATION_2, 0x1002, VudPreserveP3, VudExcludeX1, 4, 6},
    {KEP_MAC_TYPE_40G_GENERATION_2, 0x1001, VudPreserveP4, VudExcludeX1, 4, 6},
    {KEP_MAC_TYPE_40G_GENERATION_1, 0, VudPreserveP5, VudExcludeX2, 4, 11},
    {KEP_MAC_TYPE_40G_GENERATION_1, 0x4002, VudPreserveP5, VudExcludeX2, 4, 11},
    {KEP_MAC_TYPE_40G_GENERATION_1, 0x4001, VudPreserveP6, VudExcludeX2, 4, 11},
    {KEP_MAC_TYPE_40G_GENERATION_1, 0x4000, VudPreserveP7, VudExcludeX2, 4, 11},
    {KEP_MAC_TYPE_40G_GENERATION_1, 0x3040, VudPreserveP8, VudExcludeX2, 4, 11},
    {KEP_MAC_TYPE_40G_GENERATION_1, 0x3030, VudPreserveP9, VudExcludeX2, 4, 11},
    {KEP_MAC_TYPE_40G_GENERATION_1, 0x3010, VudPreserveP8, VudExcludeX2, 4, 11},
    {KEP_MAC_TYPE_40G_GENERATION_1, 0x3000, VudPreserveP10, VudExcludeX2, 4, 11},
    {KEP_MAC_TYPE_40G_GENERATION_1, 0x2010, VudPreserveP10, VudExcludeX2, 4, 11},
    {KEP_MAC_TYPE_40G_GENERATION_1, 0x2003, VudPreserveP11, VudExcludeX2, 4, 11},
    {KEP_MAC_TYPE_40G_GENERATION_1, 0x2002, VudPreserveP12, VudExcludeX2, 2, 11},
    {KEP_MAC_TYPE_40G_GENERATION_1, 0x2001, VudPreserveP13, VudExcludeX2, 2, 7},
    {KEP_MAC_TYPE_40G_GENERATION_1, 0x2000, VudPreserveP14, VudExcludeX2, 1, 7},
    {KEP_MAC_TYPE_40G_GENERATION_1, 0x1000, VudPreserveP15, VudExcludeX2, 1, 7},
    {KEP_MAC_TYPE_10G_J63, 0, nullptr, nullptr, 0, 0},
    {KEP_MAC_TYPE_10G_J47EM_X, 0, VudPreserveP16, VudExcludeX3, 1, 7},
    {KEP_MAC_TYPE_10G_J47EM_A, 0, VudPreserveP16, VudExcludeX4, 1, 7},
    {KEP_MAC_TYPE_10G_J47, 0, VudPreserveP16, VudExcludeX5, 1, 7},
    {KEP_MAC_TYPE_10G_J46, 0, VudPreserveP18, VudExcludeX6, 0, 7},
    {KEP_MAC_TYPE_10G_J23, 0, VudPreserveP19, VudExcludeX7, 0, 7},
    {KEP_MAC_TYPE_1G_69, 0, VudPreserveP20, VudExcludeX8, 0, 6},
    {KEP_MAC_TYPE_1G_67, 0, VudPreserveP20, VudExcludeX8, 0, 6},
    {KEP_MAC_TYPE_1G_66, 0, VudPreserveP20, VudExcludeX12, 0, 6},
    {KEP_MAC_TYPE_1G_70, 0, VudPreserveP21, VudExcludeX9, 0, 3},
    {KEP_MAC_TYPE_1G_72, 0, VudPreserveP22, VudExcludeX10, 0, 3},
    {KEP_MAC_TYPE_1G_64, 0, VudPreserveP23, VudExcludeX11, 0, 3},
};

TEST(PreserveLookup, EveryMacTypeReachesItsFamilysRecord)
{
    for (const Choice &c : kChoices) {
        SCOPED_TRACE(testing::Message() << "MAC type 0x" << std::hex << c.MacType << ", version 0x" << c.Version);
        NvmFakeAdapter adapter(c.MacType);
        const VUD_DEVICE_CONFIG_RECORD *record = nullptr;
        ASSERT_EQ(VUD_SUCCESS, _VudGetDeviceConfigRecord(adapter.Handle(), c.Version, &record));
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(c.MacType, record->MacType);
        EXPECT_EQ(c.Preserve, record->PreserveArray.Records);
        EXPECT_EQ(c.Exclude, record->ExcludeArray);
        EXPECT_EQ(c.CrcCount, record->CrcArraySize);
        EXPECT_EQ(c.MinimalCount, record->MinimalPreserveIdCount);
    }
}

TEST(PreserveLookup, MacTypesWithoutRecordsAndUnknownVersionsFindNone)
{
    const struct {
        uint64_t MacType;
        uint32_t Version;
    } none[] = {
        {KEP_MAC_TYPE_40G_GENERATION_1, 0x1004},  // a second-generation version
        {KEP_MAC_TYPE_40G_GENERATION_2, 0x4002},
        {KEP_MAC_TYPE_40G_VF, 0},
        {KEP_MAC_TYPE_10G_VF, 0},
        {KEP_MAC_TYPE_1G_1, 0},
        {KEP_MAC_TYPE_NONE, 0},
    };
    for (const auto &n : none) {
        SCOPED_TRACE(testing::Message() << "MAC type 0x" << std::hex << n.MacType << ", version 0x" << n.Version);
        NvmFakeAdapter adapter(n.MacType);
        EXPECT_EQ(VUD_INVALID_PARAMETER, _VudGetDeviceConfigRecord(adapter.Handle(), n.Version, nullptr));
    }
}

TEST(PreserveLookup, OnlyTheFortyGigabitFamilyNumbersRulesModuleHandlers)
{
    EXPECT_EQ(_VudPreserveModule2DataLow,
              _VudGetPreserveHandlerByNumber(_VudFindImageRulesOfModule(KEP_MODULE_ID_40G), 1));
    for (KEP_MODULE_ID module : {KEP_MODULE_ID_1G, KEP_MODULE_ID_10G, KEP_MODULE_ID_100G}) {
        SCOPED_TRACE(testing::Message() << "module " << module);
        ASSERT_NE(nullptr, _VudFindImageRulesOfModule(module));
        EXPECT_EQ(nullptr, _VudGetPreserveHandlerByNumber(_VudFindImageRulesOfModule(module), 1));
    }
    EXPECT_EQ(nullptr, _VudGetPreserveHandlerByNumber(nullptr, 1));
}

TEST(PreserveLookup, NvmStructureVersionsOnlyOnTheFortyGigabitGenerations)
{
    for (uint64_t mac : {KEP_MAC_TYPE_40G_VF, KEP_MAC_TYPE_10G_J47, KEP_MAC_TYPE_1G_70, KEP_MAC_TYPE_100G_W26}) {
        SCOPED_TRACE(testing::Message() << "MAC type 0x" << std::hex << mac);
        NvmFakeAdapter adapter(mac);
        uint32_t version = 0;
        EXPECT_EQ(VUD_NO_OPERATION_TABLE, _VudGetNvmStruct(adapter.Handle(), &version));
        EXPECT_EQ(VUD_NO_OPERATION_TABLE, _VudGetNvmModuleStruct(adapter.Handle(), &version));
        VUD_NVM_LOCATION location = {};
        EXPECT_EQ(VUD_NO_OPERATION_TABLE, _VudSetNvmPreservationModuleLocation(adapter.Handle(), &location));
    }
    NvmFakeAdapter forty(KEP_MAC_TYPE_40G_GENERATION_1);
    VUD_NVM_LOCATION location = {};
    EXPECT_EQ(VUD_SUCCESS, _VudSetNvmPreservationModuleLocation(forty.Handle(), &location));
}

}  // namespace
