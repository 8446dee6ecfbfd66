// The family fillers of a device's operation table and the family deciders
// of its interface, one family per row. The 1-gigabit family shares the
// 10-gigabit decider.
#include "vud_family_table.h"

#include "kepfamilies.h"
#include "vud_dorv_image_rules.h"
#include "vud_recovery.h"
#include "vud_sivo_image_rules.h"
#include "vud_tesk_image_rules.h"
#include "vud_xol_image_rules.h"

namespace {
// The 1-gigabit filler takes no initialization flags.
uint32_t FillXol(VUD_DEVICE *Device, uint32_t) { return _VudXolInitializeTdiFunctions(Device); }
// The 40-gigabit family is driven through the generic interface.
uint32_t GenericInterface(VUD_DEVICE *, uint32_t *Kind) { return _VudGenDetermineDeviceInterface(Kind); }
}  // namespace

const VUD_FAMILY_FILLER_ROW VudFamilyFillerTable[] = {
    {KEP_MODULE_ID_1G, FillXol, _VudTeskDetermineDeviceInterface, _VudXolReadImageIdentity, &VudXolImageRules},
    {KEP_MODULE_ID_10G, _VudTeskInitializeTdiFunctions, _VudTeskDetermineDeviceInterface, _VudTeskReadImageIdentity,
     &VudTeskImageRules},
    {KEP_MODULE_ID_40G, _VudDorvInitializeTdiFunctions, GenericInterface, _VudDorvReadImageIdentity,
     &VudDorvImageRules},
    // The 100-gigabit family's images are packages, read for every family.
    {KEP_MODULE_ID_100G, _VudSivoInitializeTdiFunctions, _VudSivoDetermineDeviceInterface, nullptr,
     &VudSivoImageRules},
};

const uint32_t VudFamilyFillerTableRowCount = sizeof(VudFamilyFillerTable) / sizeof(VudFamilyFillerTable[0]);

namespace {
const VUD_FAMILY_FILLER_ROW *g_fillers = VudFamilyFillerTable;
uint32_t g_fillerCount = VudFamilyFillerTableRowCount;
}  // namespace

void VudUseFamilyFillers(const VUD_FAMILY_FILLER_ROW *Rows, uint32_t RowCount)
{
    if (Rows == nullptr || RowCount == 0) {
        Rows = VudFamilyFillerTable;
        RowCount = VudFamilyFillerTableRowCount;
    }
    g_fillers = Rows;
    g_fillerCount = RowCount;
}

const VUD_FAMILY_FILLER_ROW *_VudFindFamilyFillers(KEP_MODULE_ID ModuleId)
{
    return KepFindRowOfModule(g_fillers, g_fillerCount, ModuleId);
}
