// The family registration table, one family per row, and the list of the
// families the running program carries.
#include "kepfamilies.h"

#include "dorv_d.h"
#include "dorv_devids.h"
#include "module0.h"
#include "module3.h"
#include "module5.h"
#include "module7.h"
#include "olvi_d.h"
#include "olvi_devids.h"
#include "sivo_d.h"
#include "sivo_devids.h"
#include "tesk_d.h"
#include "tesk_devids.h"

namespace {
// Fits the two-argument lookup to the table's one-argument column; the second argument isn't
// needed here and is passed as null.
uint64_t OlviMacTypeFromPci(const PCI_DEVICE *Image) { return _KepOlviGetMacIdFromPci(Image, nullptr); }
}  // namespace

// clang-format off
const KEP_FAMILY_ROW KepFamilyTable[] = {
    {KEP_MODULE_ID_1G,   "Olvi", KEP_MODULE0_SIGNATURE, &_KepModule0EntryInterface, olvi_find_device_id, OlviMacTypeFromPci,        _BroxOlviFillFunctionTable, nullptr, nullptr, nullptr},
    {KEP_MODULE_ID_10G,  "Tesk", KEP_MODULE3_SIGNATURE, &_KepModule3EntryInterface, tesk_find_device_id, _KepTeskGetMacTypeFromPci, _BroxTeskFillFunctionTable, nullptr, nullptr, nullptr},
    {KEP_MODULE_ID_40G,  "Dorv", KEP_MODULE5_SIGNATURE, &_KepModule5EntryInterface, dorv_find_device_id, _KepDorvGetMacTypeFromPci, _BroxDorvFillFunctionTable, nullptr, nullptr, &_BroxDorvIeeeRoutines},
    {KEP_MODULE_ID_100G, "Sivo", KEP_MODULE7_SIGNATURE, &_KepModule7EntryInterface, sivo_find_device_id, _KepSivoGetMacTypeFromPci, _BroxSivoFillFunctionTable, nullptr, nullptr, nullptr},
};
// clang-format on

const uint32_t KepFamilyTableRowCount = sizeof(KepFamilyTable) / sizeof(KepFamilyTable[0]);

namespace {
// The list in use: pointer and count describe the same array and must change together. Every
// lookup by module number reads them, the dispatcher's included.
const KEP_FAMILY_ROW *g_families = KepFamilyTable;
uint32_t g_familyCount = KepFamilyTableRowCount;
}  // namespace

// Swaps the family list for the whole program. The rows are not copied, so the caller's array must
// stay alive for as long as it is in use. A null array or a count of zero brings back the built-in
// table, so the list is never set to empty.
void KepUseFamilies(const KEP_FAMILY_ROW *Rows, uint32_t RowCount)
{
    if (Rows == nullptr || RowCount == 0) {
        Rows = KepFamilyTable;
        RowCount = KepFamilyTableRowCount;
    }
    g_families = Rows;
    g_familyCount = RowCount;
}

// Returns the live list, not a copy; the count may be left out by passing null.
const KEP_FAMILY_ROW *KepGetFamilies(uint32_t *RowCount)
{
    if (RowCount != nullptr) {
        *RowCount = g_familyCount;
    }
    return g_families;
}

// Searches the list in use, so a family left out by KepUseFamilies is not found even though the
// built-in table has it.
const KEP_FAMILY_ROW *KepFindFamily(KEP_MODULE_ID ModuleId)
{
    return KepFindRowOfModule(g_families, g_familyCount, ModuleId);
}

// Finds the module by asking each module number in ascending order, then turns that number into
// its row. When two families would accept a device, the lower number wins, whatever the order of
// the rows.
const KEP_FAMILY_ROW *KepFindFamilyOfDevice(const KEP_DEVICE_LOCATION *Location)
{
    KEP_MODULE_ID id = KEP_MODULE_ID_NONE;
    return KepFindModuleForDevice(Location, &id) ? KepFindFamily(id) : nullptr;
}

uint64_t KepGetFamilyMacTypeFromPci(KEP_MODULE_ID ModuleId, const PCI_DEVICE *Image)
{
    const KEP_FAMILY_ROW *family = KepFindFamily(ModuleId);
    return family != nullptr ? family->GetMacTypeFromPci(Image) : KEP_MAC_TYPE_NONE;
}
