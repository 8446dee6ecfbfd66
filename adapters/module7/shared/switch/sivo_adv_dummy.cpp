// Packet templates of advanced rules: 32 packets built once from their
// layer lists with the standard type, protocol and port values and zero
// addresses, the choice of the template that carries a rule's headers, and
// the rule's values written into it under their masks.
#include <array>
#include <cstring>
#include <vector>

#include "kepbytes.h"
#include "sivo_adv.h"

namespace {
constexpr uint32_t kTemplates = 32;
constexpr uint32_t kMaxLayers = 12;
constexpr uint32_t kMaxTemplateLen = 144;

struct TemplateDef {
    uint16_t len;
    sivo_prot_offset layers[kMaxLayers]; // ends with SIVO_PROTOCOL_LAST
};

#define L(t, o) sivo_prot_offset{t, o}
#define END sivo_prot_offset{SIVO_PROTOCOL_LAST, 0}
// T1..T32 by their index 0..31.
const TemplateDef kDefs[kTemplates] = {
    {44, {L(0, 0), L(2, 12), L(5, 14), L(11, 34), END}},
    {56, {L(0, 0), L(2, 12), L(5, 14), L(9, 34), END}},
    {48, {L(0, 0), L(4, 12), L(2, 16), L(5, 18), L(11, 38), END}},
    {60, {L(0, 0), L(4, 12), L(2, 16), L(5, 18), L(9, 38), END}},
    {56, {L(0, 0), L(4, 12), L(2, 16), L(19, 18), L(5, 26), L(11, 46), END}},
    {68, {L(0, 0), L(4, 12), L(2, 16), L(19, 18), L(5, 26), L(9, 46), END}},
    {48, {L(0, 0), L(2, 12), L(5, 14), L(20, 34), END}},
    {72, {L(0, 0), L(2, 12), L(7, 14), L(11, 54), END}},
    {76, {L(0, 0), L(2, 12), L(7, 14), L(9, 54), END}},
    {68, {L(0, 0), L(4, 12), L(2, 16), L(7, 18), L(11, 58), END}},
    {80, {L(0, 0), L(4, 12), L(2, 16), L(7, 18), L(9, 58), END}},
    {76, {L(0, 0), L(4, 12), L(2, 16), L(19, 18), L(7, 26), L(11, 66), END}},
    {88, {L(0, 0), L(4, 12), L(2, 16), L(19, 18), L(7, 26), L(9, 66), END}},
    {68, {L(0, 0), L(2, 12), L(7, 14), L(20, 54), END}},
    {92, {L(0, 0), L(2, 12), L(5, 14), L(10, 34), L(13, 42), L(14, 42), L(15, 42), L(1, 50), L(3, 62), L(6, 64),
          L(11, 84), END}},
    {104, {L(0, 0), L(2, 12), L(5, 14), L(10, 34), L(13, 42), L(14, 42), L(15, 42), L(1, 50), L(3, 62), L(6, 64),
           L(9, 84), END}},
    {112, {L(0, 0), L(2, 12), L(5, 14), L(10, 34), L(13, 42), L(14, 42), L(15, 42), L(1, 50), L(3, 62), L(8, 64),
           L(11, 104), END}},
    {124, {L(0, 0), L(2, 12), L(5, 14), L(10, 34), L(13, 42), L(14, 42), L(15, 42), L(1, 50), L(3, 62), L(8, 64),
           L(9, 104), END}},
    {84, {L(0, 0), L(2, 12), L(5, 14), L(16, 34), L(1, 42), L(3, 54), L(6, 56), L(11, 76), END}},
    {96, {L(0, 0), L(2, 12), L(5, 14), L(16, 34), L(1, 42), L(3, 54), L(6, 56), L(9, 76), END}},
    {104, {L(0, 0), L(2, 12), L(5, 14), L(16, 34), L(1, 42), L(3, 54), L(8, 56), L(11, 96), END}},
    {116, {L(0, 0), L(2, 12), L(5, 14), L(16, 34), L(1, 42), L(3, 54), L(8, 56), L(9, 96), END}},
    {84, {L(0, 0), L(5, 14), L(10, 34), L(18, 42), END}},
    {72, {L(0, 0), L(7, 14), L(10, 54), L(18, 62), END}},
    {92, {L(0, 0), L(5, 14), L(10, 34), L(17, 42), L(6, 62), L(11, 82), END}},
    {104, {L(0, 0), L(5, 14), L(10, 34), L(17, 42), L(6, 62), L(9, 82), END}},
    {112, {L(0, 0), L(5, 14), L(10, 34), L(17, 42), L(8, 62), L(11, 102), END}},
    {124, {L(0, 0), L(5, 14), L(10, 34), L(17, 42), L(8, 62), L(9, 102), END}},
    {112, {L(0, 0), L(7, 14), L(10, 54), L(17, 62), L(6, 82), L(11, 102), END}},
    {124, {L(0, 0), L(7, 14), L(10, 54), L(17, 62), L(6, 82), L(9, 102), END}},
    {132, {L(0, 0), L(7, 14), L(10, 54), L(17, 62), L(8, 82), L(11, 122), END}},
    {144, {L(0, 0), L(7, 14), L(10, 54), L(17, 62), L(8, 82), L(9, 122), END}},
};
#undef L
#undef END

// Header lengths of the protocol types.
constexpr uint16_t kLayerLen[SIVO_PROTOCOL_LAST] = {12, 12, 2, 2, 4, 20, 20, 40, 40, 8, 8,
                                                    8,  12, 8, 8, 8, 8,  16, 16, 8, 16};
constexpr uint16_t kEthIpv4 = 0x0800, kEthIpv6 = 0x86DD, kEthPppoe = 0x8864, kEthVlan = 0x8100;
constexpr uint8_t kIpTcp = 6, kIpUdp = 17, kIpGre = 47, kIpL2tp = 115;
constexpr uint16_t kPppIpv4 = 0x0021, kPppIpv6 = 0x0057;
constexpr uint16_t kVxlanPort = 4789, kGtpPort = 2152;
constexpr uint16_t kGreFlags = 0x8000, kGreTeb = 0x6558;

bool IsIpv6(uint32_t t) { return t == SIVO_IPV6_OFOS || t == SIVO_IPV6_IL; }
bool IsUdpTunnel(uint32_t t) { return t == SIVO_VXLAN || t == SIVO_GENEVE || t == SIVO_VXLAN_GPE; }
bool IsGtp(uint32_t t) { return t == SIVO_GTP || t == SIVO_GTP_NO_PAY; }

uint16_t EthTypeFor(uint32_t next)
{
    return IsIpv6(next) ? kEthIpv6 : next == SIVO_PPPOE ? kEthPppoe : kEthIpv4;
}

uint8_t IpProtoFor(uint32_t next)
{
    switch (next) {
    case SIVO_TCP_IL:
        return kIpTcp;
    case SIVO_NVGRE:
        return kIpGre;
    case SIVO_L2TPV3:
        return kIpL2tp;
    default:
        return kIpUdp;
    }
}

// One template's bytes from its layer list.
std::vector<uint8_t> BuildTemplate(const TemplateDef &def)
{
    std::vector<uint8_t> pkt(def.len, 0);
    const sivo_prot_offset *layers = def.layers;
    for (uint32_t i = 0; layers[i].type != SIVO_PROTOCOL_LAST; i++) {
        const uint32_t t = layers[i].type;
        const uint16_t off = layers[i].offset;
        uint32_t j = i + 1;
        while (layers[j].type != SIVO_PROTOCOL_LAST && layers[j].offset == off) {
            j++;
        }
        const uint32_t next = layers[j].type;
        const uint32_t end_of = off + kLayerLen[t];
        const uint16_t rest = static_cast<uint16_t>(def.len > off ? def.len - off : 0);
        uint8_t *h = pkt.data() + off;
        if (end_of > def.len) {
            continue;
        }
        switch (t) {
        case SIVO_MAC_OFOS:
        case SIVO_MAC_IL:
            if (next != SIVO_PROTOCOL_LAST && layers[j].offset == off + kLayerLen[t] + 2) {
                sivo_adv_put_word(h + 12, 0, EthTypeFor(next)); // the Ethernet type is not a layer of its own
            }
            break;
        case SIVO_ETYPE_OL:
        case SIVO_ETYPE_IL:
            sivo_adv_put_word(h, 0, EthTypeFor(next));
            break;
        case SIVO_VLAN_OFOS:
            sivo_adv_put_word(h, 0, kEthVlan);
            break;
        case SIVO_PPPOE:
            h[0] = 0x11;
            sivo_adv_put_word(h + 4, 0, static_cast<uint16_t>(rest - 6));
            sivo_adv_put_word(h + 6, 0, IsIpv6(next) ? kPppIpv6 : kPppIpv4);
            break;
        case SIVO_IPV4_OFOS:
        case SIVO_IPV4_IL:
            h[0] = 0x45;
            sivo_adv_put_word(h + 2, 0, rest);
            h[8] = 0x40;
            h[9] = IpProtoFor(next);
            break;
        case SIVO_IPV6_OFOS:
        case SIVO_IPV6_IL:
            h[0] = 0x60;
            sivo_adv_put_word(h + 4, 0, static_cast<uint16_t>(rest - 40));
            h[6] = IpProtoFor(next);
            h[7] = 0x40;
            break;
        case SIVO_UDP_OF:
        case SIVO_UDP_ILOS:
            if (IsUdpTunnel(next)) {
                sivo_adv_put_word(h + 2, 0, kVxlanPort);
            } else if (IsGtp(next)) {
                sivo_adv_put_word(h, 0, kGtpPort);
                sivo_adv_put_word(h + 2, 0, kGtpPort);
            }
            sivo_adv_put_word(h + 4, 0, rest);
            break;
        case SIVO_TCP_IL:
            h[12] = 0x50;
            break;
        case SIVO_VXLAN:
            h[0] = 0x08;
            break;
        case SIVO_NVGRE:
            sivo_adv_put_word(h, 0, kGreFlags);
            sivo_adv_put_word(h + 2, 0, kGreTeb);
            break;
        case SIVO_GTP:
        case SIVO_GTP_NO_PAY:
            h[0] = 0x34;
            h[1] = 0xFF;
            sivo_adv_put_word(h + 2, 0, static_cast<uint16_t>(rest - 8));
            break;
        default:
            break;
        }
    }
    return pkt;
}

struct Templates {
    std::array<std::array<uint8_t, kMaxTemplateLen>, kTemplates> bytes{};
    Templates()
    {
        for (uint32_t i = 0; i < kTemplates; i++) {
            const std::vector<uint8_t> pkt = BuildTemplate(kDefs[i]);
            std::memcpy(bytes[i].data(), pkt.data(), pkt.size());
        }
    }
};

const Templates &TheTemplates()
{
    static const Templates templates;
    return templates;
}

bool FullWord(const sivo_adv_lkup_elem &l, uint32_t j, uint16_t value)
{
    return sivo_adv_word(l.m_raw, j) == 0xFFFF && sivo_adv_word(l.h_raw, j) == value;
}

// The template number (1-32) for the marks of a lookup list.
uint32_t Choose(const sivo_adv_lkup_elem *lkups, uint16_t lkups_cnt, uint32_t tun_type)
{
    bool udp = false, tcp = false, ipv6 = false, ipv6_il = false, vlan = false, pppoe = false, l2tp = false,
         gtp_no_pay = false;
    constexpr uint32_t kPppProtoWord = 3; // header bytes 6-7
    for (uint16_t i = 0; i < lkups_cnt; i++) {
        const sivo_adv_lkup_elem &l = lkups[i];
        switch (l.type) {
        case SIVO_UDP_ILOS:
            udp = true;
            break;
        case SIVO_TCP_IL:
            tcp = true;
            break;
        case SIVO_IPV6_OFOS:
            ipv6 = true;
            break;
        case SIVO_ETYPE_OL:
            ipv6 = ipv6 || FullWord(l, 0, kEthIpv6);
            break;
        case SIVO_IPV6_IL:
            ipv6_il = true;
            break;
        case SIVO_ETYPE_IL:
            ipv6_il = ipv6_il || FullWord(l, 0, kEthIpv6);
            break;
        case SIVO_VLAN_OFOS:
            vlan = true;
            break;
        case SIVO_PPPOE:
            pppoe = true;
            ipv6 = ipv6 || FullWord(l, kPppProtoWord, kPppIpv6);
            break;
        case SIVO_L2TPV3:
            l2tp = true;
            break;
        case SIVO_GTP_NO_PAY:
            gtp_no_pay = true;
            break;
        default:
            break;
        }
    }
    if (tun_type == SIVO_SW_TUN_GTP) {
        if (lkups_cnt == 0) {
            return 26;
        }
        if (ipv6) {
            return gtp_no_pay ? 24 : udp ? (ipv6_il ? 31 : 29) : (ipv6_il ? 32 : 30);
        }
        return gtp_no_pay ? 23 : udp ? (ipv6_il ? 27 : 25) : (ipv6_il ? 28 : 26);
    }
    if (tun_type == SIVO_SW_TUN_GTP_NO_PAY) {
        return ipv6 ? 24 : 23;
    }
    if ((tun_type >= SIVO_SW_TUN_VXLAN_GPE && tun_type <= SIVO_SW_TUN_UDP_OTHER) || tun_type == SIVO_SW_TUN_UDP_LAST) {
        return tcp ? (ipv6_il ? 18 : 16) : (ipv6_il ? 17 : 15);
    }
    if (tun_type == SIVO_SW_TUN_NVGRE || tun_type == SIVO_SW_TUN_AND_NON_TUN) {
        if (tun_type == SIVO_SW_TUN_NVGRE && tcp) {
            return ipv6_il ? 22 : 20;
        }
        if (tun_type == SIVO_SW_TUN_NVGRE && ipv6_il) {
            return 21;
        }
        return 19;
    }
    if (!ipv6) {
        if (udp) {
            return vlan ? 3 : pppoe ? 5 : 1;
        }
        return vlan ? 4 : pppoe ? 6 : l2tp ? 7 : 2;
    }
    if (udp) {
        return vlan ? 10 : pppoe ? 12 : 8;
    }
    return vlan ? 11 : pppoe ? 13 : l2tp ? 14 : 9;
}
} // namespace

void sivo_pick_dummy_packet(const sivo_adv_lkup_elem *lkups, uint16_t lkups_cnt, uint32_t tun_type,
                            const uint8_t **pkt, uint16_t *pkt_len, const sivo_prot_offset **offsets)
{
    const uint32_t t = Choose(lkups, lkups_cnt, tun_type) - 1;
    *pkt = TheTemplates().bytes[t].data();
    *pkt_len = kDefs[t].len;
    *offsets = kDefs[t].layers;
}

sivo_status sivo_fill_dummy_packet(const sivo_adv_lkup_elem *lkups, uint16_t lkups_cnt, uint8_t *s_rule,
                                   const uint8_t *dummy_pkt, uint16_t pkt_len, const sivo_prot_offset *offsets)
{
    uint8_t *pkt = s_rule + SIVO_SW_RULE_HDR;
    std::memcpy(pkt, dummy_pkt, pkt_len);
    for (uint16_t i = 0; i < lkups_cnt; i++) {
        const sivo_adv_lkup_elem &l = lkups[i];
        uint32_t k = 0;
        while (offsets[k].type != SIVO_PROTOCOL_LAST && offsets[k].type != l.type) {
            k++;
        }
        if (offsets[k].type == SIVO_PROTOCOL_LAST || l.type >= SIVO_PROTOCOL_LAST) {
            return SIVO_ERR_PARAM;
        }
        const uint32_t off = offsets[k].offset;
        for (uint32_t j = 0; j < kLayerLen[l.type] / 2u; j++) {
            const uint16_t mask = sivo_adv_word(l.m_raw, j);
            if (mask == 0 || off + 2 * j + 2 > pkt_len) {
                continue;
            }
            const uint16_t have = sivo_adv_word(pkt + off, j);
            sivo_adv_put_word(pkt + off + 2 * j, 0, static_cast<uint16_t>((sivo_adv_word(l.h_raw, j) & mask) | (have & ~mask)));
        }
    }
    KepPutLe16(s_rule + SIVO_SW_RULE_HDR_LEN, pkt_len);
    return SIVO_SUCCESS;
}
