// The field-vector words of an advanced rule's lookups: each masked header
// word becomes a (protocol ID, offset) word of the extraction, and the
// metadata words the rule's tunnel type and outer TPID need are added.
#include "sivo_adv.h"

namespace {
constexpr uint32_t kMaxOffsets = 20;

struct ProtEntry {
    uint8_t prot_id;
    uint8_t n_offs;
    uint8_t offs[kMaxOffsets];
};

// By protocol type 0-20: protocol ID and the header's word offsets.
constexpr ProtEntry kProtTable[] = {
    {1, 7, {0, 2, 4, 6, 8, 10, 12}},                                          // outer MAC
    {4, 7, {0, 2, 4, 6, 8, 10, 12}},                                          // inner MAC
    {9, 1, {0}},                                                              // outer Ethernet type
    {10, 1, {0}},                                                             // inner Ethernet type
    {17, 2, {2, 0}},                                                          // VLAN
    {32, 10, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18}},                            // outer IPv4
    {33, 10, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18}},                            // inner IPv4
    {40, 20, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38}}, // outer IPv6
    {41, 20, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38}}, // inner IPv6
    {49, 2, {0, 2}},                                                          // TCP
    {52, 2, {0, 2}},                                                          // outer UDP
    {53, 2, {0, 2}},                                                          // inner UDP
    {96, 2, {0, 2}},                                                          // SCTP
    {52, 4, {8, 10, 12, 14}},                                                 // VXLAN
    {52, 4, {8, 10, 12, 14}},                                                 // GENEVE
    {52, 4, {8, 10, 12, 14}},                                                 // third UDP tunnel header
    {64, 4, {0, 2, 4, 6}},                                                    // NVGRE
    {52, 8, {8, 10, 12, 14, 16, 18, 20, 22}},                                 // GTP-U
    {53, 4, {8, 10, 12, 14}},                                                 // GTP-U without payload
    {103, 4, {0, 2, 4, 6}},                                                   // PPPoE
    {104, 6, {0, 2, 4, 6, 8, 10}},                                            // L2TPv3
};
constexpr uint32_t kProtTypes = sizeof kProtTable / sizeof kProtTable[0];

// Metadata words.
constexpr uint8_t kMetaProtId = 255;
constexpr uint16_t kMetaTunOff = 40;
constexpr uint16_t kMetaTunTypeOff = 42;
constexpr uint16_t kMetaDirMask = 0x0008;
constexpr uint16_t kMetaTunFlagMask = 0x0010;
constexpr uint16_t kMetaNvgreMask = 0x007E;
constexpr uint16_t kMetaUdpTunMask = 0x00FF;
constexpr uint16_t kMetaOuterVlanMask = 0xD000;

bool AddWord(sivo_prot_lkup_ext *ext, uint8_t prot_id, uint16_t off, uint16_t mask)
{
    return sivo_lkup_ext_add(ext, sivo_fv_word{prot_id, off}, mask);
}
} // namespace

bool sivo_lkup_ext_add(sivo_prot_lkup_ext *ext, sivo_fv_word word, uint16_t mask)
{
    if (ext->n_val_words >= SIVO_MAX_CHAIN_WORDS) {
        return false;
    }
    ext->fv_words[ext->n_val_words] = word;
    ext->field_mask[ext->n_val_words] = mask;
    ext->n_val_words++;
    return true;
}

uint16_t sivo_fill_lkup_words(const sivo_adv_lkup_elem *rule, sivo_prot_lkup_ext *lkup_exts)
{
    if (rule->type >= kProtTypes) {
        return 0;
    }
    const ProtEntry &prot = kProtTable[rule->type];
    uint16_t added = 0;
    for (uint32_t j = 0; j < SIVO_MAX_CHAIN_WORDS; j++) {
        const uint16_t mask = sivo_adv_word(rule->m_raw, j);
        if (mask == 0) {
            continue;
        }
        const uint16_t off = j < prot.n_offs ? prot.offs[j] : 0;
        if (!AddWord(lkup_exts, prot.prot_id, off, mask)) {
            return 0;
        }
        added++;
    }
    return added;
}

sivo_status sivo_add_special_words(const sivo_adv_rule_info *rinfo, sivo_prot_lkup_ext *lkup_exts, bool dvm_ena)
{
    if (!AddWord(lkup_exts, kMetaProtId, kMetaTunOff, kMetaDirMask)) {
        return SIVO_ERR_MAX_LIMIT;
    }
    bool ok = true;
    switch (rinfo->tun_type) {
    case SIVO_NON_TUN:
        break;
    case SIVO_ALL_TUNNELS:
        if (rinfo->tun_match) {
            ok = AddWord(lkup_exts, kMetaProtId, kMetaTunOff, kMetaTunFlagMask);
        }
        break;
    case SIVO_SW_TUN_VXLAN:
    case SIVO_SW_TUN_UDP_OTHER:
        ok = AddWord(lkup_exts, kMetaProtId, kMetaTunTypeOff, kMetaNvgreMask);
        break;
    case SIVO_SW_TUN_VXLAN_GPE:
    case SIVO_SW_TUN_GENEVE:
    case SIVO_SW_TUN_UDP:
    case SIVO_SW_TUN_NVGRE:
    case SIVO_SW_TUN_UDP_LAST:
    case SIVO_SW_TUN_GTP:
    case SIVO_SW_TUN_GTP_NO_PAY:
    case SIVO_SW_TUN_AND_NON_TUN:
        ok = AddWord(lkup_exts, kMetaProtId, kMetaTunTypeOff, kMetaUdpTunMask);
        break;
    default:
        break;
    }
    if (ok && rinfo->outer_tpid != 0 && dvm_ena) {
        ok = AddWord(lkup_exts, kMetaProtId, kMetaTunOff, kMetaOuterVlanMask);
    }
    return ok ? SIVO_SUCCESS : SIVO_ERR_MAX_LIMIT;
}

sivo_status sivo_build_lkup_exts(const sivo_adv_lkup_elem *lkups, uint16_t lkups_cnt, sivo_prot_lkup_ext *lkup_exts)
{
    for (uint16_t i = 0; i < lkups_cnt; i++) {
        if (lkups[i].type >= kProtTypes || sivo_fill_lkup_words(&lkups[i], lkup_exts) == 0) {
            return SIVO_ERR_CFG;
        }
    }
    return SIVO_SUCCESS;
}
