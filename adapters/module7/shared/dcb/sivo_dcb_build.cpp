// The local LLDP MIB of a DCB configuration: in VLAN priority mode the
// IEEE ETS configuration and recommendation, PFC and (when there are any)
// application priority TLVs; in DSCP mode the four private DSCP TLVs.
// TLVs are written from the start of the buffer.
#include "sivo_dcb.h"
#include "sivo_dcb_tlv.h"

namespace {
// Serialises a DCB configuration into LLDP TLVs by appending to a byte buffer.
// sivo_dcb_cfg_to_lldp starts a writer at offset 0 and picks the VLAN or DSCP builder by pfc_mode.
// A TLV is made in the order Fits, StartOrgTlv, information bytes, Finish; only Finish moves the
// write position, so it comes last and takes the same length that was checked. A TLV that does not
// fit is left out without an error. Some bytes are never set explicitly, so the caller has to pass
// a zeroed buffer.
struct MibWriter {
    uint8_t *mib;
    uint32_t total;
};

// Starts an organisation-specific TLV at the writer's position: its
// header, OUI and subtype; the caller fills the information behind.
uint8_t *StartOrgTlv(MibWriter *w, uint32_t oui, uint8_t subtype, uint16_t len)
{
    uint8_t *tlv = w->mib + w->total;
    // Type and length share one 16-bit word, the type in the upper 7 bits and the length in the
    // lower 9: type 127 with 25 information bytes gives 0xFE19. The length does not count the
    // header itself.
    const auto header =
        static_cast<uint16_t>(SIVO_LLDP_TLV_TYPE_ORG << SIVO_LLDP_TLV_TYPE_S | (len & SIVO_LLDP_TLV_LEN_M));
    sivo_lldp_put_be16(tlv, header);
    tlv[SIVO_LLDP_TLV_OUI] = static_cast<uint8_t>(oui >> 16);
    tlv[SIVO_LLDP_TLV_OUI + 1] = static_cast<uint8_t>(oui >> 8);
    tlv[SIVO_LLDP_TLV_OUI + 2] = static_cast<uint8_t>(oui);
    tlv[SIVO_LLDP_TLV_SUBTYPE] = subtype;
    return tlv;
}

// Whether a TLV of that length still fits the MIB.
bool Fits(const MibWriter &w, uint16_t len) { return w.total + SIVO_LLDP_TLV_HDR_SIZE + len <= SIVO_LLDPDU_SIZE; }

void Finish(MibWriter *w, uint16_t len) { w->total += SIVO_LLDP_TLV_HDR_SIZE + len; }

// Without with_prio the priority bytes are skipped and stay as the buffer had them, while
// bandwidths and algorithms keep the same offsets as in the IEEE TLVs.
void PutEtsTables(uint8_t *tlv, const sivo_dcb_ets &ets, bool with_prio)
{
    for (uint32_t i = 0; with_prio && i < SIVO_MAX_USER_PRIORITY / 2; i++) {
        // Two priorities share a byte, the even one in the high nibble: classes 1 and 2 for
        // priorities 0 and 1 give 0x12. The firmware's CEE answer uses the opposite order, see
        // sivo_cee_to_dcb_cfg.
        tlv[SIVO_IEEE_ETS_PRIO + i] =
            static_cast<uint8_t>((ets.prio_table[2 * i] & 0xF) << 4 | (ets.prio_table[2 * i + 1] & 0xF));
    }
    for (uint32_t i = 0; i < SIVO_MAX_USER_PRIORITY; i++) {
        tlv[SIVO_IEEE_ETS_TCBW + i] = ets.tc_bw[i];
        tlv[SIVO_IEEE_ETS_TSA + i] = ets.tsa[i];
    }
}

void AddEts(MibWriter *w, uint8_t subtype, const sivo_dcb_ets &ets, uint8_t flags)
{
    if (!Fits(*w, SIVO_IEEE_ETS_TLV_LEN)) {
        return;
    }
    uint8_t *tlv = StartOrgTlv(w, SIVO_IEEE_8021QAZ_OUI, subtype, SIVO_IEEE_ETS_TLV_LEN);
    tlv[SIVO_IEEE_ETS_FLAGS] = flags;
    PutEtsTables(tlv, ets, true);
    Finish(w, SIVO_IEEE_ETS_TLV_LEN);
}

void AddPfc(MibWriter *w, uint32_t oui, uint8_t subtype, uint8_t flags, uint8_t enable)
{
    if (!Fits(*w, SIVO_IEEE_PFC_TLV_LEN)) {
        return;
    }
    uint8_t *tlv = StartOrgTlv(w, oui, subtype, SIVO_IEEE_PFC_TLV_LEN);
    tlv[SIVO_IEEE_PFC_FLAGS] = flags;
    tlv[SIVO_IEEE_PFC_ENABLE] = enable;
    Finish(w, SIVO_IEEE_PFC_TLV_LEN);
}

void AddApps(MibWriter *w, const sivo_dcbx_cfg &cfg)
{
    // Clamped to the array size, so a count above 64 cannot read past apps.
    const uint32_t count = cfg.app_count < SIVO_DCBX_MAX_APPS ? cfg.app_count : SIVO_DCBX_MAX_APPS;
    // The length covers the whole list, so the applications are written completely or not at all.
    const auto len = static_cast<uint16_t>(SIVO_IEEE_APP_TLV_LEN + SIVO_IEEE_APP_ENTRY_SIZE * count);
    if (count == 0 || !Fits(*w, len)) {
        return;
    }
    uint8_t *tlv = StartOrgTlv(w, SIVO_IEEE_8021QAZ_OUI, SIVO_IEEE_SUBTYPE_APP_PRI, len);
    for (uint32_t i = 0; i < count; i++) {
        uint8_t *entry = tlv + SIVO_IEEE_APP_FIRST + SIVO_IEEE_APP_ENTRY_SIZE * i;
        // Priority sits above the selector in the first byte: priority 3 with selector 1 gives
        // 0x61. The protocol follows as two big-endian bytes.
        entry[0] = static_cast<uint8_t>(cfg.apps[i].priority << SIVO_IEEE_APP_PRIO_S |
                                        (cfg.apps[i].selector & SIVO_IEEE_APP_SEL_M));
        sivo_lldp_put_be16(entry + 1, cfg.apps[i].prot_id);
    }
    Finish(w, len);
}

void BuildVlanMode(MibWriter *w, const sivo_dcbx_cfg &cfg)
{
    // Any non-zero willing value becomes the single flag bit, and max_tcs is masked to its own
    // field.
    const uint8_t ets_flags = static_cast<uint8_t>((cfg.ets_cfg.willing != 0 ? SIVO_IEEE_ETS_WILLING : 0) |
                                                   (cfg.ets_cfg.max_tcs & SIVO_IEEE_ETS_MAXTC_M));
    AddEts(w, SIVO_IEEE_SUBTYPE_ETS_CFG, cfg.ets_cfg, ets_flags);
    // The recommendation carries neither a willing bit nor a class count, so its flags byte is 0.
    AddEts(w, SIVO_IEEE_SUBTYPE_ETS_REC, cfg.ets_rec, 0);
    const uint8_t pfc_flags = static_cast<uint8_t>((cfg.pfc.willing != 0 ? SIVO_IEEE_PFC_WILLING : 0) |
                                                   (cfg.pfc.mbc != 0 ? SIVO_IEEE_PFC_MBC : 0) |
                                                   (cfg.pfc.pfc_cap & SIVO_IEEE_PFC_CAP_M));
    AddPfc(w, SIVO_IEEE_8021QAZ_OUI, SIVO_IEEE_SUBTYPE_PFC_CFG, pfc_flags, cfg.pfc.pfc_enable);
    AddApps(w, cfg);
}

void BuildDscpMode(MibWriter *w, const sivo_dcbx_cfg &cfg)
{
    if (Fits(*w, SIVO_DSCP_IPV4_TLV_LEN)) {
        uint8_t *tlv = StartOrgTlv(w, SIVO_DSCP_OUI, SIVO_DSCP_SUBTYPE_IPV4, SIVO_DSCP_IPV4_TLV_LEN);
        for (uint32_t i = 0; i < SIVO_DSCP_NUM_VAL; i++) {
            // One dscp_map serves both address families, so its 64 entries are written twice
            // within this TLV.
            tlv[SIVO_DSCP_IPV4_MAP + i] = cfg.dscp_map[i];
            tlv[SIVO_DSCP_IPV6_MAP + i] = cfg.dscp_map[i];
        }
        tlv[SIVO_DSCP_IPV4_MAP + SIVO_DSCP_NUM_VAL] = 0;
        Finish(w, SIVO_DSCP_IPV4_TLV_LEN);
    }
    // Only header, OUI and subtype are written here; the remaining information goes out as the
    // zeros already in the buffer.
    if (Fits(*w, SIVO_DSCP_IPV6_TLV_LEN)) {
        (void)StartOrgTlv(w, SIVO_DSCP_OUI, SIVO_DSCP_SUBTYPE_IPV6, SIVO_DSCP_IPV6_TLV_LEN);
        Finish(w, SIVO_DSCP_IPV6_TLV_LEN);
    }
    if (Fits(*w, SIVO_DSCP_TCBW_TLV_LEN)) {
        uint8_t *tlv = StartOrgTlv(w, SIVO_DSCP_OUI, SIVO_DSCP_SUBTYPE_TCBW, SIVO_DSCP_TCBW_TLV_LEN);
        tlv[SIVO_IEEE_ETS_FLAGS] = cfg.ets_cfg.max_tcs & SIVO_IEEE_ETS_MAXTC_M;
        PutEtsTables(tlv, cfg.ets_cfg, false);
        Finish(w, SIVO_DSCP_TCBW_TLV_LEN);
    }
    // The layout is that of the IEEE PFC TLV under the DSCP OUI; willing and mbc are not sent in
    // this mode.
    AddPfc(w, SIVO_DSCP_OUI, SIVO_DSCP_SUBTYPE_PFC, cfg.pfc.pfc_cap & SIVO_IEEE_PFC_CAP_M, cfg.pfc.pfc_enable);
}
} // namespace

void sivo_dcb_cfg_to_lldp(uint8_t *lldpmib, uint16_t *miblen, const sivo_dcbx_cfg *dcbcfg)
{
    // On a null argument nothing is written, not even the length, so callers should start it at a
    // known value, as sivo_set_dcb_cfg does with 0.
    if (lldpmib == nullptr || miblen == nullptr || dcbcfg == nullptr) {
        return;
    }
    MibWriter writer = {lldpmib, 0};
    if (dcbcfg->pfc_mode == 0) {
        BuildVlanMode(&writer, *dcbcfg);
    } else {
        BuildDscpMode(&writer, *dcbcfg);
    }
    *miblen = static_cast<uint16_t>(writer.total);
}
