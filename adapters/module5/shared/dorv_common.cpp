// Shared-code initialization: the MAC type of the PCI identity, the port
// and PF identity, the slow-platform flag, and the capability flags word
// derived from the MAC type and the firmware API version.
#include "dorv_common.h"

#include "dorv_nvm.h"
#include "dorv_osdep.h"
#include "kepvendorid.h"

namespace {
constexpr uint32_t kPortNumberMask = 0x3;
constexpr uint32_t kPfIdAriMask = 0xFF;
constexpr uint32_t kPfIdMask = 0x7;
constexpr uint32_t kCapsupAriEnable = 0x10;
// Devices (emulation platforms) that need the slow-platform waits.
constexpr uint16_t kSlowPlatformIds[] = {0x154B, 0x154C, 0xF0A2, 0xF0A3};

bool IsSlowPlatform(uint16_t deviceId)
{
    for (uint16_t id : kSlowPlatformIds) {
        if (id == deviceId) {
            return true;
        }
    }
    return false;
}

// Firmware API at least major.minor.
bool ApiAtLeast(const struct dorv_hw *hw, uint16_t major, uint16_t minor)
{
    return hw->aq.api_maj_ver > major || (hw->aq.api_maj_ver == major && hw->aq.api_min_ver >= minor);
}
} // namespace

dorv_status dorv_set_mac_type(struct dorv_hw *hw)
{
    dorv_debug_print(hw, DORV_DEBUG_INIT, "Entering %s\n", __func__);
    dorv_status status = DORV_SUCCESS;
    if (hw->vendor_id != KEP_VENDOR_ID) {
        status = DORV_ERR_DEVICE_NOT_SUPPORTED;
    } else {
        hw->mac_type = dorv_mac_type_for_device_id(hw->vendor_id, hw->device_id);
    }
    dorv_debug_print(hw, DORV_DEBUG_INIT, "%s: dorv_set_mac_type found mac: %d, returns: %d\n", __func__,
                     static_cast<int>(hw->mac_type), status);
    return status;
}

dorv_status dorv_init_shared_code(struct dorv_hw *hw)
{
    dorv_debug_print(hw, DORV_DEBUG_INIT, "Entering %s\n", __func__);
    (void)dorv_set_mac_type(hw);
    if (hw->mac_type != DORV_MAC_GENERATION_1 && hw->mac_type != DORV_MAC_GENERATION_2) {
        return DORV_ERR_DEVICE_NOT_SUPPORTED;
    }
    hw->get_link_info = true;
    hw->port = static_cast<uint8_t>(dorv_rd32(hw, DORV_PFGEN_PORTNUM) & kPortNumberMask);
    uint32_t functionId = dorv_rd32(hw, DORV_PF_FUNC_RID);
    bool ari = (dorv_rd32(hw, DORV_GLPCI_CAPSUP) & kCapsupAriEnable) != 0;
    hw->pf_id = static_cast<uint8_t>(functionId & (ari ? kPfIdAriMask : kPfIdMask));
    hw->fpga_platform = IsSlowPlatform(hw->device_id);
    return dorv_init_nvm(hw);
}

void dorv_set_hw_flags(struct dorv_hw *hw)
{
    hw->flags = 0;
    if (hw->mac_type == DORV_MAC_GENERATION_1 && ApiAtLeast(hw, 1, 7)) {
        hw->flags |= DORV_HW_FLAG_AQ_PHY_ACCESS_CAPABLE | DORV_HW_FLAG_FW_LLDP_STOPPABLE |
                     DORV_HW_FLAG_802_1AD_CAPABLE;
    }
    if (hw->mac_type == DORV_MAC_GENERATION_2) {
        hw->flags |= DORV_HW_FLAG_AQ_SRCTL_ACCESS_ENABLE | DORV_HW_FLAG_NVM_READ_REQUIRES_LOCK;
        if (ApiAtLeast(hw, 1, 6)) {
            hw->flags |= DORV_HW_FLAG_FW_LLDP_STOPPABLE;
        }
        if (ApiAtLeast(hw, 1, 9)) {
            hw->flags |= DORV_HW_FLAG_AQ_PHY_ACCESS_CAPABLE;
        }
        if (ApiAtLeast(hw, 1, 10)) {
            hw->flags |= DORV_HW_FLAG_X722_FEC_REQUEST_CAPABLE;
        }
    }
    if (ApiAtLeast(hw, 1, 5)) {
        hw->flags |= DORV_HW_FLAG_NVM_READ_REQUIRES_LOCK;
    }
    if (ApiAtLeast(hw, 1, 8)) {
        hw->flags |= DORV_HW_FLAG_FW_LLDP_PERSISTENT | DORV_HW_FLAG_DROP_MODE;
    }
    if (ApiAtLeast(hw, 1, 9)) {
        hw->flags |= DORV_HW_FLAG_AQ_PHY_ACCESS_EXTENDED;
    }
}
