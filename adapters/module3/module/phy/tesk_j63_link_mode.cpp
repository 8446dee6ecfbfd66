// The J63 link mode through the firmware: the mode read from the PHY type
// the link information reports, and set by writing the mode's PHY types
// into the PHY configuration. One table of modes and their PHY-type masks
// serves both ways and the list of supported modes.
#include <bit>

#include "kepdebugcategories.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "kepstatus.h"
#include "tesk_i.h"
#include "tesk_i_link.h"
#include "tesk_j63_link.h"
#include "tesk_link_mode.h"
#include "tesk_tools_aci.h"

namespace {
// Copper and SGMII are set with all their types and read from any one of
// them; the other modes are one type each.
constexpr TeskJ63LinkModeMask kJ63ModeMasks[] = {
    {2, 0x109D, true},     {3, 0x42, true},        {13, 0x20, false},    {62, 0x100, false},  {26, 0x200, false},
    {64, 0x400, false},    {63, 0x800, false},     {16, 0x2000, false},  {35, 0x4000, false}, {33, 0x8000, false},
    {17, 0x10000, false},  {58, 0x20000, false},   {59, 0x40000, false},
};

bool Reads(const TeskJ63LinkModeMask &Row, uint64_t PhyTypeLow)
{
    if (Row.AnyOne) {
        return std::popcount(PhyTypeLow) == 1 && (PhyTypeLow & Row.Mask) != 0;
    }
    return PhyTypeLow == Row.Mask;
}
} // namespace

const TeskJ63LinkModeMask *_KepJ63LinkModeMasks(uint32_t *Count)
{
    *Count = static_cast<uint32_t>(sizeof kJ63ModeMasks / sizeof kJ63ModeMasks[0]);
    return kJ63ModeMasks;
}

void _KepJ63PrintLinkInfo(const tesk_link_status &Info)
{
    KepDebugPrint(KEP_DEBUG_GET_LINK, "Current SC link status:\n");
    KepDebugPrint(KEP_DEBUG_GET_LINK,
                  "\tphy_type_low: 0x%llx\n\tphy_type_high: 0x%llx\n\ttopo_media_conflict: 0x%hhx\n"
                  "\tmax_frame_size: 0x%hx\n\tlink_speed: 0x%hx\n\treq_speeds: 0x%hx \n",
                  static_cast<unsigned long long>(Info.phy_type_low), static_cast<unsigned long long>(Info.phy_type_high),
                  Info.topo_media_conflict, Info.max_frame_size, Info.link_speed, Info.req_speeds);
    KepDebugPrint(KEP_DEBUG_GET_LINK,
                  "\tlse_ena: 0x%hhx\n\tlink_info: 0x%hhx\n\tan_info: 0x%hhx\n\text_info: 0x%hhx\n"
                  "\tfec_info: 0x%hhx\n\tpacing: 0x%hhx \n",
                  Info.lse_ena, Info.link_info, Info.an_info, Info.ext_info, Info.fec_info, Info.pacing);
}

uint32_t _KepJ63GetLinkMode(KEP_ADAPTER_HANDLE Handle)
{
    const uint32_t unknown = _KepTeskRegisteredLinkMode(KEP_LINK_MODE_UNKNOWN);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return unknown;
    }
    TeskToolsAciHold tools(Handle);
    if (!tools.Ok()) {
        return unknown;
    }
    hw->j63_phy.get_link_info = true;
    tesk_link_status info = {};
    if (tesk_aci_get_link_info(hw, true, &info) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_GET_LINK, "Couldn't get link info.\n");
        return unknown;
    }
    _KepJ63PrintLinkInfo(info);
    for (const TeskJ63LinkModeMask &row : kJ63ModeMasks) {
        if (Reads(row, info.phy_type_low)) {
            return _KepTeskRegisteredLinkMode(row.Code);
        }
    }
    return unknown;
}

KEP_STATUS _KepJ63SetLinkMode(KEP_ADAPTER_HANDLE Handle, uint32_t Code)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint64_t mask = 0;
    for (const TeskJ63LinkModeMask &row : kJ63ModeMasks) {
        if (row.Code == Code) {
            mask = row.Mask;
        }
    }
    tesk_aci_get_phy_caps_data caps = {};
    if (tesk_aci_get_phy_caps(hw, false, TESK_ACI_REPORT_ACTIVE_CFG, &caps) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_GET_LINK, "ERROR: Failed to get PHY capabilities\n");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    tesk_aci_set_phy_cfg_data cfg = {};
    tesk_copy_phy_caps_to_cfg(&caps, &cfg);
    cfg.caps |= TESK_ACI_PHY_ENA_AUTO_LINK_UPDT;
    cfg.phy_type_low = mask;
    cfg.phy_type_high = 0;
    if (tesk_aci_set_phy_cfg(hw, &cfg) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_GET_LINK, "ERROR: Failed to set PHY configuration\n");
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    return KEP_SUCCESS;
}
