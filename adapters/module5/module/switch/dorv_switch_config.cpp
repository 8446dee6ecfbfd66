// The port's switch elements as the firmware reports them (read at
// bring-up), and the removal of the port MAC's own MAC/VLAN filter from
// the main VSI.
#include <cstring>

#include "dorv_i.h"
#include "dorv_services.h"
#include "dorv_switch_cmds.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepos_debug.h"
#include "kepos_memory.h"

namespace {
constexpr uint32_t kElementType = 0;
constexpr uint32_t kElementSeid = 2;
constexpr uint32_t kElementUplink = 4;
constexpr uint32_t kHeaderReported = 0;
constexpr uint32_t kHeaderTotal = 2;
constexpr uint8_t kFilterFlagPerfectMatch = 1;

KEP_STATUS Failed(struct dorv_hw *Hw, int Status)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: get switch config failed %d aq_err=%x\n", "_KepDorvGetSwitchConfiguration",
                  Status, Hw->aq.asq_last_status);
    return KEP_STATUS_ADMINQ_COMMAND_FAILED;
}
} // namespace

KEP_STATUS _KepDorvGetSwitchConfiguration(KEP_ADAPTER_HANDLE Handle)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    uint8_t page[DORV_AQ_SW_CONFIG_BUFFER_SIZE] = {};
    uint16_t next = 0;
    hw->veb_present = false;
    dorv_status shared = dorv_aq_get_switch_config(hw, page, sizeof(page), &next, nullptr);
    if (shared != DORV_SUCCESS) {
        return Failed(hw, shared);
    }
    const uint16_t reported = KepGetLe16(page + kHeaderReported);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: header: %d reported %d total\n", "_KepDorvGetSwitchConfiguration", reported,
                  KepGetLe16(page + kHeaderTotal));
    if (hw->switch_element_list != nullptr) {
        KEP_FREE(hw->switch_element_list);
        hw->switch_element_list = nullptr;
    }
    if (reported == 0) {
        return KEP_SUCCESS;
    }
    // A page holds at most this many elements behind its header.
    const uint32_t fit = (sizeof(page) - DORV_AQ_SW_CONFIG_HEADER_SIZE) / DORV_AQ_SW_CONFIG_ELEMENT_SIZE;
    const uint32_t count = reported < fit ? reported : fit;
    const uint32_t size = (count + 1) * DORV_AQ_SW_CONFIG_ELEMENT_SIZE;
    hw->switch_element_list = KEP_ALLOCATE(size);
    if (hw->switch_element_list == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    std::memcpy(hw->switch_element_list, page, size);
    KEP_STATUS result = KEP_SUCCESS;
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *element = page + DORV_AQ_SW_CONFIG_HEADER_SIZE + i * DORV_AQ_SW_CONFIG_ELEMENT_SIZE;
        const uint16_t seid = KepGetLe16(element + kElementSeid);
        const uint16_t uplink = KepGetLe16(element + kElementUplink);
        switch (element[kElementType]) {
        case DORV_AQ_SW_ELEM_TYPE_MAC:
            hw->mac_seid = seid;
            break;
        case DORV_AQ_SW_ELEM_TYPE_PF:
            hw->pf_seid = seid;
            hw->main_vsi_seid = uplink;
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "pf_seid=%d main_vsi_seid=%d\n", hw->pf_seid, hw->main_vsi_seid);
            break;
        case DORV_AQ_SW_ELEM_TYPE_VEB:
            hw->veb_seid = seid;
            hw->veb_uplink_seid = static_cast<uint16_t>(hw->pf_seid);
            hw->veb_present = true;
            break;
        case DORV_AQ_SW_ELEM_TYPE_VSI:
            hw->main_vsi_seid = seid;
            hw->vsi_info.seid = seid;
            shared = dorv_aq_get_vsi_params(hw, &hw->vsi_info, nullptr);
            if (shared != DORV_SUCCESS) {
                result = Failed(hw, shared);
            }
            hw->vsi_info.uplink_seid = uplink;
            break;
        default:
            break;
        }
    }
    return result;
}

void _KepDorvRemoveMacSaDaFilter(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (_KepDorvGetSwitchConfiguration(Handle) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: can't read switch configuration\n");
        return;
    }
    uint8_t entry[DORV_AQC_MACVLAN_ENTRY_SIZE] = {};
    if (KepReadAdapterMacAddress(Handle, entry) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: can't read MAC address from device\n");
        return;
    }
    entry[DORV_AQC_MACVLAN_FLAGS_OFFSET] = kFilterFlagPerfectMatch;
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (dorv_aq_remove_macvlan(hw, static_cast<uint16_t>(hw->main_vsi_seid), entry, 1, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: can't remove MAC/VLAN filter\n");
    }
}
