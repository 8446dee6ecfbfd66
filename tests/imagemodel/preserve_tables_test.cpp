// The static preservation tables: the 32 configuration records in search
// order with their array sizes, spot checks of rows of every array (so that
// a dropped, moved or changed row fails), the derived 40-gigabit arrays
// against the arrays they are derived from, the CRC areas and the minimal
// ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kepmactypes.h"
#include "vud_anvm.h"
#include "vud_dorv_preserve.h"
#include "vud_gen_preserve.h"
#include "vud_preserve.h"
#include "preserve_config_rows.h"
#include "vud_dorv_preserve_tables.h"
#include "vud_tesk_preserve_tables.h"
#include "vud_xol_preserve_tables.h"

namespace {

const VUD_DEVICE_CONFIG_RECORD &Row(uint32_t I) { return preservetest::ConfigRecord(I); }

TEST(PreserveTables, ConfigurationRecordsInSearchOrder)
{
    const struct {
        uint64_t Mac;
        uint32_t Version, Preserve, Exclude, Crc, Minimal;
    } rows[preservetest::kConfigRecordCount] = {
        {0x70003, 0, 0, 0, 0, 0},       {0x70001, 0, 0, 0, 0, 0},       {0x70002, 0, 0, 0, 0, 0},
        {0x50003, 0x1004, 79, 55, 4, 6}, {0x50003, 0x1003, 76, 55, 4, 6}, {0x50003, 0x1002, 76, 55, 4, 6},
        {0x50003, 0x1001, 75, 55, 4, 6}, {0x50001, 0x4002, 91, 55, 4, 11}, {0x50001, 0x4001, 90, 55, 4, 11},
        {0x50001, 0x4000, 88, 55, 4, 11}, {0x50001, 0x3040, 85, 55, 4, 11}, {0x50001, 0x3030, 87, 55, 4, 11},
        {0x50001, 0x3010, 85, 55, 4, 11}, {0x50001, 0x3000, 82, 55, 4, 11}, {0x50001, 0x2010, 82, 55, 4, 11},
        {0x50001, 0x2003, 80, 55, 4, 11}, {0x50001, 0x2002, 74, 55, 2, 11}, {0x50001, 0x2001, 70, 55, 2, 7},
        {0x50001, 0x2000, 57, 55, 1, 7}, {0x50001, 0x1000, 63, 55, 1, 7}, {0x30007, 0, 0, 0, 0, 0},
        {0x30005, 0, 31, 35, 1, 7},      {0x30006, 0, 31, 34, 1, 7},      {0x30004, 0, 31, 40, 1, 7},
        {0x30003, 0, 14, 8, 0, 7},       {0x30002, 0, 18, 2, 0, 7},       {0x45, 0, 16, 5, 0, 6},
        {0x43, 0, 16, 5, 0, 6},          {0x42, 0, 16, 6, 0, 6},          {0x46, 0, 8, 7, 0, 3},
        {0x48, 0, 8, 48, 0, 3},          {0x40, 0, 10, 2, 0, 3},
    };
    ASSERT_EQ(preservetest::ConfigRecords().size(), preservetest::kConfigRecordCount);
    for (uint32_t i = 0; i < preservetest::kConfigRecordCount; i++) {
        SCOPED_TRACE(testing::Message() << "row " << i);
        const VUD_DEVICE_CONFIG_RECORD &c = Row(i);
        EXPECT_EQ(c.MacType, rows[i].Mac);
        EXPECT_EQ(c.NvmStructureVersion, rows[i].Version);
        EXPECT_EQ(c.PreserveArraySize, rows[i].Preserve);
        EXPECT_EQ(c.ExcludeArraySize, rows[i].Exclude);
        EXPECT_EQ(c.CrcArraySize, rows[i].Crc);
        EXPECT_EQ(c.MinimalPreserveIdCount, rows[i].Minimal);
        EXPECT_EQ(c.PreserveArray.Allocated, 0);
        EXPECT_EQ(c.PreserveArray.Records == nullptr, rows[i].Preserve == 0);
    }
    // Shared arrays: P8 for 0x3040 and 0x3010, P10 for 0x3000 and 0x2010,
    // P16 and C5 for the three 10-gigabit types with their own excludes.
    EXPECT_EQ(Row(10).PreserveArray.Records, Row(12).PreserveArray.Records);
    EXPECT_EQ(Row(13).PreserveArray.Records, Row(14).PreserveArray.Records);
    EXPECT_EQ(Row(21).PreserveArray.Records, Row(23).PreserveArray.Records);
    EXPECT_EQ(Row(22).CrcArray, Row(23).CrcArray);
    EXPECT_NE(Row(21).ExcludeArray, Row(22).ExcludeArray);
    EXPECT_EQ(Row(26).PreserveArray.Records, Row(28).PreserveArray.Records);
    EXPECT_EQ(Row(3).ExcludeArray, Row(6).ExcludeArray);
}

struct Expected {
    uint32_t Index;
    uint32_t Id, Type, O1, O2, O3, Size;
    uint16_t Mask;
    uint32_t Attribute;
    VUD_PRESERVE_HANDLER Function;
};

void ExpectRows(const char *Name, const VUD_PRESERVE_RECORD *Records, uint32_t Count,
                std::initializer_list<Expected> Rows)
{
    for (const Expected &e : Rows) {
        SCOPED_TRACE(testing::Message() << Name << "[" << e.Index << "]");
        ASSERT_LT(e.Index, Count);
        const VUD_PRESERVE_RECORD &r = Records[e.Index];
        EXPECT_EQ(r.Id, e.Id);
        EXPECT_EQ(r.Location.Type, e.Type);
        EXPECT_EQ(r.Location.Offset1, e.O1);
        EXPECT_EQ(r.Location.Offset2, e.O2);
        EXPECT_EQ(r.Location.Offset3, e.O3);
        EXPECT_EQ(r.Location.Offset4, 0u);
        EXPECT_EQ(r.Size, e.Size);
        EXPECT_EQ(r.Mask, e.Mask);
        EXPECT_EQ(r.Attribute, e.Attribute);
        EXPECT_EQ(r.Function, e.Function);
        EXPECT_EQ(r.HasValue, 0);
        EXPECT_EQ(r.Value, 0);
    }
}

#define ROWS(array) #array, array, static_cast<uint32_t>(sizeof(array) / sizeof(array[0]))

TEST(PreserveTables, OneAndTenGigabitRows)
{
    ExpectRows(ROWS(VudPreserveP20), {{0, 2, 0, 0x0000, 0, 0, 3, 0xFFFF, 0, nullptr},
                                      {4, 11, 0, 0x0008, 0, 0, 2, 0xFFFF, 0, _VudPreservePba},
                                      {6, 31, 0, 0x0024, 0, 0, 1, 0x0780, 0, nullptr},
                                      {11, 36, 0, 0x0030, 0, 0, 7, 0xFFFF, 0, _VudQ73PreserveSetup},
                                      {15, 21, 1, 0x3D, 0, 0, 1, 0xFFFF, 0, _VudPreserveIscsi}});
    ExpectRows(ROWS(VudPreserveP21), {{2, 30, 0, 0x0024, 0, 0, 1, 0x0480, 0, nullptr},
                                      {3, 12, 1, 0x2F, 0, 0, 512, 0xFFFF, 0, _VudPreserveVPD},
                                      {5, 6, 1, 0x37, 0, 0, 3, 0xFFFF, 0, _VudPreserveAltMacAddress}});
    ExpectRows(ROWS(VudPreserveP22), {{5, 6, 1, 0x37, 0, 0, 12, 0xFFFF, 0, _VudPreserveAltMacAddress},
                                      {7, 21, 1, 0x3D, 0, 0, 1, 0xFFFF, 0, _VudPreserveIscsi}});
    // The part number of MAC type 0x40 is a plain copy.
    ExpectRows(ROWS(VudPreserveP23), {{1, 11, 0, 0x0008, 0, 0, 2, 0xFFFF, 0, nullptr},
                                      {2, 32, 0, 0x0014, 0, 0, 1, 0x0480, 0, nullptr},
                                      {9, 21, 1, 0x3D, 0, 0, 1, 0xFFFF, 0, _VudPreserveIscsi}});
    ExpectRows(ROWS(VudPreserveP18), {{0, 9, 1, 0x06, 0x11, 0, 3, 0xFFFF, 0, nullptr},
                                      {1, 38, 1, 0x07, 1, 0, 1, 0x0100, 0, nullptr},
                                      {13, 30, 0, 0x0038, 0, 0, 1, 0x0003, 0, nullptr}});
    // P19: P18 with the LESM words after id 3.
    ExpectRows(ROWS(VudPreserveP19), {{4, 3, 1, 0x0A, 1, 0, 3, 0xFFFF, 0, nullptr},
                                      {5, 212, 2, 0x0F, 2, 2, 1, 0xFFFF, 0, _VudTeskPreserveLesm},
                                      {8, 215, 2, 0x0F, 2, 7, 1, 0xFFFF, 0, _VudTeskPreserveLesm},
                                      {9, 11, 0, 0x0015, 0, 0, 2, 0xFFFF, 0, _VudPreservePba},
                                      {17, 30, 0, 0x0038, 0, 0, 1, 0x0003, 0, nullptr}});
    ExpectRows(ROWS(VudPreserveP16), {{0, 159, 0, 0x0001, 0, 0, 1, 0x8F0A, 0, nullptr},
                                      {15, 190, 2, 0x0F, 2, 0, 1, 0xFFFF, 0, _VudPreserveSection},
                                      {20, 66, 0, 0x0010, 0, 0, 1, 0xFFFF, 0, nullptr},
                                      {27, 12, 1, 0x2F, 0, 0, 512, 0xFFFF, 0, _VudPreserveVPD},
                                      {30, 30, 0, 0x0038, 0, 0, 1, 0x01EF, 0, nullptr}});
}

TEST(PreserveTables, FortyGigabitRows)
{
    ExpectRows(ROWS(VudPreserveP5),
               {{0, 141, 5, 0x07, 1, 0, 1, 0x0001, 0, _VudPreserveModule2DataLow},
                {3, 41, 4, 0x07, 0x0B, 0, 4, 0xFFFF, 0, _VudDorvPreservePortMacAddress},
                {17, 139, 1, 0x09, 1, 0, 1, 0xFFFF, 0, _VudDorvPreserveNvmRecord},
                {18, 140, 1, 0x09, 0, 0, 1, 0xFFFF, 0, _VudDorvPreserveModuleOuiBytes},
                {23, 52, 2, 0x0E, 7, 8, 5, 0xFFFF, 0, nullptr},
                {38, 70, 0, 0x0034, 0, 0, 2, 0xFFFF, 0, _VudDorvPreserveETrackId},
                {49, 93, 2, 0x48, 5, 0, 1, 0xFFFF, 0, _VudDorvPreservePfAllocations},
                {51, 95, 1, 0x48, 7, 0, 1, 0xFFFF, 0, nullptr},
                {66, 110, 1, 0x48, 0x16, 0, 1, 0xFFFF, 0, nullptr},
                {69, 113, 2, 0x48, 0x19, 0, 1, 0xFFFF, 1, _VudDorvPreservePhyCapability},
                {76, 120, 2, 0x48, 0x1C, 8, 1, 0x0800, 0, _VudDorvPreserveCustom3},
                {77, 121, 1, 0x48, 0x1D, 0, 8, 0x0F0F, 0, nullptr},
                {81, 125, 2, 0x48, 0x28, 0, 1, 0xFFFF, 0, _VudDorvPreservePhyMapping},
                {86, 235, 2, 0x48, 0x2B, 0, 1, 0xFFFF, 1, _VudPreserveSection},
                {88, 130, 1, 0x49, 0, 0, 1, 0xFFFF, 0, _VudDorvPreserveFeatureConfig},
                {90, 228, 1, 0x4F, 7, 0, 1, 0xC000, 0, nullptr}});
    ExpectRows(ROWS(VudPreserveP1),
               {{0, 141, 5, 0x07, 1, 0, 0, 0x0001, 0, _VudPreserveModule2DataLow},
                {12, 139, 1, 0x09, 1, 0, 1, 0xFFFF, 0, nullptr},
                {14, 48, 2, 0x0E, 3, 0, 0, 0xFFFF, 0, _VudPreserveSection},
                {20, 65, 2, 0x0F, 6, 7, 1, 0xFFFF, 0, nullptr},
                {28, 207, 0, 0x002C, 0, 0, 1, 0x0010, 0, nullptr},
                {61, 113, 2, 0x48, 0x19, 0, 0, 0xFFFF, 1, _VudYthPreservePhyCapability},
                {78, 132, 1, 0x4E, 0, 0, 0, 0xFFFF, 0, _VudPreserveSection}});
    // P2: P1's records with the PHY capability sections plain and 204-206
    // one word higher.
    ExpectRows(ROWS(VudPreserveP2), {{60, 113, 2, 0x48, 0x19, 0, 0, 0xFFFF, 0, _VudPreserveSection},
                                     {71, 204, 1, 0x48, 0x2E, 0, 1, 0xFFFF, 0, nullptr},
                                     {73, 206, 1, 0x48, 0x30, 0, 1, 0xFFFF, 0, nullptr}});
    ExpectRows(ROWS(VudPreserveP3), {{71, 204, 1, 0x48, 0x2D, 0, 1, 0xFFFF, 0, nullptr}});
    // P7: 68 after 67.
    ExpectRows(ROWS(VudPreserveP7), {{30, 67, 0, 0x0019, 0, 0, 1, 0x000F, 0, nullptr},
                                     {31, 68, 1, 0x26, 0, 0, 4, 0xFFFF, 0, nullptr}});
    ExpectRows(ROWS(VudPreserveP13), {{29, 71, 1, 0x38, 0x28, 0, 1, 0xFFFF, 0, _VudPreserveModule2},
                                      {30, 77, 1, 0x38, 0x67, 0, 2, 0xFFFF, 0, nullptr}});
    ExpectRows(ROWS(VudPreserveP14), {{36, 99, 1, 0x48, 0x09, 0, 1, 0xFFFF, 0, nullptr},
                                      {42, 111, 2, 0x48, 0x0F, 0, 1, 0xFFFF, 0, _VudPreserveSection},
                                      {44, 113, 2, 0x48, 0x11, 0, 1, 0xFFFF, 0, _VudDorvPreservePhyCapability},
                                      {48, 117, 2, 0x48, 0x11, 8, 1, 0x0800, 0, _VudDorvPreserveCustom3},
                                      {52, 121, 1, 0x48, 0x15, 0, 8, 0x0F0F, 0, nullptr},
                                      {56, 125, 2, 0x48, 0x20, 0, 1, 0xFFFF, 0, _VudDorvPreservePhyMapping}});
    ExpectRows(ROWS(VudPreserveP15), {{32, 144, 1, 0x38, 0x93, 0, 1, 0x0003, 0, _VudPreserveModule2DataLow},
                                      {33, 146, 1, 0x3B, 0x155, 0, 1, 0x0F00, 0, _VudPreserveModule2DataLow},
                                      {34, 145, 1, 0x3C, 1, 0, 1, 0x0003, 0, _VudPreserveModule2DataLow},
                                      {38, 92, 2, 0x48, 5, 0, 1, 0xFFFF, 0, _VudDorvPreservePfAllocations}});
}

std::vector<uint32_t> Ids(const VUD_PRESERVE_RECORD *Records, uint32_t Count)
{
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < Count; i++) {
        ids.push_back(Records[i].Id);
    }
    return ids;
}
#define IDS(array) Ids(array, static_cast<uint32_t>(sizeof(array) / sizeof(array[0])))

std::vector<uint32_t> Without(std::vector<uint32_t> Ids, std::initializer_list<uint32_t> Drop)
{
    Ids.erase(std::remove_if(Ids.begin(), Ids.end(),
                             [&](uint32_t Id) { return std::find(Drop.begin(), Drop.end(), Id) != Drop.end(); }),
              Ids.end());
    return Ids;
}

TEST(PreserveTables, DerivedFortyGigabitArraysFollowTheirBase)
{
    std::vector<uint32_t> p6 = Without(IDS(VudPreserveP5), {235});
    EXPECT_EQ(IDS(VudPreserveP6), p6);
    std::vector<uint32_t> p7 = Without(p6, {129, 64, 228});
    p7.insert(std::find(p7.begin(), p7.end(), 67u) + 1, 68u);
    EXPECT_EQ(IDS(VudPreserveP7), p7);
    std::vector<uint32_t> p8 = Without(p7, {87, 91, 128});
    EXPECT_EQ(IDS(VudPreserveP8), p8);
    EXPECT_EQ(IDS(VudPreserveP9), Without(p7, {128}));
    std::vector<uint32_t> p10 = Without(p8, {63, 86, 90});
    EXPECT_EQ(IDS(VudPreserveP10), p10);
    std::vector<uint32_t> p11 = Without(p10, {126, 127});
    EXPECT_EQ(IDS(VudPreserveP11), p11);
    EXPECT_EQ(IDS(VudPreserveP12), Without(p11, {141, 144, 145, 146, 139, 140}));
    EXPECT_EQ(IDS(VudPreserveP3), IDS(VudPreserveP2));
    EXPECT_EQ(IDS(VudPreserveP4), Without(IDS(VudPreserveP2), {207}));
    // Outside the notes, a derived record is its base's record.
    auto same = [](const VUD_PRESERVE_RECORD *Derived, uint32_t Count, const VUD_PRESERVE_RECORD *Base,
                   uint32_t BaseCount, std::initializer_list<uint32_t> Changed) {
        for (uint32_t i = 0; i < Count; i++) {
            if (std::find(Changed.begin(), Changed.end(), Derived[i].Id) != Changed.end()) {
                continue;
            }
            const VUD_PRESERVE_RECORD *base = nullptr;
            for (uint32_t j = 0; j < BaseCount && base == nullptr; j++) {
                base = Base[j].Id == Derived[i].Id ? &Base[j] : nullptr;
            }
            SCOPED_TRACE(testing::Message() << "id " << Derived[i].Id);
            ASSERT_NE(base, nullptr);
            EXPECT_EQ(0, std::memcmp(base, &Derived[i], sizeof(VUD_PRESERVE_RECORD)));
        }
    };
    same(VudPreserveP12, 74, VudPreserveP5, 91, {68});
    same(VudPreserveP9, 87, VudPreserveP5, 91, {68});
    same(VudPreserveP4, 75, VudPreserveP1, 79, {113, 114, 115, 116});
    same(VudPreserveP2, 76, VudPreserveP1, 79, {113, 114, 115, 116, 204, 205, 206});
    same(VudPreserveP15, 63, VudPreserveP5, 91,
         {71, 77, 99, 100, 103, 104, 107, 108, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124,
          125, 144, 145, 146, 92});
}

TEST(PreserveTables, ExcludeRows)
{
    ExpectRows(ROWS(VudExcludeX2), {{0, 131, 1, 0x4D, 0, 0, 1, 0xFFFF, 0, _VudPreserveAnvmConfig},
                                    {1, 158, 0, 0x0000, 0, 0, 1, 0xFFFF, 0, nullptr},
                                    {15, 134, 1, 0x0A, 0, 0, 1, 0xFFFF, 0x40000000, _VudPreserveSection},
                                    {23, 0, 0, 0x0034, 0, 0, 2, 0xFFFF, 0, nullptr},
                                    {53, 246, 0, 0x0074, 0, 0, 139, 0xFFFF, 0, nullptr},
                                    {54, 0, 0, 0x7000, 0, 0, 4096, 0xFFFF, 0, nullptr}});
    ExpectRows(ROWS(VudExcludeX1), {{8, 226, 1, 0x08, 0x24, 0, 34, 0xFFFF, 0, nullptr},
                                    {17, 28, 0, 0x0033, 0, 0, 1, 0xC03F, 0, nullptr},
                                    {54, 0, 0, 0x7000, 0, 0, 4096, 0xFFFF, 0, nullptr}});
    ExpectRows(ROWS(VudExcludeX5), {{1, 0, 0, 0x0001, 0, 0, 1, 0x73F5, 0, nullptr},
                                    {3, 244, 1, 0x02, 0, 0, 1, 0xFFFF, 0, _VudPreserveSection},
                                    {22, 200, 1, 0x0E, 0, 0, 1, 0xFFFF, 0, _VudPreserveSection},
                                    {39, 0, 0, 0x0050, 0, 0, 1, 0xFFFF, 0, nullptr}});
    // X3: X5 with another mask on word 1, 196 after word 4, four entries fewer.
    ExpectRows(ROWS(VudExcludeX3), {{1, 0, 0, 0x0001, 0, 0, 1, 0x70F5, 0, nullptr},
                                    {2, 195, 1, 0x03, 0, 0, 1, 0xFFFF, 0, _VudPreserveSection},
                                    {4, 196, 1, 0x04, 0, 0, 1, 0xFFFF, 0, _VudPreserveSection},
                                    {34, 0, 0, 0x0050, 0, 0, 1, 0xFFFF, 0, nullptr}});
    ExpectRows(ROWS(VudExcludeX4), {{30, 0, 0, 0x0049, 0, 0, 1, 0xFFFF, 0, nullptr},
                                    {31, 189, 0, 0x004D, 0, 0, 1, 0xFFFF, 0, nullptr},
                                    {33, 0, 0, 0x0050, 0, 0, 1, 0xFFFF, 0, nullptr}});
    ExpectRows(ROWS(VudExcludeX10), {{14, 0, 0, 0x0022, 0, 0, 1, 0xFFFF, 0, nullptr},
                                     {20, 0, 0, 0x0028, 0, 0, 1, 0xFFFF, 0, nullptr},
                                     {25, 0, 1, 0x2F, 0, 0, 2, 0xFFFF, 0, nullptr},
                                     {29, 6, 1, 0x37, 0, 0, 12, 0xFFFF, 0, _VudPreserveAltMacAddress},
                                     {47, 0, 0, 0x07F1, 0, 0, 1, 0xFFFF, 0, nullptr}});
    ExpectRows(ROWS(VudExcludeX9), {{0, 0, 0, 0x000A, 0, 0, 1, 0x1001, 0, nullptr},
                                    {6, 0, 1, 0x37, 0, 0, 3, 0xFFFF, 0, nullptr}});
    ExpectRows(ROWS(VudExcludeX7), {{0, 0, 0, 0x0000, 0, 0, 1, 0x0F00, 0, nullptr}});
    // X12 (the Q64's): bit 15 of word 3, which its checksum update sets, then X8.
    ExpectRows(ROWS(VudExcludeX12), {{0, 0, 0, 0x0003, 0, 0, 1, 0x8000, 0, nullptr},
                                     {1, 0, 0, 0x0012, 0, 0, 1, 0x3C00, 0, nullptr},
                                     {5, 0, 0, 0x013F, 0, 0, 1, 0xFFFF, 0, nullptr}});
    for (uint32_t i = 0; i < 5; i++) {
        EXPECT_EQ(0, std::memcmp(&VudExcludeX8[i], &VudExcludeX12[i + 1], sizeof(VUD_PRESERVE_RECORD))) << i;
    }
    EXPECT_EQ(Row(26).ExcludeArray, VudExcludeX8);
    EXPECT_EQ(Row(27).ExcludeArray, VudExcludeX8);
    EXPECT_EQ(Row(28).ExcludeArray, VudExcludeX12);
}

TEST(PreserveTables, CrcAreasAndMinimalIds)
{
    auto area = [](const VUD_NVM_LOCATION &L) {
        return std::to_string(L.Type) + ":" + std::to_string(L.Offset1) + "+" + std::to_string(L.Offset2) + "+" +
               std::to_string(L.Offset3);
    };
    auto areas = [&](uint32_t R) {
        std::vector<std::string> out;
        for (uint32_t i = 0; i < Row(R).CrcArraySize; i++) {
            out.push_back(area(Row(R).CrcArray[i]));
        }
        return out;
    };
    EXPECT_EQ(areas(3), (std::vector<std::string>{"1:9+0+0", "2:14+7+0", "2:14+8+0", "2:15+6+0"}));
    EXPECT_EQ(areas(7), (std::vector<std::string>{"1:9+0+0", "1:14+0+0", "2:14+7+0", "2:15+6+0"}));
    EXPECT_EQ(areas(16), (std::vector<std::string>{"2:14+7+0", "2:15+6+0"}));
    EXPECT_EQ(areas(19), (std::vector<std::string>{"2:14+7+0"}));
    EXPECT_EQ(areas(21), (std::vector<std::string>{"2:15+4+0"}));
    auto ids = [](uint32_t R) {
        const VUD_DEVICE_CONFIG_RECORD &c = Row(R);
        return std::vector<uint32_t>(c.MinimalPreserveIds, c.MinimalPreserveIds + c.MinimalPreserveIdCount);
    };
    EXPECT_EQ(ids(3), (std::vector<uint32_t>{44, 45, 41, 11, 111, 112}));
    EXPECT_EQ(ids(7), (std::vector<uint32_t>{44, 45, 41, 79, 80, 81, 82, 11, 7, 111, 112}));
    EXPECT_EQ(ids(17), (std::vector<uint32_t>{44, 45, 41, 11, 7, 111, 112}));
    EXPECT_EQ(ids(24), (std::vector<uint32_t>{9, 2, 3, 11, 8, 7, 6}));
    EXPECT_EQ(ids(25), ids(24));
    EXPECT_EQ(ids(26), (std::vector<uint32_t>{2, 3, 4, 5, 11, 6}));
    EXPECT_EQ(ids(31), (std::vector<uint32_t>{1, 11, 6}));
}

TEST(PreserveTables, RulesModuleFunctionNumbers)
{
    const VUD_PRESERVE_HANDLER expected[] = {
        nullptr,
        _VudPreserveModule2DataLow,
        _VudDorvPreservePortMacAddress,
        _VudPreserveModule2,
        _VudDorvPreserveGuardedRecord,
        _VudDorvPreserveModuleOuiBytes,
        _VudPreserveSection,
        _VudPreservePba,
        _VudPreserveIscsi,
        _VudPreserveVPD,
        _VudDorvPreserveETrackId,
        _VudDorvPreservePfAllocations,
        _VudDorvPreservePhyCapability,
        _VudDorvPreserveCustom3,
        _VudDorvPreservePhyMapping,
        _VudDorvPreserveFeatureConfig,
        _VudYthPreservePhyCapability,
        nullptr,
    };
    for (uint32_t n = 0; n < sizeof(expected) / sizeof(expected[0]); n++) {
        SCOPED_TRACE(testing::Message() << "number " << n);
        EXPECT_EQ(_VudGetPreserveHandlerByNumber(_VudFindImageRulesOfModule(KEP_MODULE_ID_40G), n), expected[n]);
    }
}

}  // namespace
