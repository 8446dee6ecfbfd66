// The firmware's CEE answer as the port's local DCB configuration: the
// operational classes, priority groups and bandwidth, PFC, and the FCoE,
// iSCSI and FIP applications that are operational and synchronized.
#include "kepbytes.h"
#include "sivo_dcb.h"
#include "sivo_dcb_tlv.h"

namespace {
// Rewrites parts of the port's local configuration from the firmware's CEE answer. Classes,
// bandwidth and PFC come first; the application list is then rebuilt from the stored status word,
// with AppInUse choosing the entries and IscsiPort settling the TCP port. That lookup reads the
// desired or remote record, so the caller has to bring those up to date beforehand. The ETS
// recommendation and the DSCP map are left alone.
constexpr uint16_t kEthPFcoe = 0x8906;
constexpr uint16_t kEthPFip = 0x8914;
constexpr uint16_t kIscsiPort = 0x0CBC;
// In decimal the two iSCSI ports are 3260 and 860.
constexpr uint16_t kIscsiPortAlt = 0x035C;
constexpr uint8_t kSelEthertype = 1;
constexpr uint8_t kSelTcpPort = 2;
constexpr uint8_t kPfcCap = 8;
// The application priority word and the fields of the TLV status word.
constexpr uint32_t kFcoePrioS = 0;
constexpr uint32_t kIscsiPrioS = 3;
constexpr uint32_t kFipPrioS = 8;
constexpr uint32_t kFcoeStatusS = 8;
constexpr uint32_t kIscsiStatusS = 11;
constexpr uint32_t kFipStatusS = 16;
constexpr uint32_t kStatusOper = 0x1;
constexpr uint32_t kStatusSync = 0x2;
constexpr uint32_t kStatusErr = 0x4;
constexpr uint32_t kPrioM = 0x7;

// Takes a three-bit field of the status word and accepts only the value 3: 1 and 2 lack a bit, and
// 7 carries the error bit. For iSCSI, at shift 11, a word of 0x1800 gives 3.
bool AppInUse(uint32_t tlv_status, uint32_t shift)
{
    const uint32_t field = (tlv_status >> shift) & 0x7;
    return (field & (kStatusOper | kStatusSync)) == (kStatusOper | kStatusSync) && (field & kStatusErr) == 0;
}

// The iSCSI port: that of the first comparison entry with selector 2 and
// one of the two iSCSI ports, else the well-known one.
uint16_t IscsiPort(const sivo_dcbx_cfg *cmp)
{
    for (uint32_t i = 0; i < cmp->app_count && i < SIVO_DCBX_MAX_APPS; i++) {
        const sivo_dcb_app &app = cmp->apps[i];
        if (app.selector == kSelTcpPort && (app.prot_id == kIscsiPort || app.prot_id == kIscsiPortAlt)) {
            return app.prot_id;
        }
    }
    return kIscsiPort;
}
} // namespace

void sivo_cee_to_dcb_cfg(const uint8_t *cee_cfg, sivo_port_info *pi)
{
    if (cee_cfg == nullptr || pi == nullptr) {
        return;
    }
    sivo_dcbx_cfg *cfg = &pi->dcb_local;
    const uint8_t num_tcs = cee_cfg[SIVO_CEE_CFG_OPER_NUM_TC];
    cfg->dcbx_mode = SIVO_DCBX_MODE_CEE;
    cfg->tlv_status = KepGetLe32(cee_cfg + SIVO_CEE_CFG_TLV_STATUS);
    cfg->ets_cfg.max_tcs = num_tcs;
    for (uint32_t k = 0; k < SIVO_MAX_USER_PRIORITY / 2; k++) {
        const uint8_t pair = cee_cfg[SIVO_CEE_CFG_PRIO + k];
        // The even priority is in the low nibble: 0x21 puts priority 0 in class 1 and priority 1
        // in class 2.
        cfg->ets_cfg.prio_table[2 * k] = pair & 0xF;
        cfg->ets_cfg.prio_table[2 * k + 1] = pair >> 4;
    }
    for (uint32_t i = 0; i < SIVO_MAX_USER_PRIORITY; i++) {
        cfg->ets_cfg.tc_bw[i] = cee_cfg[SIVO_CEE_CFG_TC_BW + i];
        // A strict priority carries a marker instead of a class number. It is moved to the last
        // class, so with 3 classes it becomes 2; the marker must be tested before it is
        // overwritten.
        if (cfg->ets_cfg.prio_table[i] == SIVO_CEE_PGID_STRICT) {
            cfg->ets_cfg.prio_table[i] = static_cast<uint8_t>(num_tcs - 1);
            cfg->ets_cfg.tsa[i] = SIVO_IEEE_TSA_STRICT;
        } else {
            cfg->ets_cfg.tsa[i] = SIVO_IEEE_TSA_ETS;
        }
    }
    cfg->pfc.pfc_enable = cee_cfg[SIVO_CEE_CFG_PFC_ENA];
    cfg->pfc.pfc_cap = kPfcCap;

    const uint16_t app_prio = KepGetLe16(cee_cfg + SIVO_CEE_CFG_APP_PRIO);
    // app_mode is not set by this conversion, so its earlier value decides here.
    const sivo_dcbx_cfg *cmp = cfg->app_mode == SIVO_DCBX_APPS_NON_WILLING ? &pi->dcb_desired : &pi->dcb_remote;
    struct Candidate {
        uint32_t status_shift;
        uint8_t selector;
        uint16_t prot_id;
        uint32_t prio_shift;
    };
    const Candidate candidates[] = {
        {kFcoeStatusS, kSelEthertype, kEthPFcoe, kFcoePrioS},
        {kIscsiStatusS, kSelTcpPort, IscsiPort(cmp), kIscsiPrioS},
        {kFipStatusS, kSelEthertype, kEthPFip, kFipPrioS},
    };
    uint32_t count = 0;
    for (const Candidate &c : candidates) {
        if (!AppInUse(cfg->tlv_status, c.status_shift)) {
            continue;
        }
        // The index advances only for accepted entries, so the list has no gaps: iSCSI alone lands
        // in apps[0].
        cfg->apps[count].selector = c.selector;
        cfg->apps[count].prot_id = c.prot_id;
        // An application priority word of 0x0018 gives iSCSI, at shift 3, priority 3.
        cfg->apps[count].priority = static_cast<uint8_t>((app_prio >> c.prio_shift) & kPrioM);
        count++;
    }
    // Entries behind the count keep old contents, so readers must stop at app_count.
    cfg->app_count = count;
}
