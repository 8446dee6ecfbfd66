// J63 PHY-interface ownership: a firmware state between the PHY-control
// command that takes the interface and the one that gives it back, sent
// under Tools-ACI ownership.
#include "kepdebugcategories.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "device_priv_i.h"
#include "tesk_i.h"
#include "tesk_j63_flash_regs.h"
#include "tesk_j63_phy_ctrl.h"
#include "tesk_j63_services.h"
#include "tesk_tools_aci.h"

namespace {
// The option byte of the command: this access layer keeps no PHY-control
// option for the adapter, so none is given.
constexpr uint8_t kNoOption = 0u;
} // namespace

KEP_STATUS _KepJ63SetPhyInterfaceOwnership(KEP_ADAPTER_HANDLE Handle, bool Extra, bool Take)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (!KepIsAdapterHandleValid(Handle) || hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint8_t port = static_cast<uint8_t>(KepGetPortNumber(Handle));
    const uint8_t command =
        static_cast<uint8_t>((Take ? TESK_PHY_CONTROL_TAKE : 0u) | (Extra ? TESK_PHY_CONTROL_EXTRA : 0u));
    KEP_STATUS status = _KepTeskAcquireToolsAci(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (tesk_aci_set_phy_control(hw, port, command, kNoOption) != 0) {
        status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    (void)_KepTeskReleaseToolsAci(Handle);
    return status;
}

KEP_STATUS _KepJ63AcquirePhyInterface(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s.\n", __func__);
    const KEP_STATUS status = _KepJ63SetPhyInterfaceOwnership(Handle, false, true);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error %x during acquiring Phy Interface\n", status);
    }
    return status;
}

KEP_STATUS _KepJ63ReleasePhyInterface(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s.\n", __func__);
    const KEP_STATUS status = _KepJ63SetPhyInterfaceOwnership(Handle, false, false);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error %x during releasing Phy Interface\n", status);
    }
    return status;
}
