// PHY loopback of the J63 through its firmware: a PHY configuration of the
// loopback PHY type, the loopback command, then the link information
// polled until its loopback bit follows.
#include "kepdebugcategories.h"
#include "tesk_loopback_variants.h"

#include "device_priv_i.h"
#include "kephandle.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "tesk_i.h"
#include "tesk_j63_link.h"
#include "tesk_j63_phy_ctrl.h"
#include "tesk_tools_aci.h"

namespace {
constexpr uint8_t kReportDefault = 4;
constexpr uint8_t kLoopbackCaps = 0x28;     // capability bits 3 and 5
constexpr uint64_t kLoopbackPhyType = 0x4;  // PHY type bit 2
constexpr uint8_t kLinkLoopbackBit = 0x1;   // bit 0 of the link information's loopback byte
constexpr uint32_t kPolls = 10, kPollMs = 1000;

KEP_STATUS Checked(KEP_ADAPTER_HANDLE Handle, tesk_hw **Hw)
{
    KepDebugPrint(KEP_DEBUG_FLASH, "Entering %s\n", "_KepJ63PhyLoopback");
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    *Hw = _KepTeskGetHw(Handle);
    if (*Hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid hardware pointer\n");
        return KEP_INVALID_PARAMETER;
    }
    return KEP_SUCCESS;
}

// Polls the link information until the loopback bit is On.
KEP_STATUS AwaitLoopback(tesk_hw *Hw, bool On, const char *ReadFailed, const char *Never)
{
    for (uint32_t poll = 0; poll < kPolls; poll++) {
        tesk_link_status link = {};
        if (tesk_aci_get_link_info(Hw, true, &link) != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "%s", ReadFailed);
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        if (((link.cfg & kLinkLoopbackBit) != 0) == On) {
            return KEP_SUCCESS;
        }
        KepDelayMilliseconds(kPollMs);
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "%s", Never);
    return KEP_STATUS_CONFIGURATION_FAILED;
}

// Work(hw) on a checked handle under the tools queue.
template <typename Step>
KEP_STATUS UnderTools(KEP_ADAPTER_HANDLE Handle, Step Work)
{
    tesk_hw *hw = nullptr;
    const KEP_STATUS checked = Checked(Handle, &hw);
    if (checked != KEP_SUCCESS) {
        return checked;
    }
    TeskToolsAciHold tools(Handle);
    if (!tools.Ok()) {
        return tools.Status();
    }
    return Work(hw);
}
} // namespace

KEP_STATUS _KepJ63ApplyPhyLoopbackMode(KEP_ADAPTER_HANDLE Handle)
{
    return UnderTools(Handle, [&](tesk_hw *hw) {
        tesk_aci_get_phy_caps_data caps = {};
        if (tesk_aci_get_phy_caps(hw, false, kReportDefault, &caps) != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to get PHY capabilities\n");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        tesk_aci_set_phy_cfg_data cfg = {};
        tesk_copy_phy_caps_to_cfg(&caps, &cfg);
        cfg.caps |= kLoopbackCaps;
        if ((caps.phy_type_low & kLoopbackPhyType) == 0) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to configure PHY type\n");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        cfg.phy_type_low = kLoopbackPhyType;
        cfg.phy_type_high = 0;
        if (tesk_aci_set_phy_cfg(hw, &cfg) != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to set PHY configuration\n");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        KepDebugPrint(KEP_DEBUG_FLASH, "Setting up PHY Loopback with admin command\n");
        if (tesk_aci_set_phy_loopback(hw, true) != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to set PHY loopback with admin command\n");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        return AwaitLoopback(hw, true, "ERROR: Failed to check if PHY loopback was enabled\n",
                             "ERROR: PHY loopback was not set\n");
    });
}

KEP_STATUS _KepJ63RevertPhyLoopbackMode(KEP_ADAPTER_HANDLE Handle)
{
    return UnderTools(Handle, [&](tesk_hw *hw) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Disabling PHY Loopback with admin command\n");
        if (tesk_aci_set_phy_loopback(hw, false) != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to disable PHY loopback with admin command\n");
            return KEP_STATUS_ADMINQ_COMMAND_FAILED;
        }
        return AwaitLoopback(hw, false, "ERROR: Failed to check if PHY loopback was disabled\n",
                             "ERROR: PHY loopback was not cleared\n");
    });
}
