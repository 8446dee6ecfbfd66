// The LLDP MIB parser of the 100-gigabit DCB code: walks the TLVs of a
// 1500-byte MIB and fills a DCB configuration from the IEEE 802.1Qaz TLVs
// (ETS configuration and recommendation, PFC, application priority) and
// from the CEE DCBX TLV's feature sub-TLVs. Every other TLV is skipped, and
// the fields a MIB does not carry keep their values. No TLV is read past
// the end of the MIB buffer.
#include <cstring>
#include <vector>

#include "sivo_dcb.h"
#include "sivo_dcb_tlv.h"

namespace {
// Room behind the MIB in the parser's copy: the largest field offset a
// TLV or sub-TLV reads beyond a header at the end of the buffer, so that
// a TLV that claims more than the buffer holds reads zeros.
constexpr uint32_t kReadSlack = 2 * (SIVO_LLDP_TLV_HDR_SIZE + SIVO_LLDP_TLV_LEN_M) + SIVO_CEE_FEAT_FIRST;

uint32_t Be24(const uint8_t *at) { return static_cast<uint32_t>(at[0] << 16 | at[1] << 8 | at[2]); }
uint8_t TlvType(const uint8_t *tlv) { return static_cast<uint8_t>(sivo_lldp_get_be16(tlv) >> SIVO_LLDP_TLV_TYPE_S); }
uint16_t TlvLen(const uint8_t *tlv) { return sivo_lldp_get_be16(tlv) & SIVO_LLDP_TLV_LEN_M; }

// The three ETS tables: priority nibbles (the even priority high), TC
// bandwidth, TSA.
void ParseEtsTables(const uint8_t *tlv, sivo_dcb_ets *ets)
{
    for (uint32_t i = 0; i < SIVO_MAX_USER_PRIORITY / 2; i++) {
        const uint8_t pair = tlv[SIVO_IEEE_ETS_PRIO + i];
        ets->prio_table[2 * i] = (pair >> 4) & SIVO_IEEE_ETS_MAXTC_M;
        ets->prio_table[2 * i + 1] = pair & SIVO_IEEE_ETS_MAXTC_M;
    }
    for (uint32_t i = 0; i < SIVO_MAX_USER_PRIORITY; i++) {
        ets->tc_bw[i] = tlv[SIVO_IEEE_ETS_TCBW + i];
        ets->tsa[i] = tlv[SIVO_IEEE_ETS_TSA + i];
    }
}

void ParseIeeeEtsCfg(const uint8_t *tlv, sivo_dcbx_cfg *cfg)
{
    const uint8_t flags = tlv[SIVO_IEEE_ETS_FLAGS];
    cfg->ets_cfg.willing = (flags & SIVO_IEEE_ETS_WILLING) != 0 ? 1 : 0;
    cfg->ets_cfg.cbs = (flags & SIVO_IEEE_ETS_CBS) != 0 ? 1 : 0;
    cfg->ets_cfg.max_tcs = flags & SIVO_IEEE_ETS_MAXTC_M;
    ParseEtsTables(tlv, &cfg->ets_cfg);
}

void ParseIeeePfc(const uint8_t *tlv, sivo_dcbx_cfg *cfg)
{
    const uint8_t flags = tlv[SIVO_IEEE_PFC_FLAGS];
    cfg->pfc.willing = (flags & SIVO_IEEE_PFC_WILLING) != 0 ? 1 : 0;
    cfg->pfc.mbc = (flags & SIVO_IEEE_PFC_MBC) != 0 ? 1 : 0;
    cfg->pfc.pfc_cap = flags & SIVO_IEEE_PFC_CAP_M;
    cfg->pfc.pfc_enable = tlv[SIVO_IEEE_PFC_ENABLE];
}

void ParseIeeeApps(const uint8_t *tlv, sivo_dcbx_cfg *cfg)
{
    const uint16_t len = TlvLen(tlv);
    uint32_t count = len > SIVO_IEEE_APP_TLV_LEN ? (len - SIVO_IEEE_APP_TLV_LEN) / SIVO_IEEE_APP_ENTRY_SIZE : 0;
    if (count > SIVO_DCBX_MAX_APPS) {
        count = SIVO_DCBX_MAX_APPS;
    }
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *entry = tlv + SIVO_IEEE_APP_FIRST + SIVO_IEEE_APP_ENTRY_SIZE * i;
        cfg->apps[i].priority = entry[0] >> SIVO_IEEE_APP_PRIO_S;
        cfg->apps[i].selector = entry[0] & SIVO_IEEE_APP_SEL_M;
        cfg->apps[i].prot_id = sivo_lldp_get_be16(entry + 1);
    }
    cfg->app_count = count;
}

void ParseIeeeTlv(const uint8_t *tlv, sivo_dcbx_cfg *cfg)
{
    switch (tlv[SIVO_LLDP_TLV_SUBTYPE]) {
    case SIVO_IEEE_SUBTYPE_ETS_CFG:
        ParseIeeeEtsCfg(tlv, cfg);
        break;
    case SIVO_IEEE_SUBTYPE_ETS_REC:
        ParseEtsTables(tlv, &cfg->ets_rec);
        break;
    case SIVO_IEEE_SUBTYPE_PFC_CFG:
        ParseIeeePfc(tlv, cfg);
        break;
    case SIVO_IEEE_SUBTYPE_APP_PRI:
        ParseIeeeApps(tlv, cfg);
        break;
    default:
        break;
    }
}

bool Willing(const uint8_t *feat) { return (feat[SIVO_CEE_FEAT_FLAGS] & SIVO_CEE_FEAT_WILLING) != 0; }

void ParseCeePg(const uint8_t *feat, sivo_dcbx_cfg *cfg)
{
    sivo_dcb_ets &ets = cfg->ets_cfg;
    if (Willing(feat)) {
        ets.willing = 1;
    }
    ets.cbs = 0;
    for (uint32_t i = 0; i < SIVO_MAX_USER_PRIORITY / 2; i++) {
        const uint8_t pair = feat[SIVO_CEE_PG_PRIO + i];
        ets.prio_table[2 * i] = pair >> 4;
        ets.prio_table[2 * i + 1] = pair & 0xF;
    }
    for (uint32_t i = 0; i < SIVO_MAX_USER_PRIORITY; i++) {
        ets.tc_bw[i] = feat[SIVO_CEE_PG_BW + i];
        ets.tsa[i] = ets.prio_table[i] == SIVO_CEE_PGID_STRICT ? SIVO_IEEE_TSA_STRICT : SIVO_IEEE_TSA_ETS;
    }
    ets.max_tcs = feat[SIVO_CEE_PG_NUM_TCS];
}

void ParseCeePfc(const uint8_t *feat, sivo_dcbx_cfg *cfg)
{
    if (Willing(feat)) {
        cfg->pfc.willing = 1;
    }
    cfg->pfc.pfc_enable = feat[SIVO_CEE_PFC_ENABLE];
    cfg->pfc.pfc_cap = feat[SIVO_CEE_PFC_NUM_TCS];
}

// The selector of a CEE application entry (bits 0-1) in IEEE terms.
uint8_t CeeSelector(uint8_t bits)
{
    static const uint8_t kSelector[4] = {1, 2, 2, 3};
    return kSelector[bits & SIVO_CEE_APP_SEL_M];
}

void ParseCeeApps(const uint8_t *feat, sivo_dcbx_cfg *cfg)
{
    const uint16_t len = TlvLen(feat);
    uint32_t count = 0;
    if (len > SIVO_CEE_APP_FULL_LEN) {
        count = SIVO_DCBX_MAX_APPS;
    } else if (len > SIVO_CEE_APP_MIN_LEN) {
        count = len / SIVO_CEE_APP_ENTRY_SIZE;
    }
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t *entry = feat + SIVO_CEE_APP_FIRST + SIVO_CEE_APP_ENTRY_SIZE * i;
        const uint8_t map = entry[SIVO_CEE_APP_PRIO_MAP];
        uint8_t prio = 0;
        while (prio < SIVO_MAX_USER_PRIORITY && (map & (1u << prio)) == 0) {
            prio++;
        }
        cfg->apps[i].priority = prio;
        cfg->apps[i].selector = CeeSelector(entry[SIVO_CEE_APP_SEL]);
        cfg->apps[i].prot_id = sivo_lldp_get_be16(entry);
    }
    cfg->app_count = count;
}

// The feature sub-TLVs of a CEE DCBX TLV: at most three, in order; a
// sub-TLV of another type ends the TLV.
void ParseCeeTlv(const uint8_t *tlv, sivo_dcbx_cfg *cfg)
{
    const uint32_t end = SIVO_LLDP_TLV_HDR_SIZE + TlvLen(tlv);
    uint32_t offset = SIVO_CEE_FEAT_FIRST;
    for (uint32_t i = 0; i < SIVO_CEE_MAX_FEAT && offset + SIVO_LLDP_TLV_HDR_SIZE <= end; i++) {
        const uint8_t *feat = tlv + offset;
        switch (TlvType(feat)) {
        case SIVO_CEE_SUBTYPE_PG:
            ParseCeePg(feat, cfg);
            break;
        case SIVO_CEE_SUBTYPE_PFC:
            ParseCeePfc(feat, cfg);
            break;
        case SIVO_CEE_SUBTYPE_APP:
            ParseCeeApps(feat, cfg);
            break;
        default:
            return;
        }
        offset += SIVO_LLDP_TLV_HDR_SIZE + TlvLen(feat);
    }
}

void ParseOrgTlv(const uint8_t *tlv, sivo_dcbx_cfg *cfg)
{
    const uint32_t oui = Be24(tlv + SIVO_LLDP_TLV_OUI);
    if (oui == SIVO_IEEE_8021QAZ_OUI) {
        ParseIeeeTlv(tlv, cfg);
    } else if (oui == SIVO_CEE_DCBX_OUI && tlv[SIVO_LLDP_TLV_SUBTYPE] == SIVO_CEE_DCBX_TYPE &&
               TlvLen(tlv) > SIVO_CEE_DCBX_MIN_LEN) {
        ParseCeeTlv(tlv, cfg);
    }
}
} // namespace

sivo_status sivo_lldp_to_dcb_cfg(const uint8_t *lldpmib, sivo_dcbx_cfg *dcbcfg)
{
    if (lldpmib == nullptr || dcbcfg == nullptr) {
        return SIVO_ERR_PARAM;
    }
    // A copy with zeros behind the MIB: a TLV's fixed fields are read
    // whatever length it claims, and never past the caller's 1500 bytes.
    std::vector<uint8_t> mib(SIVO_LLDPDU_SIZE + kReadSlack, 0);
    std::memcpy(mib.data(), lldpmib, SIVO_LLDPDU_SIZE);
    uint32_t offset = SIVO_LLDP_TLV_START;
    while (offset + SIVO_LLDP_TLV_HDR_SIZE <= SIVO_LLDPDU_SIZE) {
        const uint8_t *tlv = mib.data() + offset;
        const uint8_t type = TlvType(tlv);
        const uint32_t size = SIVO_LLDP_TLV_HDR_SIZE + TlvLen(tlv);
        if (type == SIVO_LLDP_TLV_TYPE_END || offset + size > SIVO_LLDPDU_SIZE) {
            break;
        }
        if (type == SIVO_LLDP_TLV_TYPE_ORG) {
            ParseOrgTlv(tlv, dcbcfg);
        }
        offset += size;
    }
    return SIVO_SUCCESS;
}
