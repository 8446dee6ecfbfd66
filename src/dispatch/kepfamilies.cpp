// The family registration table, one family per row.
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
uint64_t OlviMacTypeFromPci(const PCI_DEVICE *Image) { return _KepOlviGetMacIdFromPci(Image, nullptr); }
}  // namespace

// clang-format off
const KEP_FAMILY_ROW KepFamilyTable[] = {
    {KEP_MODULE_ID_1G,   "Olvi", KEP_MODULE0_SIGNATURE, &_KepModule0EntryInterface, olvi_find_device_id, OlviMacTypeFromPci,        _BroxOlviFillFunctionTable},
    {KEP_MODULE_ID_10G,  "Tesk", KEP_MODULE3_SIGNATURE, &_KepModule3EntryInterface, tesk_find_device_id, _KepTeskGetMacTypeFromPci, _BroxTeskFillFunctionTable},
    {KEP_MODULE_ID_40G,  "Dorv", KEP_MODULE5_SIGNATURE, &_KepModule5EntryInterface, dorv_find_device_id, _KepDorvGetMacTypeFromPci, _BroxDorvFillFunctionTable},
    {KEP_MODULE_ID_100G, "Sivo", KEP_MODULE7_SIGNATURE, &_KepModule7EntryInterface, sivo_find_device_id, _KepSivoGetMacTypeFromPci, _BroxSivoFillFunctionTable},
};
// clang-format on

const uint32_t KepFamilyTableRowCount = sizeof(KepFamilyTable) / sizeof(KepFamilyTable[0]);

const KEP_FAMILY_ROW *KepFindFamily(KEP_MODULE_ID ModuleId)
{
    return KepFindRowOfModule(KepFamilyTable, KepFamilyTableRowCount, ModuleId);
}

uint64_t KepGetFamilyMacTypeFromPci(KEP_MODULE_ID ModuleId, const PCI_DEVICE *Image)
{
    const KEP_FAMILY_ROW *family = KepFindFamily(ModuleId);
    return family != nullptr ? family->GetMacTypeFromPci(Image) : KEP_MAC_TYPE_NONE;
}
