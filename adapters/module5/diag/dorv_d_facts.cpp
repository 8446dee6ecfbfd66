// The 40-gigabit diagnostics' device-ID groups and the facts of an opened
// node they decide by.
#include "dorv_d_facts.h"

#include "broxfamilyhooks.h"

#include "dorv_i.h"
#include "kepoffload.h"

namespace {

// clang-format off
constexpr BROX_DEVICE_ID_BITS kGroups[] = {
    {0x1586, DORV_DIAG_BASE_T_CONTROLLER},
    {0x1589, DORV_DIAG_BASE_T_QUAD},
    {0x158A, DORV_DIAG_25G},
    {0x158B, DORV_DIAG_25G},
    {0x15FF, DORV_DIAG_LATER_BASE_T},
    {0x101F, DORV_DIAG_LATER_BASE_T},
    {0x0DD2, DORV_DIAG_LATER_BASE_T},
    {0x37D1, DORV_DIAG_GEN2_1G},
    {0x37D2, DORV_DIAG_GEN2_BASE_T},
    {0x37D3, DORV_DIAG_GEN2_SFP},
};
// clang-format on

constexpr uint32_t kNparEnabled = 1;

}  // namespace

uint32_t _BroxDorvDeviceGroups(uint16_t DeviceId) { return _BroxDeviceIdBits(kGroups, DeviceId); }

DORV_DIAG_FACTS _BroxDorvGetFacts(BROX_ADAPTER_NODE *Node)
{
    DORV_DIAG_FACTS facts = {};
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (handle == nullptr) {
        return facts; // a node whose adapter is not open yet has no facts to give
    }
    facts.MacType = KepGetMacType(handle);
    const struct dorv_hw *hw = _KepDorvHw(handle);
    if (hw != nullptr) {
        facts.DeviceId = hw->device_id;
        facts.NparEnabled = hw->dev_caps.npar_enable == kNparEnabled;
        facts.ParvelMode = hw->dev_caps.parvel_mode;
    }
    return facts;
}
