// The J63 link-level commands: PHY capabilities (0x0600), PHY configuration
// (0x0601), autonegotiation restart (0x0605), link information (0x0607) and
// the event mask (0x0613). Their buffers are read and written byte by byte
// at the offsets below.
#include <cstring>

#include "kepadminq.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_link.h"

namespace {

// Parameter bytes (descriptor byte n is parameter n - 16).
constexpr uint32_t kCapsParamMode = 2;     // bytes 18-19: bit 0 qualified modules, bits 1-3 report mode
constexpr uint32_t kLinkInfoParamCmd = 2;  // byte 18: 3 events on, 2 events off
constexpr uint32_t kRestartParamCmd = 2;   // byte 18
constexpr uint32_t kEventMaskParam = 8;    // bytes 24-25
constexpr uint8_t kLinkInfoEventsOn = 3;
constexpr uint8_t kLinkInfoEventsOff = 2;
constexpr uint8_t kRestartEnableLink = 6;
constexpr uint8_t kRestartOnly = 2;
constexpr uint16_t kReportModeMask = 0x0E;

// The capabilities answer.
constexpr size_t kCapsTypeLow = 0;
constexpr size_t kCapsTypeHigh = 8;
constexpr size_t kCapsCaps = 16;
constexpr size_t kCapsLowPower = 17;
constexpr size_t kCapsEee = 18;
constexpr size_t kCapsEeer = 20;
constexpr size_t kCapsPhyId = 22;
constexpr size_t kCapsFwVer = 26;
constexpr size_t kCapsFec = 34;
constexpr size_t kCapsCompliance = 35;
constexpr size_t kCapsExtCompliance = 36;
constexpr size_t kCapsModuleType = 37;

// The configuration request.
constexpr size_t kCfgFec = 22;
constexpr size_t kCfgCompliance = 23;

// The link-information answer.
constexpr size_t kLinkTopoConflict = 0;
constexpr size_t kLinkCfgErr = 1;
constexpr size_t kLinkInfo = 2;
constexpr size_t kLinkAnInfo = 3;
constexpr size_t kLinkExtInfo = 4;
constexpr size_t kLinkCfg = 5;
constexpr size_t kLinkMaxFrame = 6;
constexpr size_t kLinkFecPacing = 8;
constexpr size_t kLinkSpeed = 10;
constexpr size_t kLinkTypeLow = 16;
constexpr size_t kLinkTypeHigh = 24;
constexpr uint8_t kFecMask = 0x07;

const char *const kPhyTypeLowNames[64] = {
    "100BASE_TX", "100M_SGMII", "1000BASE_T", "1000BASE_SX", "1000BASE_LX", "1000BASE_KX", "1G_SGMII",
    "2500BASE_T", "2500BASE_X", "2500BASE_KX", "5GBASE_T", "5GBASE_KR", "10GBASE_T", "10G_SFI_DA",
    "10GBASE_SR", "10GBASE_LR", "10GBASE_KR_CR1", "10G_SFI_AOC_ACC", "10G_SFI_C2C", "25GBASE_T",
    "25GBASE_CR", "25GBASE_CR_S", "25GBASE_CR1", "25GBASE_SR", "25GBASE_LR", "25GBASE_KR", "25GBASE_KR_S",
    "25GBASE_KR1", "25G_AUI_AOC_ACC", "25G_AUI_C2C", "40GBASE_CR4", "40GBASE_SR4", "40GBASE_LR4",
    "40GBASE_KR4", "40G_XLAUI_AOC_ACC", "40G_XLAUI", "50GBASE_CR2", "50GBASE_SR2", "50GBASE_LR2",
    "50GBASE_KR2", "50G_LAUI2_AOC_ACC", "50G_LAUI2", "50G_AUI2_AOC_ACC", "50G_AUI2", "50GBASE_CP",
    "50GBASE_SR", "50GBASE_FR", "50GBASE_LR", "50GBASE_KR_PAM4", "50G_AUI1_AOC_ACC", "50G_AUI1",
    "100GBASE_CR4", "100GBASE_SR4", "100GBASE_LR4", "100GBASE_KR4", "100G_CAUI4_AOC_ACC", "100G_CAUI4",
    "100G_AUI4_AOC_ACC", "100G_AUI4", "100GBASE_CR_PAM4", "100GBASE_KR_PAM4", "100GBASE_CP2", "100GBASE_SR2",
    "100GBASE_DR"};
const char *const kPhyTypeHighNames[5] = {"100GBASE_KR2_PAM4", "100G_CAUI2_AOC_ACC", "100G_CAUI2",
                                          "100G_AUI2_AOC_ACC", "100G_AUI2"};

const char *ReportPrefix(uint8_t mode)
{
    switch (mode) {
    case TESK_ACI_REPORT_TOPO_CAP_NO_MEDIA: return "phy_caps_no_media";
    case TESK_ACI_REPORT_TOPO_CAP_MEDIA: return "phy_caps_media";
    case TESK_ACI_REPORT_ACTIVE_CFG: return "phy_caps_active";
    case TESK_ACI_REPORT_DFLT_CFG: return "phy_caps_default";
    default: return "phy_caps_invalid";
    }
}

void DumpTypes(const char *prefix, const char *label, uint64_t mask, const char *const *names, uint32_t count)
{
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: %s: %s: 0x%016llx\n", "tesk_aci_get_phy_caps", prefix, label,
                  static_cast<unsigned long long>(mask));
    for (uint32_t bit = 0; bit < count; bit++) {
        if ((mask >> bit & 1u) != 0) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: %s: bit(%d): %s\n", "tesk_aci_get_phy_caps", prefix,
                          static_cast<int>(bit), names[bit]);
        }
    }
}

void DumpCaps(uint8_t mode, const tesk_aci_get_phy_caps_data &c)
{
    const char *prefix = ReportPrefix(mode);
    const char *routine = "tesk_aci_get_phy_caps";
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: get phy caps dump\n", routine);
    DumpTypes(prefix, "phy_type_low", c.phy_type_low, kPhyTypeLowNames, 64);
    DumpTypes(prefix, "phy_type_high", c.phy_type_high, kPhyTypeHighNames, 5);
    const struct {
        const char *name;
        uint32_t value;
    } fields[] = {{"report_mode", mode},
                  {"caps", c.caps},
                  {"low_power_ctrl_an", c.low_power_ctrl_an},
                  {"eee_cap", c.eee_cap},
                  {"eeer_value", c.eeer_value},
                  {"link_fec_options", c.link_fec_options},
                  {"module_compliance_enforcement", c.module_compliance_enforcement},
                  {"extended_compliance_code", c.extended_compliance_code},
                  {"module_type[0]", c.module_type[0]},
                  {"module_type[1]", c.module_type[1]},
                  {"module_type[2]", c.module_type[2]}};
    for (const auto &f : fields) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: %s: %s = 0x%x\n", routine, prefix, f.name, f.value);
    }
}

void ParseCaps(const uint8_t *b, tesk_aci_get_phy_caps_data *c)
{
    c->phy_type_low = KepGetLe64(b + kCapsTypeLow);
    c->phy_type_high = KepGetLe64(b + kCapsTypeHigh);
    c->caps = b[kCapsCaps];
    c->low_power_ctrl_an = b[kCapsLowPower];
    c->eee_cap = KepGetLe16(b + kCapsEee);
    c->eeer_value = KepGetLe16(b + kCapsEeer);
    c->phy_id = KepGetLe32(b + kCapsPhyId);
    c->phy_fw_ver = KepGetLe16(b + kCapsFwVer);
    c->link_fec_options = b[kCapsFec];
    c->module_compliance_enforcement = b[kCapsCompliance];
    c->extended_compliance_code = b[kCapsExtCompliance];
    std::memcpy(c->module_type, b + kCapsModuleType, sizeof c->module_type);
}

} // namespace

int32_t tesk_aci_get_phy_caps(tesk_hw *hw, bool qual_mods, uint8_t report_mode, tesk_aci_get_phy_caps_data *pcaps)
{
    TESK_DEBUG_ENTER();
    const uint16_t mode_bits = report_mode;
    if (pcaps == nullptr || (mode_bits & ~kReportModeMask) != 0) {
        return TESK_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_GET_PHY_CAPS);
    KepAdminQSetParameter16(&desc, kCapsParamMode, static_cast<uint16_t>(mode_bits | (qual_mods ? 1u : 0u)));
    uint8_t buffer[TESK_ACI_PHY_CAPS_SIZE] = {};
    const int32_t status = tesk_aci_send_cmd(hw, &desc, buffer, sizeof buffer);
    tesk_aci_get_phy_caps_data answer = {};
    ParseCaps(buffer, &answer);
    DumpCaps(report_mode, answer);
    if (status != TESK_SUCCESS) {
        return status;
    }
    *pcaps = answer;
    if (report_mode == TESK_ACI_REPORT_TOPO_CAP_MEDIA) {
        hw->j63_phy.phy_type_low = answer.phy_type_low;
        hw->j63_phy.phy_type_high = answer.phy_type_high;
        std::memcpy(hw->j63_phy.link_info.module_type, answer.module_type, sizeof answer.module_type);
    }
    return TESK_SUCCESS;
}

int32_t tesk_aci_set_phy_cfg(tesk_hw *hw, tesk_aci_set_phy_cfg_data *cfg)
{
    TESK_DEBUG_ENTER();
    if (cfg == nullptr) {
        return TESK_ERR_PARAM;
    }
    if (hw->mac.fpga_platform) {
        return TESK_SUCCESS;
    }
    if ((cfg->caps & TESK_ACI_PHY_CFG_INVALID_BIT) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Invalid bit is set in tesk_aci_set_phy_cfg_data->caps : 0x%x\n",
                      __func__, cfg->caps);
        cfg->caps = static_cast<uint8_t>(cfg->caps & ~TESK_ACI_PHY_CFG_INVALID_BIT);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: set phy cfg\n", __func__);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: \tphy_type_low = 0x%llx\n", __func__,
                  static_cast<unsigned long long>(cfg->phy_type_low));
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: \tphy_type_high = 0x%llx\n", __func__,
                  static_cast<unsigned long long>(cfg->phy_type_high));
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: \tcaps = 0x%x\n", __func__, cfg->caps);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: \tlow_power_ctrl_an = 0x%x\n", __func__, cfg->low_power_ctrl_an);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: \teee_cap = 0x%x\n", __func__, cfg->eee_cap);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: \teeer_value = 0x%x\n", __func__, cfg->eeer_value);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: \tlink_fec_opt = 0x%x\n", __func__, cfg->link_fec_opt);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: \tmodule_compliance_enforcement = 0x%x\n", __func__,
                  cfg->module_compliance_enforcement);
    uint8_t buffer[TESK_ACI_PHY_CFG_SIZE] = {};
    KepPutLe64(buffer + kCapsTypeLow, cfg->phy_type_low);
    KepPutLe64(buffer + kCapsTypeHigh, cfg->phy_type_high);
    buffer[kCapsCaps] = cfg->caps;
    buffer[kCapsLowPower] = cfg->low_power_ctrl_an;
    KepPutLe16(buffer + kCapsEee, cfg->eee_cap);
    KepPutLe16(buffer + kCapsEeer, cfg->eeer_value);
    buffer[kCfgFec] = cfg->link_fec_opt;
    buffer[kCfgCompliance] = cfg->module_compliance_enforcement;
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_SET_PHY_CFG);
    KepAdminQSetFlags(&desc, static_cast<uint16_t>(KepAdminQGetFlags(&desc) | TESK_ACI_FLAG_RD));
    const int32_t status = tesk_aci_send_cmd(hw, &desc, buffer, sizeof buffer);
    if (status == TESK_SUCCESS) {
        hw->j63_phy.curr_user_phy_type_low = cfg->phy_type_low;
        hw->j63_phy.curr_user_phy_type_high = cfg->phy_type_high;
        std::memcpy(hw->j63_phy.curr_user_cfg, buffer + kCapsCaps, sizeof hw->j63_phy.curr_user_cfg);
    }
    return status;
}

int32_t tesk_aci_restart_an(tesk_hw *hw, bool ena_link)
{
    TESK_DEBUG_ENTER();
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_RESTART_AN);
    KepAdminQSetParameter8(&desc, kRestartParamCmd, ena_link ? kRestartEnableLink : kRestartOnly);
    return tesk_aci_send_cmd(hw, &desc, nullptr, 0);
}

int32_t tesk_aci_get_link_info(tesk_hw *hw, bool ena_lse, tesk_link_status *link)
{
    TESK_DEBUG_ENTER();
    if (hw == nullptr) {
        return TESK_ERR_PARAM;
    }
    tesk_j63_phy_state &phy = hw->j63_phy;
    if (hw->mac.fpga_platform) {
        phy.link_info.phy_type_low = 0x4u;
        phy.link_info.phy_type_high = 0;
        phy.link_info.an_info = 0x80u;
    } else {
        KEP_ADMINQ_DESCRIPTOR desc;
        tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_GET_LINK_INFO);
        KepAdminQSetParameter8(&desc, kLinkInfoParamCmd, ena_lse ? kLinkInfoEventsOn : kLinkInfoEventsOff);
        uint8_t b[TESK_ACI_LINK_INFO_SIZE] = {};
        const int32_t status = tesk_aci_send_cmd(hw, &desc, b, sizeof b);
        if (status != TESK_SUCCESS) {
            return status;
        }
        phy.link_info_old = phy.link_info;
        tesk_link_status &li = phy.link_info;
        li.topo_media_conflict = b[kLinkTopoConflict];
        li.link_cfg_err = b[kLinkCfgErr];
        li.link_info = b[kLinkInfo];
        li.an_info = b[kLinkAnInfo];
        li.ext_info = b[kLinkExtInfo];
        li.cfg = b[kLinkCfg];
        li.max_frame_size = KepGetLe16(b + kLinkMaxFrame);
        li.fec_info = static_cast<uint8_t>(b[kLinkFecPacing] & kFecMask);
        li.pacing = static_cast<uint8_t>(b[kLinkFecPacing] & ~kFecMask);
        li.link_speed = KepGetLe16(b + kLinkSpeed);
        li.phy_type_low = KepGetLe64(b + kLinkTypeLow);
        li.phy_type_high = KepGetLe64(b + kLinkTypeHigh);
        li.lse_ena = ena_lse ? 1u : 0u;
        hw->mac.fc.current_mode = tesk_j63_fc_mode_of(li.an_info);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: get link info\n", __func__);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: \tlink_speed = 0x%x\n", __func__, li.link_speed);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: \tlink_info = 0x%x\n", __func__, li.link_info);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: \tan_info = 0x%x\n", __func__, li.an_info);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: \text_info = 0x%x\n", __func__, li.ext_info);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: \tphy_type_low = 0x%llx\n", __func__,
                      static_cast<unsigned long long>(li.phy_type_low));
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: \tphy_type_high = 0x%llx\n", __func__,
                      static_cast<unsigned long long>(li.phy_type_high));
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: \tmax_frame = 0x%x\n", __func__, li.max_frame_size);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: \tpacing = 0x%x\n", __func__, li.pacing);
    }
    if (link != nullptr) {
        *link = phy.link_info;
    }
    phy.get_link_info = false;
    return TESK_SUCCESS;
}

int32_t tesk_aci_set_event_mask(tesk_hw *hw, uint8_t port_num, uint16_t mask)
{
    TESK_DEBUG_ENTER();
    (void)port_num; // the command carries no port
    KEP_ADMINQ_DESCRIPTOR desc;
    tesk_aci_init_direct_desc(&desc, TESK_ACI_OPC_SET_EVENT_MASK);
    KepAdminQSetParameter16(&desc, kEventMaskParam, mask);
    return tesk_aci_send_cmd(hw, &desc, nullptr, 0);
}

void tesk_copy_phy_caps_to_cfg(const tesk_aci_get_phy_caps_data *caps, tesk_aci_set_phy_cfg_data *cfg)
{
    if (caps == nullptr || cfg == nullptr) {
        return;
    }
    cfg->phy_type_low = caps->phy_type_low;
    cfg->phy_type_high = caps->phy_type_high;
    cfg->caps = caps->caps;
    cfg->low_power_ctrl_an = caps->low_power_ctrl_an;
    cfg->eee_cap = caps->eee_cap;
    cfg->eeer_value = caps->eeer_value;
    cfg->link_fec_opt = caps->link_fec_options;
    cfg->module_compliance_enforcement = caps->module_compliance_enforcement;
}

bool tesk_phy_caps_match_cfg(const tesk_aci_set_phy_cfg_data *cfg, const tesk_aci_get_phy_caps_data *caps)
{
    if (cfg == nullptr || caps == nullptr) {
        return false;
    }
    constexpr uint8_t kIgnored = TESK_ACI_PHY_CFG_INVALID_BIT | TESK_ACI_PHY_ENA_AUTO_LINK_UPDT;
    return cfg->phy_type_low == caps->phy_type_low && cfg->phy_type_high == caps->phy_type_high &&
           (cfg->caps & ~kIgnored) == (caps->caps & ~kIgnored) && cfg->low_power_ctrl_an == caps->low_power_ctrl_an &&
           cfg->eee_cap == caps->eee_cap && cfg->eeer_value == caps->eeer_value &&
           cfg->link_fec_opt == caps->link_fec_options;
}

uint32_t tesk_j63_fc_mode_of(uint8_t an_info)
{
    const bool tx = (an_info & TESK_ACI_LINK_PAUSE_TX) != 0;
    const bool rx = (an_info & TESK_ACI_LINK_PAUSE_RX) != 0;
    if (tx && rx) {
        return TESK_FC_FULL;
    }
    return tx ? TESK_FC_TX_PAUSE : (rx ? TESK_FC_RX_PAUSE : TESK_FC_NONE);
}
