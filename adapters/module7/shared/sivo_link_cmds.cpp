// The 100-gigabit shared code's link and PHY commands used by the module's
// link operations.
#include "sivo_debug.h"
#include "sivo_link.h"

#include <cstring>

#include "kepbytes.h"
#include "sivo_aq_desc.h"
#include "sivo_common.h"
#include "sivo_controlq.h"
#include "sivo_osdep.h"

namespace {


// Link-information events: descriptor byte 18.
constexpr uint8_t kLinkEventsEnable = 0x3;
constexpr uint8_t kLinkEventsDisable = 0x2;
// Restart auto-negotiation: descriptor byte 18.
constexpr uint8_t kRestartAn = 0x02;
constexpr uint8_t kRestartAnEnableLink = 0x04;
// Qualified-modules bit of the report-mode word.
constexpr uint16_t kQualifiedModules = 0x1;
// The link a default device reports without asking: 1000BASE-T.
constexpr uint64_t kDefaultDevicePhyTypeLow = 0x4;
constexpr uint8_t kDefaultDeviceAnInfo = 0x80;
// The firmware answer that still counts as an accepted configuration.
constexpr uint32_t kPhyCfgAcceptedAnyway = SIVO_AQ_RC_EMODE;

// Set MAC configuration: descriptor bytes 16-17 maximum frame size, 20-21
// transmit pause quanta, 22-23 its refresh threshold, byte 24 bit 0 the
// automatic drop request. Outside switch mode the pause values are the
// port's own, read from its registers (two register maps by MAC type).
constexpr uint32_t kMacCfgMaxFrame = 16;
constexpr uint32_t kMacCfgPauseQuanta = 20;
constexpr uint32_t kMacCfgRefreshThreshold = 22;
constexpr uint32_t kMacCfgDropFlags = 24;
constexpr uint8_t kMacCfgAutoDrop = 0x01;
constexpr uint32_t kPauseQuantaRegType3 = 0x1E32A0;
constexpr uint32_t kRefreshThresholdRegType3 = 0x1E3320;
constexpr uint32_t kPauseQuantaReg = 0x1E37E0;
constexpr uint32_t kRefreshThresholdReg = 0x1E3900;

// Descriptor parameter offsets (bytes 16-31 of the descriptor).
constexpr uint32_t kParamLport = 0;
constexpr uint32_t kParamCommandFlags = 2;

// PHY types of the media rule (low mask, high mask).
constexpr uint64_t kBaseTLow = 0x81485ull;
constexpr uint64_t kBackplaneLow = 0x104100820E010A20ull;
constexpr uint64_t kBackplaneHigh = 0x0401ull;
constexpr uint64_t kOpticalLow = 0xC030E0618180C018ull;
constexpr uint64_t kOpticalHigh = 0x83C0ull;
constexpr uint64_t kActiveCableLow = 0x0282050410020000ull;
constexpr uint64_t kActiveCableHigh = 0x280Aull;
constexpr uint64_t kDirectAttachLow = 0x2808101040702000ull;
constexpr uint64_t kDirectAttachHigh = 0x0020ull;
constexpr uint64_t kChipToChipLow = 0x05040A0820040142ull;
constexpr uint64_t kChipToChipHigh = 0x5014ull;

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
    "100G_AUI4_AOC_ACC", "100G_AUI4", "100GBASE_CR_PAM4", "100GBASE_KR_PAM4", "100GBASE_CP2",
    "100GBASE_SR2", "100GBASE_DR",
};
const char *const kPhyTypeHighNames[16] = {
    "100GBASE_KR2_PAM4", "100G_CAUI2_AOC_ACC", "100G_CAUI2", "100G_AUI2_AOC_ACC", "100G_AUI2",
    "200G_CR4_PAM4", "200G_SR4", "200G_FR4", "200G_LR4", "200G_DR4", "200G_KR4_PAM4", "200G_AUI4_AOC_ACC",
    "200G_AUI4", "200G_AUI8_AOC_ACC", "200G_AUI8", "400GBASE_FR8",
};

const char *ReportModeName(uint8_t Mode)
{
    switch (Mode) {
    case SIVO_AQC_REPORT_TOPO_CAP_NO_MEDIA:
        return "phy_caps_no_media";
    case SIVO_AQC_REPORT_TOPO_CAP_MEDIA:
        return "phy_caps_media";
    case SIVO_AQC_REPORT_ACTIVE_CFG:
        return "phy_caps_active";
    case SIVO_AQC_REPORT_DFLT_CFG:
        return "phy_caps_default";
    default:
        return "phy_caps_invalid";
    }
}

bool OnlyIn(uint64_t Low, uint64_t High, uint64_t MaskLow, uint64_t MaskHigh)
{
    return (Low & ~MaskLow) == 0 && (High & ~MaskHigh) == 0;
}

bool AnyIn(uint64_t Low, uint64_t High, uint64_t MaskLow, uint64_t MaskHigh)
{
    return (Low & MaskLow) != 0 || (High & MaskHigh) != 0;
}

void StoreLinkStatus(sivo_link_status *Link, const uint8_t *Buffer)
{
    Link->topo_media_conflict = Buffer[0];
    Link->link_cfg_err = Buffer[1];
    Link->link_info = Buffer[2];
    Link->an_info = Buffer[3];
    Link->ext_info = Buffer[4];
    Link->max_frame_size = KepGetLe16(Buffer + 6);
    Link->fec_info = Buffer[8] & 0x07;
    Link->pacing = static_cast<uint8_t>(Buffer[8] >> 3);
    Link->link_speed = KepGetLe16(Buffer + 10);
    Link->phy_type_low = KepGetLe64(Buffer + 16);
    Link->phy_type_high = KepGetLe64(Buffer + 24);
}

void DumpPhyTypes(sivo_hw *Hw, const char *Prefix, const char *Word, uint64_t Types, const char *const *Names,
                  uint32_t NameCount)
{
    sivo_debug_print(Hw, SIVO_DBG_PHY, "%s: %s: 0x%016llx\n", Prefix, Word, static_cast<unsigned long long>(Types));
    for (uint32_t bit = 0; bit < NameCount; bit++) {
        if (Types & (1ull << bit)) {
            sivo_debug_print(Hw, SIVO_DBG_PHY, "%s:   bit(%d): %s\n", Prefix, static_cast<int>(bit), Names[bit]);
        }
    }
}

} // namespace

void sivo_parse_phy_caps(const void *pcaps, sivo_aqc_get_phy_caps_data *Caps)
{
    const uint8_t *Buffer = static_cast<const uint8_t *>(pcaps);
    Caps->phy_type_low = KepGetLe64(Buffer + 0);
    Caps->phy_type_high = KepGetLe64(Buffer + 8);
    Caps->caps = Buffer[16];
    Caps->low_power_ctrl_an = Buffer[17];
    Caps->eee_cap = KepGetLe16(Buffer + 18);
    Caps->eeer_value = KepGetLe16(Buffer + 20);
    Caps->link_fec_options = Buffer[34];
    Caps->module_compliance_enforcement = Buffer[35];
    Caps->extended_compliance_code = Buffer[36];
    std::memcpy(Caps->module_type, Buffer + 37, sizeof(Caps->module_type));
}

namespace {

void SerializePhyCfg(const sivo_aqc_set_phy_cfg_data *Cfg, uint8_t *Buffer)
{
    KepPutLe64(Buffer + 0, Cfg->phy_type_low);
    KepPutLe64(Buffer + 8, Cfg->phy_type_high);
    Buffer[16] = Cfg->caps;
    Buffer[17] = Cfg->low_power_ctrl_an;
    KepPutLe16(Buffer + 18, Cfg->eee_cap);
    KepPutLe16(Buffer + 20, Cfg->eeer_value);
    Buffer[22] = Cfg->link_fec_opt;
    Buffer[23] = Cfg->module_compliance_enforcement;
}

} // namespace

uint32_t sivo_get_media_type(const sivo_port_info *pi)
{
    const sivo_link_status &link = pi->link_status;
    if (!(link.link_info & SIVO_AQ_MEDIA_AVAILABLE)) {
        return SIVO_MEDIA_NONE;
    }
    const uint64_t low = pi->phy_type_low;
    const uint64_t high = pi->phy_type_high;
    if ((low & kBaseTLow) != 0 && OnlyIn(low, high, kBaseTLow, 0)) {
        return SIVO_MEDIA_BASET;
    }
    if (AnyIn(low, high, kBackplaneLow, kBackplaneHigh)) {
        return SIVO_MEDIA_BACKPLANE;
    }
    const bool activeCable = AnyIn(low, high, kActiveCableLow, kActiveCableHigh);
    const bool chipToChip = AnyIn(low, high, kChipToChipLow, kChipToChipHigh);
    if (AnyIn(low, high, kOpticalLow, kOpticalHigh) &&
        (OnlyIn(low, high, kOpticalLow, kOpticalHigh) || activeCable)) {
        return SIVO_MEDIA_FIBER;
    }
    if (AnyIn(low, high, kDirectAttachLow, kDirectAttachHigh)) {
        if (OnlyIn(low, high, kDirectAttachLow, kDirectAttachHigh) || chipToChip) {
            return SIVO_MEDIA_DA;
        }
        if (!activeCable) {
            return SIVO_MEDIA_UNKNOWN;
        }
    }
    if (activeCable && OnlyIn(low, high, kActiveCableLow, kActiveCableHigh)) {
        return SIVO_MEDIA_AUI;
    }
    if (!chipToChip) {
        return SIVO_MEDIA_UNKNOWN;
    }
    return OnlyIn(low, high, kChipToChipLow, kChipToChipHigh) ? SIVO_MEDIA_AUI : SIVO_MEDIA_UNKNOWN;
}

sivo_status sivo_aq_get_link_info(sivo_port_info *pi, bool ena_lse, sivo_link_status *link, sivo_cmd_details *cd)
{
    if (pi == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_hw *hw = pi->hw;
    if (hw->skip_link_info) {
        pi->get_link_info = 0;
        return SIVO_SUCCESS;
    }
    if (hw->default_dev_id) {
        pi->link_status.phy_type_low = kDefaultDevicePhyTypeLow;
        pi->link_status.phy_type_high = 0;
        pi->link_status.an_info = kDefaultDeviceAnInfo;
    } else {
        uint8_t buffer[SIVO_AQC_LINK_STATUS_BUF_SIZE_MAC3] = {};
        const uint16_t size =
            hw->mac_type == SIVO_MAC_TYPE_3 ? SIVO_AQC_LINK_STATUS_BUF_SIZE_MAC3 : SIVO_AQC_LINK_STATUS_BUF_SIZE;
        KEP_ADMINQ_DESCRIPTOR desc;
        sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_LINK_STATUS);
        KepAdminQSetParameter8(&desc, kParamLport, pi->lport);
        KepAdminQSetParameter8(&desc, kParamCommandFlags, ena_lse ? kLinkEventsEnable : kLinkEventsDisable);
        sivo_status status = sivo_aq_send_cmd(hw, &desc, buffer, size, cd);
        if (status != SIVO_SUCCESS) {
            return status;
        }
        pi->link_status_old = pi->link_status;
        sivo_link_status &now = pi->link_status;
        StoreLinkStatus(&now, buffer);
        const bool tx = (now.an_info & SIVO_AQ_LINK_PAUSE_TX) != 0;
        const bool rx = (now.an_info & SIVO_AQ_LINK_PAUSE_RX) != 0;
        pi->curr_fc_mode = tx && rx ? 3u : tx ? 2u : rx ? 1u : 0u;
        now.lse_ena = (KepAdminQGetParameter8(&desc, kParamCommandFlags) & 0x1) != 0;
        sivo_debug_print(hw, SIVO_DBG_LINK, "get link info\n");
        sivo_debug_print(hw, SIVO_DBG_LINK, "\tlink_speed = 0x%x\n", now.link_speed);
        sivo_debug_print(hw, SIVO_DBG_LINK, "\tphy_type_low = 0x%llx\n",
                         static_cast<unsigned long long>(now.phy_type_low));
        sivo_debug_print(hw, SIVO_DBG_LINK, "\tphy_type_high = 0x%llx\n",
                         static_cast<unsigned long long>(now.phy_type_high));
        sivo_debug_print(hw, SIVO_DBG_LINK, "\tlink_info = 0x%x\n", now.link_info);
        sivo_debug_print(hw, SIVO_DBG_LINK, "\tlink_cfg_err = 0x%x\n", now.link_cfg_err);
        sivo_debug_print(hw, SIVO_DBG_LINK, "\tan_info = 0x%x\n", now.an_info);
        sivo_debug_print(hw, SIVO_DBG_LINK, "\text_info = 0x%x\n", now.ext_info);
        sivo_debug_print(hw, SIVO_DBG_LINK, "\tfec_info = 0x%x\n", now.fec_info);
        sivo_debug_print(hw, SIVO_DBG_LINK, "\tlse_ena = 0x%x\n", now.lse_ena);
        sivo_debug_print(hw, SIVO_DBG_LINK, "\tmax_frame = 0x%x\n", now.max_frame_size);
        sivo_debug_print(hw, SIVO_DBG_LINK, "\tpacing = 0x%x\n", now.pacing);
    }
    if (link != nullptr) {
        *link = pi->link_status;
    }
    pi->get_link_info = 0;
    return SIVO_SUCCESS;
}

sivo_status sivo_update_link_info(sivo_port_info *pi)
{
    if (pi == nullptr) {
        return SIVO_ERR_PARAM;
    }
    sivo_status status = sivo_aq_get_link_info(pi, true, nullptr, nullptr);
    if (status != SIVO_SUCCESS) {
        return status;
    }
    if (pi->link_status.link_info & SIVO_AQ_MEDIA_AVAILABLE) {
        uint8_t *buffer = static_cast<uint8_t *>(sivo_malloc(pi->hw, SIVO_AQC_GET_PHY_CAPS_BUF_SIZE));
        if (buffer == nullptr) {
            return SIVO_ERR_NO_MEMORY;
        }
        status = sivo_aq_get_phy_caps(pi, false, SIVO_AQC_REPORT_TOPO_CAP_MEDIA, buffer, nullptr);
        if (status == SIVO_SUCCESS) {
            sivo_aqc_get_phy_caps_data caps = {};
            sivo_parse_phy_caps(buffer, &caps);
            std::memcpy(pi->link_status.module_type, caps.module_type, sizeof(caps.module_type));
        }
        sivo_free(pi->hw, buffer);
        if (status != SIVO_SUCCESS) {
            return status;
        }
    }
    return SIVO_SUCCESS;
}

sivo_status sivo_get_link_status(sivo_port_info *pi, bool *link_up)
{
    if (pi == nullptr || link_up == nullptr) {
        return SIVO_ERR_PARAM;
    }
    if (pi->get_link_info) {
        sivo_status status = sivo_update_link_info(pi);
        if (status != SIVO_SUCCESS) {
            sivo_debug_print(pi->hw, SIVO_DBG_LINK, "get link status error, status = %d\n", status);
            return status;
        }
    }
    *link_up = (pi->link_status.link_info & SIVO_AQ_LINK_UP) != 0;
    return SIVO_SUCCESS;
}

sivo_status sivo_aq_get_phy_caps(sivo_port_info *pi, bool qual_mods, uint8_t report_mode, void *pcaps,
                                 sivo_cmd_details *cd)
{
    if (pi == nullptr || pcaps == nullptr || (report_mode & ~0x0Eu) != 0) {
        return SIVO_ERR_PARAM;
    }
    sivo_hw *hw = pi->hw;
    if (report_mode == SIVO_AQC_REPORT_DFLT_CFG && !sivo_fw_supports_phy_caps_mode_8(hw)) {
        return SIVO_ERR_PARAM;
    }
    uint8_t *buffer = static_cast<uint8_t *>(pcaps);
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_GET_PHY_CAPS);
    if (hw->switch_mode) {
        KepAdminQSetParameter8(&desc, kParamLport, pi->lport);
    }
    KepAdminQSetParameter16(&desc, kParamCommandFlags,
                            static_cast<uint16_t>(report_mode | (qual_mods ? kQualifiedModules : 0)));
    sivo_status status = sivo_aq_send_cmd(hw, &desc, buffer, SIVO_AQC_GET_PHY_CAPS_BUF_SIZE, cd);
    sivo_aqc_get_phy_caps_data fields = {};
    sivo_parse_phy_caps(buffer, &fields);
    const sivo_aqc_get_phy_caps_data *caps = &fields;

    const char *prefix = ReportModeName(report_mode);
    sivo_debug_print(hw, SIVO_DBG_PHY, "get phy caps dump\n");
    DumpPhyTypes(hw, prefix, "phy_type_low", caps->phy_type_low, kPhyTypeLowNames, 64);
    DumpPhyTypes(hw, prefix, "phy_type_high", caps->phy_type_high, kPhyTypeHighNames, 16);
    sivo_debug_print(hw, SIVO_DBG_PHY, "%s: report_mode = 0x%x\n", prefix, report_mode);
    sivo_debug_print(hw, SIVO_DBG_PHY, "%s: caps = 0x%x\n", prefix, caps->caps);
    sivo_debug_print(hw, SIVO_DBG_PHY, "%s: low_power_ctrl_an = 0x%x\n", prefix, caps->low_power_ctrl_an);
    sivo_debug_print(hw, SIVO_DBG_PHY, "%s: eee_cap = 0x%x\n", prefix, caps->eee_cap);
    sivo_debug_print(hw, SIVO_DBG_PHY, "%s: eeer_value = 0x%x\n", prefix, caps->eeer_value);
    sivo_debug_print(hw, SIVO_DBG_PHY, "%s: link_fec_options = 0x%x\n", prefix, caps->link_fec_options);
    sivo_debug_print(hw, SIVO_DBG_PHY, "%s: module_compliance_enforcement = 0x%x\n", prefix,
                     caps->module_compliance_enforcement);
    sivo_debug_print(hw, SIVO_DBG_PHY, "%s: extended_compliance_code = 0x%x\n", prefix,
                     caps->extended_compliance_code);
    for (int i = 0; i < 3; i++) {
        sivo_debug_print(hw, SIVO_DBG_PHY, "%s: module_type[%d] = 0x%x\n", prefix, i, caps->module_type[i]);
    }
    if (status == SIVO_SUCCESS && report_mode == SIVO_AQC_REPORT_TOPO_CAP_MEDIA) {
        pi->phy_type_low = caps->phy_type_low;
        pi->phy_type_high = caps->phy_type_high;
        std::memcpy(pi->link_status.module_type, caps->module_type, sizeof(caps->module_type));
        pi->media_type = sivo_get_media_type(pi);
        sivo_debug_print(hw, SIVO_DBG_PHY, "%s: media_type = 0x%x\n", prefix, pi->media_type);
    }
    return status;
}

void sivo_copy_phy_caps_to_cfg(sivo_port_info *pi, const sivo_aqc_get_phy_caps_data *caps,
                               sivo_aqc_set_phy_cfg_data *cfg)
{
    if (pi == nullptr || caps == nullptr || cfg == nullptr) {
        return;
    }
    *cfg = {};
    cfg->phy_type_low = caps->phy_type_low;
    cfg->phy_type_high = caps->phy_type_high;
    cfg->caps = caps->caps;
    cfg->low_power_ctrl_an = caps->low_power_ctrl_an;
    cfg->eee_cap = caps->eee_cap;
    cfg->eeer_value = caps->eeer_value;
    cfg->link_fec_opt = caps->link_fec_options;
    cfg->module_compliance_enforcement = caps->module_compliance_enforcement;
}

sivo_status sivo_aq_set_phy_cfg(sivo_hw *hw, sivo_port_info *pi, sivo_aqc_set_phy_cfg_data *cfg,
                                sivo_cmd_details *cd)
{
    if (cfg == nullptr || pi == nullptr) {
        return SIVO_ERR_PARAM;
    }
    if (hw->default_dev_id) {
        return SIVO_SUCCESS;
    }
    if (cfg->caps & SIVO_AQC_PHY_CAPS_INVALID_BIT) {
        sivo_debug_print(hw, SIVO_DBG_PHY, "Invalid bit is set in sivo_aqc_set_phy_cfg_data->caps : 0x%x\n", cfg->caps);
        cfg->caps = static_cast<uint8_t>(cfg->caps & ~SIVO_AQC_PHY_CAPS_INVALID_BIT);
    }
    sivo_debug_print(hw, SIVO_DBG_LINK, "set phy cfg\n");
    sivo_debug_print(hw, SIVO_DBG_LINK, "\tphy_type_low = 0x%llx\n", static_cast<unsigned long long>(cfg->phy_type_low));
    sivo_debug_print(hw, SIVO_DBG_LINK, "\tphy_type_high = 0x%llx\n",
                     static_cast<unsigned long long>(cfg->phy_type_high));
    sivo_debug_print(hw, SIVO_DBG_LINK, "\tcaps = 0x%x\n", cfg->caps);
    sivo_debug_print(hw, SIVO_DBG_LINK, "\tlow_power_ctrl_an = 0x%x\n", cfg->low_power_ctrl_an);
    sivo_debug_print(hw, SIVO_DBG_LINK, "\teee_cap = 0x%x\n", cfg->eee_cap);
    sivo_debug_print(hw, SIVO_DBG_LINK, "\teeer_value = 0x%x\n", cfg->eeer_value);
    sivo_debug_print(hw, SIVO_DBG_LINK, "\tlink_fec_opt = 0x%x\n", cfg->link_fec_opt);

    uint8_t buffer[SIVO_AQC_PHY_CFG_BUF_SIZE];
    SerializePhyCfg(cfg, buffer);
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_SET_PHY_CFG);
    KepAdminQSetFlags(&desc, static_cast<uint16_t>(KepAdminQGetFlags(&desc) | SIVO_AQ_FLAG_RD));
    KepAdminQSetParameter8(&desc, kParamLport, pi->lport);
    sivo_status status = sivo_aq_send_cmd(hw, &desc, buffer, sizeof(buffer), cd);
    if (status != SIVO_SUCCESS && hw->adminq.sq_last_status == kPhyCfgAcceptedAnyway) {
        status = SIVO_SUCCESS;
    }
    if (status == SIVO_SUCCESS) {
        std::memcpy(pi->curr_phy_cfg, buffer, sizeof(buffer));
    }
    return status;
}

sivo_status sivo_aq_set_link_restart_an(sivo_port_info *pi, bool ena_link, sivo_cmd_details *cd)
{
    if (pi == nullptr) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_RESTART_AN);
    KepAdminQSetParameter8(&desc, kParamLport, pi->lport);
    KepAdminQSetParameter8(&desc, kParamCommandFlags,
                           static_cast<uint8_t>(kRestartAn | (ena_link ? kRestartAnEnableLink : 0)));
    sivo_status status = sivo_aq_send_cmd(pi->hw, &desc, nullptr, 0, cd);
    if (status == SIVO_SUCCESS) {
        uint8_t &caps = pi->curr_phy_cfg[16];
        caps = ena_link ? static_cast<uint8_t>(caps | SIVO_AQC_PHY_EN_LINK)
                        : static_cast<uint8_t>(caps & ~SIVO_AQC_PHY_EN_LINK);
    }
    return status;
}

sivo_status sivo_aq_set_mac_cfg(sivo_hw *hw, uint16_t max_frame_size, bool auto_drop, sivo_cmd_details *cd)
{
    if (hw == nullptr || max_frame_size == 0) {
        return SIVO_ERR_PARAM;
    }
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, SIVO_AQC_OPC_SET_MAC_CFG);
    sivo_desc_set16(&desc, kMacCfgMaxFrame, max_frame_size);
    if (!hw->switch_mode) {
        const bool type3 = hw->mac_type == SIVO_MAC_TYPE_3;
        const uint32_t quanta = sivo_rd32(hw, type3 ? kPauseQuantaRegType3 : kPauseQuantaReg);
        const uint32_t refresh = sivo_rd32(hw, type3 ? kRefreshThresholdRegType3 : kRefreshThresholdReg);
        sivo_desc_set16(&desc, kMacCfgPauseQuanta, static_cast<uint16_t>(quanta));
        sivo_desc_set16(&desc, kMacCfgRefreshThreshold, static_cast<uint16_t>(refresh));
    }
    if (auto_drop && sivo_fw_supports_mac_cfg_flag(hw)) {
        sivo_desc_set8(&desc, kMacCfgDropFlags, kMacCfgAutoDrop);
    }
    return sivo_aq_send_cmd(hw, &desc, nullptr, 0, cd);
}
