// MAC type selection of the 1-gigabit shared code: the device-ID table that
// it, the module and the simulated host share, fumo_set_mac_type over every
// row, and the oldest MAC's register translation.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "fumo_api.h"
#include "kepvendorid.h"
#include "olvi_devids.h"

namespace {

std::string Hex(uint32_t Value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%04X", Value);
    return text;
}

// Device IDs per MAC type the family has: the table must list exactly this
// many for each type, so a dropped, moved or mistyped row fails.
struct TypeCount {
    uint32_t MacType;
    uint32_t Rows;
};

constexpr TypeCount kRowsPerType[] = {
    {fumo_Q17, 1},          {fumo_Q19, 2},           {fumo_Q30, 4},           {fumo_Q13, 5},
    {fumo_Q31, 2},          {fumo_Q31_rev2, 3},      {fumo_Q32, 3},           {fumo_Q32_rev2, 7},
    {fumo_Q16, 3},          {fumo_Q16_rev2, 4},      {fumo_Q33, 2},           {fumo_Q33_rev2, 1},
    {fumo_Q36, 12},         {fumo_Q36_sibling, 4},   {fumo_Q38, 3},           {fumo_Q39, 3},
    {fumo_Q39_sibling, 1},  {fumo_Q66lan, 4},        {fumo_rux8lan, 8},       {fumo_rux9lan, 12},
    {fumo_rux10lan, 6},     {fumo_voglan, 6},        {fumo_vog2lan, 2},       {fumo_vog_dro, 8},
    {fumo_vog_kaw, 11},     {fumo_vog_26, 12},       {fumo_vog_27, 10},       {fumo_vog_28, 4},
    {fumo_vog_29, 8},       {fumo_vog_30, 2},        {fumo_Q60, 7},           {fumo_Q61, 9},
    {fumo_Q64, 13},         {fumo_Q73, 8},           {fumo_Q74, 4},           {fumo_Q70, 11},
    {fumo_Q70_flashless, 3}, {fumo_Q71, 16},         {fumo_Q61_vf, 2},        {fumo_Q73_vf, 2},
};

TEST(OlviDeviceIdTable, ListsTheDeviceIdsOfEveryMacTypeOnceEach)
{
    static_assert(sizeof(kRowsPerType) / sizeof(kRowsPerType[0]) == fumo_num_macs - 1, "one count per MAC type");
    std::map<uint32_t, uint32_t> rows;
    std::set<uint16_t> ids;
    for (uint32_t i = 0; i < olvi_device_id_count; i++) {
        const KEP_FAMILY_DEVICE_ID_ROW &row = olvi_device_id_table[i];
        SCOPED_TRACE("device ID " + Hex(row.DeviceId));
        EXPECT_TRUE(ids.insert(row.DeviceId).second) << "listed twice";
        EXPECT_GE(row.MacType, fumo_Q17);
        EXPECT_LT(row.MacType, fumo_num_macs);
        rows[row.MacType]++;
    }
    EXPECT_EQ(228u, olvi_device_id_count);
    for (const TypeCount &c : kRowsPerType) {
        SCOPED_TRACE("MAC type " + std::to_string(c.MacType));
        EXPECT_EQ(c.Rows, rows[c.MacType]);
    }
}

TEST(OlviDeviceIdTable, RowsAreGroupedByMacTypeInAscendingOrder)
{
    for (uint32_t i = 1; i < olvi_device_id_count; i++) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_LE(olvi_device_id_table[i - 1].MacType, olvi_device_id_table[i].MacType);
    }
}

TEST(OlviSetMacType, EveryListedDeviceIdSelectsItsRowsMacType)
{
    for (uint32_t i = 0; i < olvi_device_id_count; i++) {
        const KEP_FAMILY_DEVICE_ID_ROW &row = olvi_device_id_table[i];
        SCOPED_TRACE("device ID " + Hex(row.DeviceId));
        fumo_hw hw{};
        hw.device_id = row.DeviceId;
        hw.vendor_id = KEP_VENDOR_ID;
        EXPECT_EQ(FUMO_SUCCESS, fumo_set_mac_type(&hw));
        EXPECT_EQ(row.MacType, hw.mac.type);
        EXPECT_EQ(row.MacType, olvi_mac_type_for_device_id(row.DeviceId));
    }
}

TEST(OlviSetMacType, TheVendorIdIsNotChecked)
{
    fumo_hw hw{};
    hw.device_id = olvi_device_id_table[0].DeviceId;
    hw.vendor_id = 0x1234;
    EXPECT_EQ(FUMO_SUCCESS, fumo_set_mac_type(&hw));
    EXPECT_EQ(olvi_device_id_table[0].MacType, hw.mac.type);
}

TEST(OlviSetMacType, AnUnlistedDeviceIdLeavesTheMacTypeAsItWas)
{
    struct Case {
        const char *Name;
        uint32_t Before;
    };
    const Case cases[] = {{"not set yet", fumo_undefined}, {"set before", fumo_Q60}, {"oldest MAC", fumo_Q17}};
    // A device ID that is not one of the table's.
    uint16_t unlisted = 0;
    while (olvi_mac_type_for_device_id(unlisted) != fumo_undefined) {
        unlisted++;
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fumo_hw hw{};
        hw.device_id = unlisted;
        hw.mac.type = c.Before;
        EXPECT_EQ(FUMO_ERR_MAC_INIT, fumo_set_mac_type(&hw));
        EXPECT_EQ(c.Before, hw.mac.type);
    }
}

TEST(OlviSetMacType, ANullRecordIsAParameterError) { EXPECT_EQ(FUMO_ERR_PARAM, fumo_set_mac_type(nullptr)); }

TEST(OlviLegacyRegisters, TheOldestMacsMovedRegistersAndOnlyThose)
{
    struct Case {
        uint32_t Offset;
        uint32_t Legacy;
    };
    const Case moved[] = {
        {0x2160, 0x0168}, {0x2168, 0x0160}, {0x2410, 0x8000}, {0x2418, 0x8008}, {0x2800, 0x0110},
        {0x2804, 0x0114}, {0x2808, 0x0118}, {0x2810, 0x0120}, {0x2818, 0x0128}, {0x2820, 0x0108},
        {0x2900, 0x0138}, {0x2904, 0x013C}, {0x2908, 0x0140}, {0x2910, 0x0148}, {0x2918, 0x0150},
        {0x3410, 0x8010}, {0x3418, 0x8018}, {0x3800, 0x0420}, {0x3804, 0x0424}, {0x3808, 0x0428},
        {0x3810, 0x0430}, {0x3818, 0x0438}, {0x3820, 0x0440}, {0x5200, 0x0200}, {0x5400, 0x0040},
        {0x5600, 0x0600},
    };
    for (const Case &c : moved) {
        SCOPED_TRACE("offset " + Hex(c.Offset));
        EXPECT_EQ(c.Legacy, fumo_translate_legacy_register(c.Offset));
        // The module's register routines translate too: a second pass must
        // not move the register again.
        EXPECT_EQ(c.Legacy, fumo_translate_legacy_register(fumo_translate_legacy_register(c.Offset)));
    }
    const uint32_t unchanged[] = {0x0000, 0x0008, 0x0010, 0x5404, 0x2164, 0x5B50, 0x1FFFC};
    for (uint32_t offset : unchanged) {
        SCOPED_TRACE("offset " + Hex(offset));
        EXPECT_EQ(offset, fumo_translate_legacy_register(offset));
    }
}

} // namespace
