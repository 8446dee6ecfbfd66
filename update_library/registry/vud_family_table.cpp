// The rows of the families this tree has: per family the filler of a
// device's operation table, the decider of its interface, the reader of its
// images' identity and its device and image rules, one family per row (each
// family's own: families/<family>/). The 1-gigabit family shares the
// 10-gigabit decider. The registry sits above every family and the generic
// stages, which reach a family only through its row (vud_family_table.h):
// the rows in use and their look-up by module id are kept here beside them.
#include "vud_family_table.h"

#include "kepfamilies.h"
#include "vud_dorv_device.h"
#include "vud_dorv_image_rules.h"
#include "vud_gen_device.h"
#include "vud_sivo_device.h"
#include "vud_sivo_image_rules.h"
#include "vud_tesk_device.h"
#include "vud_tesk_image_rules.h"
#include "vud_xol_device.h"
#include "vud_xol_image_rules.h"

namespace {
// The 1-gigabit filler takes no initialization flags.
uint32_t FillXol(VUD_DEVICE *Device, uint32_t) { return _VudXolInitializeTdiFunctions(Device); }
// The 40-gigabit family is driven through the generic interface.
uint32_t GenericInterface(VUD_DEVICE *, uint32_t *Kind) { return _VudGenDetermineDeviceInterface(Kind); }
}  // namespace

const VUD_FAMILY_FILLER_ROW VudFamilyFillerTable[] = {
    {KEP_MODULE_ID_1G, FillXol, _VudTeskDetermineDeviceInterface, _VudXolReadImageIdentity, &VudXolDeviceRules,
     &VudXolImageRules},
    {KEP_MODULE_ID_10G, _VudTeskInitializeTdiFunctions, _VudTeskDetermineDeviceInterface, _VudTeskReadImageIdentity,
     &VudTeskDeviceRules, &VudTeskImageRules},
    {KEP_MODULE_ID_40G, _VudDorvInitializeTdiFunctions, GenericInterface, _VudDorvReadImageIdentity,
     &VudDorvDeviceRules, &VudDorvImageRules},
    // The 100-gigabit family's images are packages, read for every family.
    {KEP_MODULE_ID_100G, _VudSivoInitializeTdiFunctions, _VudSivoDetermineDeviceInterface, nullptr,
     &VudSivoDeviceRules, &VudSivoImageRules},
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
