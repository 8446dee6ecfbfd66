// The 10-gigabit diagnostics' device-ID roles and the facts of an opened
// node they decide by.
#include "tesk_d_facts.h"

#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "tesk_i.h"

namespace {

struct RoleRow {
    uint16_t DeviceId;
    uint32_t Roles;
};

// clang-format off
constexpr RoleRow kRoles[] = {
    {0x1558, TESK_DIAG_QUAD_BASE_T},
    {0x10F8, TESK_DIAG_NO_TIME_SYNC},
    {0x1514, TESK_DIAG_NO_TIME_SYNC},
    {0x1560, TESK_DIAG_EXTRA_PHY_LOOPBACK},
    {0x15D1, TESK_DIAG_EXTRA_PHY_LOOPBACK},
    {0x15AC, TESK_DIAG_VARIANT},
    {0x15AD, TESK_DIAG_VARIANT},
};
// clang-format on

}  // namespace

uint32_t _BroxTeskDeviceRoles(uint16_t DeviceId)
{
    for (const RoleRow &row : kRoles) {
        if (row.DeviceId == DeviceId) {
            return row.Roles;
        }
    }
    return 0;
}

TESK_DIAG_FACTS _BroxTeskGetFacts(BROX_ADAPTER_NODE *Node)
{
    TESK_DIAG_FACTS facts = {};
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    facts.MacType = KepGetMacType(handle);
    facts.MediaType = KepGetMediaType(handle);
    (void)KepGetSupportedPhysicalLayer(handle, &facts.PhysicalLayers);
    facts.NodeDeviceId = Node->PciDevice.DeviceId;
    const tesk_hw *hw = _KepTeskGetHw(handle);
    if (hw != nullptr) {
        facts.PhyType = hw->phy.type;
        facts.Variant = (_BroxTeskDeviceRoles(hw->device_id) & TESK_DIAG_VARIANT) != 0;
    }
    return facts;
}
