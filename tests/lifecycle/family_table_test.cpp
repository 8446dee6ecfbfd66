// The family registration table and the families' device-ID tables in one
// shape: the rows, the order the dispatcher and the adapter list take them
// in, each family's device-ID lookup and MAC type of a configuration image,
// and the update library's per-module table, which must name the same
// families in the same order.
#include <gtest/gtest.h>

#include "dorv_devids.h"
#include "kepfamilies.h"
#include "kepvendorid.h"
#include "olvi_devids.h"
#include "sivo_devids.h"
#include "tesk_devids.h"
#include "vud_family_table.h"

namespace {

struct FamilyCase {
    KEP_MODULE_ID Module;
    const char *Name;
    uint32_t Signature;
    const KEP_FAMILY_DEVICE_ID_ROW *Table;
    uint32_t Count;
};

const FamilyCase kFamilies[] = {
    {KEP_MODULE_ID_1G, "Olvi", KEP_MODULE0_SIGNATURE, olvi_device_id_table, olvi_device_id_count},
    {KEP_MODULE_ID_10G, "Tesk", KEP_MODULE3_SIGNATURE, tesk_device_id_table, tesk_device_id_count},
    {KEP_MODULE_ID_40G, "Dorv", KEP_MODULE5_SIGNATURE, dorv_device_id_table, dorv_device_id_count},
    {KEP_MODULE_ID_100G, "Sivo", KEP_MODULE7_SIGNATURE, sivo_device_id_table, sivo_device_id_count},
};

TEST(FamilyTable, OneRowPerFamilyInModuleOrder)
{
    ASSERT_EQ(4u, KepFamilyTableRowCount);
    for (uint32_t i = 0; i < KepFamilyTableRowCount; i++) {
        const FamilyCase &c = kFamilies[i];
        SCOPED_TRACE(c.Name);
        const KEP_FAMILY_ROW &row = KepFamilyTable[i];
        EXPECT_EQ(c.Module, row.ModuleId);
        EXPECT_STREQ(c.Name, row.Name);
        EXPECT_EQ(c.Signature, row.Signature);
        ASSERT_NE(nullptr, row.Entry);
        EXPECT_EQ(row.Signature, row.Entry->GetSignature());
        EXPECT_EQ(row.Signature, _KepGetExpectedModuleSignature(row.ModuleId));
        EXPECT_EQ(&row, KepFindFamily(row.ModuleId));
        EXPECT_NE(nullptr, row.FillAdapterHooks);
    }
}

TEST(FamilyTable, NumbersWithoutAFamily)
{
    for (KEP_MODULE_ID id : {1u, 2u, 4u, 6u, 8u, 9u, 10u, KEP_MODULE_ID_NONE}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(nullptr, KepFindFamily(id));
        PCI_DEVICE image = {};
        image.VendorId = KEP_VENDOR_ID;
        image.DeviceId = sivo_device_id_table[0].DeviceId;
        EXPECT_EQ(KEP_MAC_TYPE_NONE, KepGetFamilyMacTypeFromPci(id, &image));
    }
    // The signatures of absent numbers are values no module returns.
    EXPECT_EQ(0x4B4DFF01u, _KepGetExpectedModuleSignature(1));
    EXPECT_EQ(0x4B4DFF09u, _KepGetExpectedModuleSignature(9));
    EXPECT_EQ(0u, _KepGetExpectedModuleSignature(KEP_MODULE_NUMBER_COUNT));
}

// Every family answers its device-ID lookup with the row of its own table,
// only for the maker's vendor ID, and gives the first device of its table
// the MAC type its module reports.
TEST(FamilyTable, DeviceIdLookupAndMacTypeOfEachFamily)
{
    for (uint32_t i = 0; i < KepFamilyTableRowCount; i++) {
        const FamilyCase &c = kFamilies[i];
        SCOPED_TRACE(c.Name);
        const KEP_FAMILY_ROW &row = KepFamilyTable[i];
        for (uint32_t r : {0u, c.Count / 2, c.Count - 1}) {
            SCOPED_TRACE(r);
            EXPECT_EQ(&c.Table[r], row.FindDeviceId(KEP_VENDOR_ID, c.Table[r].DeviceId));
            EXPECT_EQ(nullptr, row.FindDeviceId(0x8087, c.Table[r].DeviceId));
        }
        EXPECT_EQ(nullptr, row.FindDeviceId(KEP_VENDOR_ID, 0x0000));
        PCI_DEVICE image = {};
        image.VendorId = KEP_VENDOR_ID;
        image.DeviceId = c.Table[0].DeviceId;
        uint64_t macType = KepGetFamilyMacTypeFromPci(row.ModuleId, &image);
        EXPECT_NE(KEP_MAC_TYPE_NONE, macType);
        EXPECT_EQ(row.GetMacTypeFromPci(&image), macType);
    }
}

// The update library's side names the same families, in the same order,
// each with its filler and interface decider.
TEST(FamilyTable, UpdateLibrarySideMatchesTheCore)
{
    ASSERT_EQ(KepFamilyTableRowCount, VudFamilyFillerTableRowCount);
    for (uint32_t i = 0; i < VudFamilyFillerTableRowCount; i++) {
        SCOPED_TRACE(KepFamilyTable[i].Name);
        EXPECT_EQ(KepFamilyTable[i].ModuleId, VudFamilyFillerTable[i].ModuleId);
        EXPECT_NE(nullptr, VudFamilyFillerTable[i].Fill);
        EXPECT_NE(nullptr, VudFamilyFillerTable[i].DetermineInterface);
        EXPECT_EQ(&VudFamilyFillerTable[i], _VudFindFamilyFillers(KepFamilyTable[i].ModuleId));
    }
    EXPECT_EQ(nullptr, _VudFindFamilyFillers(KEP_MODULE_ID_NONE));
    EXPECT_EQ(nullptr, _VudFindFamilyFillers(1));
}

}  // namespace
