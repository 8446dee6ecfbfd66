// DCB and LLDP of the 100-gigabit shared code: the MIB parser and builder
// on their own, then against the simulated firmware the LLDP agent, the
// local configuration set and read back, the link partner's MIB, the CEE
// form, MIB-change events, PFC and the port ETS refresh of the scheduler's
// traffic-class nodes.
#include <cstring>
#include <string>
#include <vector>

#include "sivo_dcb.h"
#include "sivo_osdep.h"
#include "sivo_sched_fixture.h"

namespace {

constexpr uint16_t kSetLocalMib = 0x0A08;

// A MIB buffer as the firmware returns it: 14 header bytes, then the TLVs.
struct Mib {
    // The buffer starts zeroed, so a zero header follows the last TLV written and ends the
    // parser's walk.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(SIVO_LLDPDU_SIZE, 0);
    uint32_t at = SIVO_LLDP_TLV_START;
    // An organisation TLV: header, OUI, subtype, info bytes; the length
    // written may differ from the bytes given.
    void Org(uint32_t oui, uint8_t subtype, const std::vector<uint8_t> &info, int claimed = -1)
    {
        // The length counts OUI and subtype as well as the info bytes. It takes the low 9 bits of
        // the header and the type 127 the upper 7: 21 info bytes give length 25 and the header
        // 0xFE19. A claimed length changes only the header, not how many bytes are written.
        const uint16_t len = static_cast<uint16_t>(claimed >= 0 ? claimed : 4 + static_cast<int>(info.size()));
        Put16(static_cast<uint16_t>(127 << 9 | len));
        Put(static_cast<uint8_t>(oui >> 16));
        Put(static_cast<uint8_t>(oui >> 8));
        Put(static_cast<uint8_t>(oui));
        Put(subtype);
        for (uint8_t b : info) {
            Put(b);
        }
    }
    void Put(uint8_t b)
    {
        // Bytes past the end are dropped, yet the position still advances, so a TLV can be placed
        // across the end of the buffer without writing outside it.
        if (at < bytes.size()) {
            bytes[at] = b;
        }
        at++;
    }
    void Put16(uint16_t v)
    {
        // LLDP headers are big-endian, unlike the little-endian words of the firmware's own
        // structures.
        Put(static_cast<uint8_t>(v >> 8));
        Put(static_cast<uint8_t>(v));
    }
};

std::vector<uint8_t> EtsInfo(uint8_t flags, const std::vector<uint8_t> &prio_pairs, const std::vector<uint8_t> &bw,
                             const std::vector<uint8_t> &tsa)
{
    // The info part has fixed places: flags in byte 0, two priorities per byte in 1-4, bandwidth
    // in 5-12 and the selection algorithm in 13-20. Each resize pads a short list with zeros so
    // the next one starts at its place: two bandwidths fill bytes 5 and 6, and the algorithms
    // still begin at 13.
    std::vector<uint8_t> info = {flags};
    info.insert(info.end(), prio_pairs.begin(), prio_pairs.end());
    info.resize(5, 0);
    info.insert(info.end(), bw.begin(), bw.end());
    info.resize(13, 0);
    info.insert(info.end(), tsa.begin(), tsa.end());
    info.resize(21, 0);
    return info;
}

// A CEE DCBX TLV holding the given feature sub-TLVs.
void CeeTlv(Mib *mib, const std::vector<std::vector<uint8_t>> &features)
{
    std::vector<uint8_t> info(12, 0); // bytes 6-17: the control sub-TLV area
    for (const auto &f : features) {
        info.insert(info.end(), f.begin(), f.end());
    }
    mib->Org(0x001B21, 2, info);
}

// A feature sub-TLV: header (type, length), bytes 2-3, the flags byte,
// byte 5, then the data from byte 6; the length written may differ.
std::vector<uint8_t> Feature(uint8_t type, uint8_t flags, const std::vector<uint8_t> &data, int claimed = -1)
{
    const uint16_t len = static_cast<uint16_t>(claimed >= 0 ? claimed : 4 + static_cast<int>(data.size()));
    // The length has 9 bits, and its top bit shares the first byte with the type. Type 4 with
    // length 396 (0x18C) gives the bytes 0x09 and 0x8C.
    std::vector<uint8_t> f = {static_cast<uint8_t>((type << 1) | (len >> 8)), static_cast<uint8_t>(len), 0, 0, flags, 0};
    f.insert(f.end(), data.begin(), data.end());
    if (claimed >= 0) {
        // The sub-TLV is padded or cut to exactly the claimed length plus its 2 header bytes, so
        // the next one would start where the parser looks for it.
        f.resize(2 + claimed, 0);
    }
    return f;
}

TEST(SivoDcbParse, IeeeTlvsFillTheirFieldsAndLeaveTheRest)
{
    Mib mib;
    // 0xC3 sets willing (bit 7), CBS (bit 6) and 3 classes in the low bits. Priorities come two to
    // a byte, high half first: 0xF4 yields 15, kept as 7, and then 4.
    mib.Org(0x0080C2, 9, EtsInfo(0xC3, {0x01, 0x23, 0xF4, 0x56}, {10, 20, 30, 40}, {2, 2, 0, 2}));
    // All flag bits are set here so that a parser which read them for the recommendation would
    // show up in the willing check below.
    mib.Org(0x0080C2, 10, EtsInfo(0xFF, {0x77, 0x00, 0x00, 0x11}, {50, 50}, {2, 2}));
    // 0xC5 is willing, MBC and a capability of 5. 0x18 enables priorities 3 and 4.
    mib.Org(0x0080C2, 11, {0xC5, 0x18});
    // One reserved byte comes before the entries of three bytes: priority in the top 3 bits and
    // selector in the low 3, then the protocol id, high byte first. 3 << 5 | 1 is priority 3 with
    // selector 1.
    mib.Org(0x0080C2, 12, {0x00, 3 << 5 | 1, 0x89, 0x06, 4 << 5 | 2, 0x0C, 0xBC});
    mib.Org(0x0080C2, 99, {1, 2, 3});     // another subtype
    mib.Org(0x123456, 9, {0x00, 0xFF});   // another OUI
    sivo_dcbx_cfg cfg = {};
    // No TLV of this MIB carries these two fields, so their presets show whether the parser clears
    // what it was not given.
    cfg.dscp_map[5] = 9;
    cfg.dcbx_mode = SIVO_DCBX_MODE_IEEE;
    ASSERT_EQ(SIVO_SUCCESS, sivo_lldp_to_dcb_cfg(mib.bytes.data(), &cfg));
    EXPECT_EQ(1u, cfg.ets_cfg.willing);
    EXPECT_EQ(1u, cfg.ets_cfg.cbs);
    EXPECT_EQ(3u, cfg.ets_cfg.max_tcs);
    const uint8_t prio[8] = {0, 1, 2, 3, 7, 4, 5, 6}; // each entry kept to 3 bits
    EXPECT_EQ(0, std::memcmp(prio, cfg.ets_cfg.prio_table, 8));
    EXPECT_EQ(30u, cfg.ets_cfg.tc_bw[2]);
    EXPECT_EQ(0u, cfg.ets_cfg.tsa[2]);
    // The recommendation takes only the tables.
    EXPECT_EQ(0u, cfg.ets_rec.willing);
    EXPECT_EQ(7u, cfg.ets_rec.prio_table[0]);
    EXPECT_EQ(50u, cfg.ets_rec.tc_bw[1]);
    EXPECT_EQ(1u, cfg.pfc.willing);
    EXPECT_EQ(1u, cfg.pfc.mbc);
    EXPECT_EQ(5u, cfg.pfc.pfc_cap);
    EXPECT_EQ(0x18u, cfg.pfc.pfc_enable);
    ASSERT_EQ(2u, cfg.app_count);
    EXPECT_EQ(3u, cfg.apps[0].priority);
    EXPECT_EQ(1u, cfg.apps[0].selector);
    EXPECT_EQ(0x8906u, cfg.apps[0].prot_id);
    EXPECT_EQ(0x0CBCu, cfg.apps[1].prot_id);
    // What the MIB does not carry stays.
    EXPECT_EQ(9u, cfg.dscp_map[5]);
    EXPECT_EQ(SIVO_DCBX_MODE_IEEE, cfg.dcbx_mode);
}

TEST(SivoDcbParse, ApplicationCountsAndEndsOfTheWalk)
{
    struct Row {
        const char *name;
        bool cee;
        int claimed; // the application TLV's or sub-TLV's length
        uint32_t count;
    };
    // An IEEE length covers 5 fixed bytes and 3 per entry: (200 - 5) / 3 = 65, capped at 64. The
    // CEE counts expected here are the length divided by 6 under the same cap: 396 gives 66, 389
    // gives 64, 12 gives 2 and 5 gives 0.
    const Row rows[] = {
        {"IEEE length 200: 65 fit, 64 kept", false, 200, 64},
        {"IEEE length 8: one entry", false, 8, 1},
        {"IEEE length 4: none", false, 4, 0},
        {"CEE length 396", true, 396, 64},
        {"CEE length 389", true, 389, 64},
        {"CEE length 12", true, 12, 2},
        {"CEE length 5", true, 5, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Mib mib;
        if (row.cee) {
            // Four bytes of the claimed length belong to the sub-TLV's own fields, so only the
            // rest is entry data. A length of 5 leaves a single byte, which fills no entry.
            std::vector<uint8_t> entries(row.claimed > 4 ? row.claimed - 4 : 0, 0);
            for (size_t e = 0; e + 6 <= entries.size(); e += 6) {
                entries[e] = 0x89;
                entries[e + 1] = 0x06;
                entries[e + 2] = 0x03;
                entries[e + 5] = 0x08; // priority 3
            }
            CeeTlv(&mib, {Feature(4, 0, entries, row.claimed)});
        } else {
            std::vector<uint8_t> info(row.claimed > 4 ? row.claimed - 4 : 0, 0x21);
            mib.Org(0x0080C2, 12, info, row.claimed);
        }
        sivo_dcbx_cfg cfg = {};
        // A stale count must not survive: a TLV without room for an entry has to set it to 0, not
        // leave 77.
        cfg.app_count = 77;
        ASSERT_EQ(SIVO_SUCCESS, sivo_lldp_to_dcb_cfg(mib.bytes.data(), &cfg));
        EXPECT_EQ(row.count, cfg.app_count);
    }
    // A first header of 0 ends the walk before anything.
    Mib empty;
    empty.Put16(0);
    // This PFC TLV would enable all eight priorities if the walk went on past the zero header.
    empty.Org(0x0080C2, 11, {0x08, 0xFF});
    sivo_dcbx_cfg cfg = {};
    ASSERT_EQ(SIVO_SUCCESS, sivo_lldp_to_dcb_cfg(empty.bytes.data(), &cfg));
    EXPECT_EQ(0u, cfg.pfc.pfc_enable);
    // A TLV that runs past the 1500 bytes is not read.
    Mib overrun;
    // The header takes bytes 1492 and 1493, which leaves 6 bytes. The body written is 8 bytes
    // long, so its last two are dropped by Put.
    overrun.at = SIVO_LLDPDU_SIZE - 8;
    overrun.Org(0x0080C2, 11, {0x08, 0xFF, 0, 0});
    // The low length byte is replaced after the fact: a body from 1494 with 20 bytes would end at
    // 1514, beyond the 1500 bytes, so the parser must stop before reading it.
    overrun.bytes[SIVO_LLDPDU_SIZE - 7] = 20; // claims 20 bytes where 6 are left
    cfg = {};
    ASSERT_EQ(SIVO_SUCCESS, sivo_lldp_to_dcb_cfg(overrun.bytes.data(), &cfg));
    EXPECT_EQ(0u, cfg.pfc.pfc_enable);
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_lldp_to_dcb_cfg(nullptr, &cfg));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_lldp_to_dcb_cfg(overrun.bytes.data(), nullptr));
}

TEST(SivoDcbParse, CeeFeaturesGroupsPfcAndApplications)
{
    Mib mib;
    // Groups: priorities 0/1 in group 0/15, 2-7 in group 1; bandwidth; 4 classes.
    const std::vector<uint8_t> pg = {0x0F, 0x11, 0x11, 0x11, 60, 40, 0, 0, 0, 0, 0, 0, 4};
    // Byte 0 is the priority map, with bit 3 for priority 3, and byte 1 the number of classes that
    // can use PFC.
    const std::vector<uint8_t> pfc = {0x08, 6};
    // Each entry has six bytes: protocol id, a byte with the selector in its low two bits, two OUI
    // bytes and a priority bitmap. Here the bitmap 0x08 stands for priority 3.
    const std::vector<uint8_t> app = {0x0C, 0xBC, 0x01, 0, 0, 0x08, 0x89, 0x14, 0x00, 0, 0, 0x00};
    CeeTlv(&mib, {Feature(2, 0x40, pg), Feature(3, 0x40, pfc), Feature(4, 0, app)});
    sivo_dcbx_cfg cfg = {};
    // The CEE form has no CBS bit, and the preset shows that the parser clears the field instead
    // of keeping an old value.
    cfg.ets_cfg.cbs = 1;
    ASSERT_EQ(SIVO_SUCCESS, sivo_lldp_to_dcb_cfg(mib.bytes.data(), &cfg));
    EXPECT_EQ(1u, cfg.ets_cfg.willing);
    EXPECT_EQ(0u, cfg.ets_cfg.cbs);
    EXPECT_EQ(0u, cfg.ets_cfg.prio_table[0]);
    // The TLV form keeps group 15 as it is and marks the entry strict. The firmware's CEE answer,
    // converted by sivo_cee_to_dcb_cfg, maps group 15 to a class number instead.
    EXPECT_EQ(15u, cfg.ets_cfg.prio_table[1]);
    EXPECT_EQ(SIVO_IEEE_TSA_STRICT, cfg.ets_cfg.tsa[1]);
    EXPECT_EQ(SIVO_IEEE_TSA_ETS, cfg.ets_cfg.tsa[2]);
    EXPECT_EQ(60u, cfg.ets_cfg.tc_bw[0]);
    EXPECT_EQ(4u, cfg.ets_cfg.max_tcs);
    EXPECT_EQ(1u, cfg.pfc.willing);
    EXPECT_EQ(0x08u, cfg.pfc.pfc_enable);
    EXPECT_EQ(6u, cfg.pfc.pfc_cap);
    ASSERT_EQ(2u, cfg.app_count);
    EXPECT_EQ(0x0CBCu, cfg.apps[0].prot_id);
    EXPECT_EQ(2u, cfg.apps[0].selector); // bits 0-1 = 1
    EXPECT_EQ(3u, cfg.apps[0].priority); // lowest bit of 0x08
    EXPECT_EQ(0x8914u, cfg.apps[1].prot_id);
    EXPECT_EQ(1u, cfg.apps[1].selector); // bits 0-1 = 0
    // 8 lies one past the highest priority, the result when the search for a set bit finds none.
    EXPECT_EQ(8u, cfg.apps[1].priority); // no bit set
}

// The builder writes TLVs from byte 0; the parser reads from byte 14.
sivo_dcbx_cfg RoundTrip(const sivo_dcbx_cfg &in, uint16_t *len)
{
    std::vector<uint8_t> built(SIVO_LLDPDU_SIZE, 0);
    sivo_dcb_cfg_to_lldp(built.data(), len, &in);
    std::vector<uint8_t> mib(SIVO_LLDPDU_SIZE, 0);
    // The first 14 bytes stay zero in place of the firmware's header. The copy is shorter by the
    // same amount, so it ends exactly at the end of the target.
    std::memcpy(mib.data() + SIVO_LLDP_TLV_START, built.data(), SIVO_LLDPDU_SIZE - SIVO_LLDP_TLV_START);
    sivo_dcbx_cfg out = {};
    // A non-fatal check is needed here, since the ASSERT macros return without a value and do not
    // compile in a function that returns one.
    EXPECT_EQ(SIVO_SUCCESS, sivo_lldp_to_dcb_cfg(mib.data(), &out));
    return out;
}

sivo_dcbx_cfg ThreeClasses()
{
    sivo_dcbx_cfg cfg = {};
    // In order: willing, CBS, number of classes, priority table, bandwidth, algorithm. Priorities
    // 0-1, 2-3 and 4-7 form classes 0, 1 and 2, and the bandwidths add up to 100.
    cfg.ets_cfg = {1, 0, 3, {0, 0, 1, 1, 2, 2, 2, 2}, {50, 30, 20}, {2, 2, 2, 2, 2, 2, 2, 2}};
    cfg.ets_rec = {0, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7}, {25, 25, 25, 25}, {2, 2, 2, 2}};
    // 0x30 enables PFC on priorities 4 and 5. The mode of the PFC part is left at 0, the VLAN
    // mode, until a test changes it.
    cfg.pfc = {1, 0, 8, 0x30};
    return cfg;
}

TEST(SivoDcbBuild, LengthsOfEachModeAndTheRoundTrip)
{
    struct Row {
        const char *name;
        uint8_t pfc_mode;
        uint32_t apps;
        uint16_t length;
    };
    // The base of 62 is 27 bytes each for ETS and its recommendation plus 8 for PFC. Applications
    // add a 2-byte header, 5 fixed bytes and 3 per entry, so two of them give 75. The table of 70
    // is cut to 64 entries, or 192 bytes.
    const Row rows[] = {
        {"VLAN mode without applications", 0, 0, 62},
        {"VLAN mode with two applications", 0, 2, 62 + 2 + 5 + 6},
        {"VLAN mode with 70 applications (64 written)", 0, 70, 62 + 2 + 5 + 192},
        {"DSCP mode", 1, 2, 319},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        sivo_dcbx_cfg cfg = ThreeClasses();
        cfg.pfc_mode = row.pfc_mode;
        cfg.app_count = row.apps;
        // The loop follows the table's limit and not app_count, which is 70 in one row. The
        // builder has to apply that limit itself.
        for (uint32_t i = 0; i < SIVO_DCBX_MAX_APPS; i++) {
            cfg.apps[i] = {static_cast<uint16_t>(0x8906 + i), static_cast<uint8_t>(i % 8), 1};
        }
        for (uint32_t i = 0; i < SIVO_DSCP_NUM_VAL; i++) {
            cfg.dscp_map[i] = static_cast<uint8_t>(i % 8);
        }
        uint16_t len = 0;
        const sivo_dcbx_cfg back = RoundTrip(cfg, &len);
        EXPECT_EQ(row.length, len);
        // In DSCP mode other TLVs are written, so the comparison of the IEEE fields does not
        // apply. The length and a successful parse are still checked above.
        if (row.pfc_mode != 0) {
            continue;
        }
        EXPECT_EQ(1u, back.ets_cfg.willing);
        EXPECT_EQ(0u, back.ets_cfg.cbs); // not written
        EXPECT_EQ(3u, back.ets_cfg.max_tcs);
        EXPECT_EQ(0, std::memcmp(cfg.ets_cfg.prio_table, back.ets_cfg.prio_table, 8));
        EXPECT_EQ(0, std::memcmp(cfg.ets_cfg.tc_bw, back.ets_cfg.tc_bw, 8));
        EXPECT_EQ(0, std::memcmp(cfg.ets_rec.prio_table, back.ets_rec.prio_table, 8));
        EXPECT_EQ(0x30u, back.pfc.pfc_enable);
        EXPECT_EQ(8u, back.pfc.pfc_cap);
        EXPECT_EQ(row.apps < 64 ? row.apps : 64u, back.app_count);
        if (back.app_count > 1) {
            EXPECT_EQ(0x8907u, back.apps[1].prot_id);
            EXPECT_EQ(1u, back.apps[1].priority);
        }
    }
}

TEST(SivoDcbBuild, DscpModeTlvs)
{
    sivo_dcbx_cfg cfg = ThreeClasses();
    cfg.pfc_mode = 1;
    for (uint32_t i = 0; i < SIVO_DSCP_NUM_VAL; i++) {
        cfg.dscp_map[i] = static_cast<uint8_t>(i & 7);
    }
    std::vector<uint8_t> built(SIVO_LLDPDU_SIZE, 0);
    uint16_t len = 0;
    sivo_dcb_cfg_to_lldp(built.data(), &len, &cfg);
    ASSERT_EQ(319u, len);
    // Type 127 with length 148 makes a TLV of 150 bytes, so the next one starts at byte 150. The
    // four TLVs take 150 + 134 + 27 + 8 = 319 bytes.
    const uint8_t ipv4[6] = {0xFE, 148, 0xFF, 0xFF, 0xFF, 0x41};
    EXPECT_EQ(0, std::memcmp(ipv4, built.data(), 6));
    // The entry for DSCP value 5 holds 5 & 7 = 5. The IPv4 map starts at byte 6 and the IPv6 map
    // 80 bytes later, where its 64 entries run up to byte 150.
    EXPECT_EQ(5u, built[6 + 5]);      // IPv4 map
    EXPECT_EQ(5u, built[86 + 5]);     // IPv6 map
    EXPECT_EQ(0x42u, built[150 + 5]);
    const uint8_t *tcbw = built.data() + 150 + 134;
    EXPECT_EQ(0x43u, tcbw[5]);
    EXPECT_EQ(3u, tcbw[6]);
    EXPECT_EQ(0u, tcbw[7]);           // no priority table
    // Two header bytes, OUI and subtype, the flags byte and four priority bytes come before the
    // bandwidths, so class 0 is at 11.
    EXPECT_EQ(50u, tcbw[11]);
    const uint8_t *pfc = tcbw + 27;
    EXPECT_EQ(0x44u, pfc[5]);
    EXPECT_EQ(8u, pfc[6]);
    EXPECT_EQ(0x30u, pfc[7]);
}

TEST(SivoDcbCee, AnswerBecomesTheLocalConfiguration)
{
    sivo_port_info pi = {};
    // The CEE answer carries no port for iSCSI, so the partner's application table has to be
    // filled before the conversion runs.
    pi.dcb_remote.app_count = 1;
    pi.dcb_remote.apps[0] = {0x035C, 4, 2};
    uint8_t cee[SIVO_CEE_DCB_CFG_SIZE] = {};
    cee[0] = 3;       // classes
    // In this answer the low half of a byte is the lower priority: 0xF0 puts priority 0 in group
    // 0. The CEE TLV has it the other way round and writes the same assignment as 0x0F.
    cee[1] = 0xF0;    // priority 0 group 0, priority 1 group 15
    cee[2] = 0x21;    // priorities 2 and 3 groups 1 and 2
    cee[5] = 70;
    cee[6] = 30;
    cee[13] = 0x08;
    // Three-bit priorities: FCoE 3 in bits 0-2, iSCSI 5 in bits 3-5 and FIP 6 in bits 8-10.
    KepPutLe16(cee + 14, 3 | 5 << 3 | 6 << 8);
    // Each application has a small status field. The value 3 means operational and synchronized,
    // and 7 adds the error bit, so FIP is left out and two applications remain.
    KepPutLe32(cee + 16, 0x3u << 8 | 0x3u << 11 | 0x7u << 16); // FIP in error
    sivo_cee_to_dcb_cfg(cee, &pi);
    const sivo_dcbx_cfg &cfg = pi.dcb_local;
    EXPECT_EQ(SIVO_DCBX_MODE_CEE, cfg.dcbx_mode);
    EXPECT_EQ(3u, cfg.ets_cfg.max_tcs);
    EXPECT_EQ(0u, cfg.ets_cfg.prio_table[0]);
    // Group 15 is no class of its own: with 3 classes it becomes 3 - 1 = 2, the last one, and its
    // entry is marked strict.
    EXPECT_EQ(2u, cfg.ets_cfg.prio_table[1]); // classes - 1
    EXPECT_EQ(SIVO_IEEE_TSA_STRICT, cfg.ets_cfg.tsa[1]);
    EXPECT_EQ(SIVO_IEEE_TSA_ETS, cfg.ets_cfg.tsa[0]);
    EXPECT_EQ(1u, cfg.ets_cfg.prio_table[2]);
    EXPECT_EQ(2u, cfg.ets_cfg.prio_table[3]);
    EXPECT_EQ(30u, cfg.ets_cfg.tc_bw[1]);
    EXPECT_EQ(8u, cfg.pfc.pfc_cap);
    EXPECT_EQ(0x08u, cfg.pfc.pfc_enable);
    ASSERT_EQ(2u, cfg.app_count);
    EXPECT_EQ(0x8906u, cfg.apps[0].prot_id);
    EXPECT_EQ(3u, cfg.apps[0].priority);
    // iSCSI takes the remote's port.
    EXPECT_EQ(0x035Cu, cfg.apps[1].prot_id);
    EXPECT_EQ(2u, cfg.apps[1].selector);
    EXPECT_EQ(5u, cfg.apps[1].priority);
}

// ---- Against the simulated firmware ---------------------------------------------------

class SivoDcb : public SivoSchedPort {
protected:
    // The simulated firmware's own state, which lets a test check that a command took effect there
    // and not only that the call returned success.
    SimFw100Dcb &FwDcb() { return SimFw100Of(SivoSimDevice())->dcb; }
};

TEST_F(SivoDcb, LldpAgentStopStartAndTheDcbxStatus)
{
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_stop_lldp(hw_, true, true, nullptr));
    EXPECT_FALSE(FwDcb().lldpAgent);
    EXPECT_TRUE(FwDcb().lldpStopPersistent);
    EXPECT_EQ(SIVO_DCBX_STATUS_DIS, sivo_get_dcbx_status(hw_));
    // With the agent down the start-up refuses and leaves the software-LLDP flag set.
    EXPECT_EQ(SIVO_ERR_NOT_READY, sivo_init_dcb(hw_, true));
    EXPECT_NE(0, pi_->dcbx_status & SIVO_DCBX_SW_LLDP);
    // The change event is the LLDP agent's service, so asking for it without the agent is refused
    // as not ready.
    EXPECT_EQ(SIVO_ERR_NOT_READY, sivo_cfg_lldp_mib_change(hw_, true));
    // Stopping again is refused by the firmware.
    EXPECT_EQ(SIVO_ERR_AQ_ERROR, sivo_aq_stop_lldp(hw_, true, false, nullptr));
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_start_lldp(hw_, false, nullptr));
    EXPECT_TRUE(FwDcb().lldpAgent);
    EXPECT_EQ(SIVO_DCBX_STATUS_DONE, sivo_get_dcbx_status(hw_));
    EXPECT_EQ(SIVO_ERR_AQ_ERROR, sivo_aq_start_lldp(hw_, true, nullptr));
    EXPECT_EQ(13u, hw_->adminq.sq_last_status);
    // The DCBX agent.
    bool running = true;
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_start_stop_dcbx(hw_, false, &running, nullptr));
    // The variable started as true, so false can only have come from the call.
    EXPECT_FALSE(running);
    // The LLDP agent is running again here. Stopping DCBX alone is enough for the disabled status.
    EXPECT_EQ(SIVO_DCBX_STATUS_DIS, sivo_get_dcbx_status(hw_));
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_start_stop_dcbx(hw_, true, &running, nullptr));
    EXPECT_TRUE(running);
}

TEST_F(SivoDcb, LocalConfigurationSetReadBackAndPlacedInTheScheduler)
{
    pi_->dcb_local = ThreeClasses();
    ASSERT_EQ(SIVO_SUCCESS, sivo_set_dcb_cfg(pi_));
    EXPECT_EQ(1u, FwDcb().localSets);
    EXPECT_EQ(0u, FwDcb().localMibType);
    sivo_dcbx_cfg back = {};
    // This reads through the firmware and the parser into a separate structure, so a match covers
    // the builder, the command and the parser together.
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_get_dcb_cfg(hw_, SIVO_AQ_LLDP_MIB_LOCAL, 0, &back));
    EXPECT_EQ(3u, back.ets_cfg.max_tcs);
    EXPECT_EQ(0, std::memcmp(pi_->dcb_local.ets_cfg.prio_table, back.ets_cfg.prio_table, 8));
    EXPECT_EQ(0, std::memcmp(pi_->dcb_local.ets_cfg.tc_bw, back.ets_cfg.tc_bw, 8));
    EXPECT_EQ(0x30u, back.pfc.pfc_enable);

    // The firmware placed one class element per class; the ETS refresh
    // brings them into the mirror with their classes.
    std::vector<uint8_t> ets(64);
    ASSERT_EQ(SIVO_SUCCESS, sivo_query_port_ets(pi_, ets.data(), static_cast<uint16_t>(ets.size()), nullptr));
    ASSERT_EQ(3u, pi_->sched_root->child_count);
    const uint8_t bw[3] = {50, 30, 20};
    for (uint8_t tc = 0; tc < 3; tc++) {
        SCOPED_TRACE(tc);
        sivo_sched_node *node = TcNode(tc);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(1u, node->in_use);
        EXPECT_EQ(1u, node->layer);
        // The mirror node is matched to the firmware's element by its TEID, which ties the two
        // trees together without relying on their order.
        const SimFw100SchedElem *fw = FwElem(sivo_sched_node_teid(node));
        ASSERT_NE(nullptr, fw);
        EXPECT_EQ(bw[tc], KepGetLe16(fw->data + SIVO_SCHED_ELEM_CIR_WEIGHT));
        // The node of class 0 was not added by this refresh, so its mirrored element is not
        // expected to hold the new weight.
        if (tc != 0) {
            // A node added by the refresh holds the element as the firmware has it.
            EXPECT_EQ(bw[tc], KepGetLe16(node->element + SIVO_SCHED_ELEM_CIR_WEIGHT));
            EXPECT_TRUE(sivo_sched_check_subtree(hw_, node));
        }
    }

    // Down to one class: the two others go out of use.
    pi_->dcb_local.ets_cfg.prio_table[2] = pi_->dcb_local.ets_cfg.prio_table[3] = 0;
    // Priorities 0 and 1 were in class 0 already, so now all eight are. The number of classes and
    // the bandwidths are left alone: which classes are in use follows from the priority table.
    std::memset(pi_->dcb_local.ets_cfg.prio_table + 4, 0, 4);
    ASSERT_EQ(SIVO_SUCCESS, sivo_set_dcb_cfg(pi_));
    ASSERT_EQ(SIVO_SUCCESS, sivo_query_port_ets(pi_, ets.data(), static_cast<uint16_t>(ets.size()), nullptr));
    // Nodes of dropped classes stay in the tree as children and only lose their in_use mark, so
    // code that walks the children must test it.
    ASSERT_EQ(3u, pi_->sched_root->child_count);
    EXPECT_EQ(1u, pi_->sched_root->children[0]->in_use);
    EXPECT_EQ(0u, pi_->sched_root->children[1]->in_use);
    EXPECT_EQ(0u, pi_->sched_root->children[2]->in_use);

    // Non-willing applications set the MIB as CEE non-willing.
    pi_->dcb_local.app_mode = SIVO_DCBX_APPS_NON_WILLING;
    // Only app_mode changed since the last set, so the other MIB type recorded by the firmware
    // follows from it alone.
    ASSERT_EQ(SIVO_SUCCESS, sivo_set_dcb_cfg(pi_));
    EXPECT_EQ(SIVO_AQ_LLDP_MIB_CEE_NON_WILLING, FwDcb().localMibType);
}

TEST_F(SivoDcb, PortEtsRefusals)
{
    std::vector<uint8_t> ets(64);
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_query_port_ets(nullptr, ets.data(), 64, nullptr));
    // 64 bytes is the smallest buffer accepted, as the other tests use exactly that size.
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_query_port_ets(pi_, ets.data(), 63, nullptr));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_query_port_ets(pi_, nullptr, 64, nullptr));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_aq_get_cee_dcb_cfg(hw_, nullptr, nullptr));
    // The refusals happen before anything is sent, so the firmware has seen neither command.
    EXPECT_EQ(0u, SivoFwCount(SIVO_AQC_OPC_QUERY_PORT_ETS));
    EXPECT_EQ(0u, SivoFwCount(SIVO_AQC_OPC_GET_CEE_DCB_CFG));
    // The refresh needs the port's scheduler tree to place the class nodes in. Once the tree is
    // cleared, arguments that were valid before are refused.
    sivo_sched_clear_port(pi_);
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_query_port_ets(pi_, ets.data(), 64, nullptr));
}

TEST_F(SivoDcb, StartUpWithoutLinkPartnerReadsTheIeeeForm)
{
    ASSERT_EQ(SIVO_SUCCESS, sivo_init_dcb(hw_, true));
    EXPECT_EQ(SIVO_DCBX_MODE_IEEE, pi_->dcb_local.dcbx_mode);
    EXPECT_EQ(1u, pi_->dcb_local.ets_cfg.willing); // the firmware's own MIB
    EXPECT_EQ(100u, pi_->dcb_local.ets_cfg.tc_bw[0]);
    EXPECT_EQ(0u, pi_->dcb_remote.app_count);
    EXPECT_EQ(SIVO_DCBX_STATUS_DONE, pi_->dcbx_status);
    // The second argument of the start-up asked for change events. Turning them off below sets the
    // software-LLDP flag, as a stopped agent does.
    EXPECT_TRUE(FwDcb().mibChangeEvents);
    ASSERT_EQ(SIVO_SUCCESS, sivo_cfg_lldp_mib_change(hw_, false));
    EXPECT_FALSE(FwDcb().mibChangeEvents);
    EXPECT_NE(0, pi_->dcbx_status & SIVO_DCBX_SW_LLDP);
}

TEST_F(SivoDcb, PfcModeIgnoreAndDcbParameters)
{
    // 9 is no mode used here, so reading back 1 shows that the query wrote the variable.
    uint8_t mode = 9;
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_set_pfc_mode(hw_, 1, nullptr));
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_query_pfc_mode(hw_, &mode, nullptr));
    EXPECT_EQ(1u, mode);
    // A mode the firmware does not take is not echoed.
    EXPECT_EQ(SIVO_ERR_NOT_SUPPORTED, sivo_aq_set_pfc_mode(hw_, 2, nullptr));
    // Mode 2 was sent and turned down because the echo differed, while mode 3 must not be sent at
    // all. The log is cleared between the two so that the count of 0 speaks for mode 3 alone.
    SimFwClearCommandLog(SivoSimDevice());
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_aq_set_pfc_mode(hw_, 3, nullptr));
    EXPECT_EQ(0u, SivoFwCount(SIVO_AQC_OPC_SET_PFC_MODE));
    uint8_t map = 0;
    // The flag adds the given priorities to the ignore map or removes them from it. 0x06 covers
    // priorities 1 and 2, and removing 0x02 leaves 0x04.
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_pfc_ignore(hw_, 0x06, true, &map, nullptr));
    EXPECT_EQ(0x06u, map);
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_pfc_ignore(hw_, 0x02, false, &map, nullptr));
    EXPECT_EQ(0x04u, map);
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_set_dcb_params(hw_, true, nullptr));
    EXPECT_EQ(1u, FwDcb().dcbOnLinkUp);
    EXPECT_EQ(1u, FwDcb().dcbParamSets);
}

TEST_F(SivoDcb, TlvEditsOfTheLocalMib)
{
    // The log starts empty, so the check after the refusals shows that none of them reached the
    // firmware.
    SimFwClearCommandLog(SivoSimDevice());
    uint8_t tlv[8] = {0xFE, 6, 0x00, 0x80, 0xC2, 11, 0x08, 0x0F}; // PFC on four priorities
    uint16_t mib_len = 0;
    struct Refused {
        const char *name;
        sivo_status status;
    };
    // The calls run while this table is being built, one after another in its order. The loop
    // below only compares the stored results.
    const Refused refused[] = {
        {"add without length", sivo_aq_add_delete_lldp_tlv(hw_, 0, true, tlv, sizeof tlv, 0, &mib_len, nullptr)},
        {"add without buffer", sivo_aq_add_delete_lldp_tlv(hw_, 0, true, nullptr, 8, 8, &mib_len, nullptr)},
        {"update without old length", sivo_aq_update_lldp_tlv(hw_, 0, tlv, 8, 0, 8, 8, &mib_len, nullptr)},
        {"update without offset", sivo_aq_update_lldp_tlv(hw_, 0, tlv, 8, 8, 8, 0, &mib_len, nullptr)},
        {"MIB get without buffer", sivo_aq_get_lldp_mib(hw_, 0, 0, nullptr, 10, nullptr, nullptr, nullptr)},
    };
    for (const Refused &row : refused) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SIVO_ERR_PARAM, row.status);
    }
    EXPECT_TRUE(SimFwCommandOrder(SivoSimDevice()).empty());

    uint16_t local_len = 0;
    std::vector<uint8_t> mib(SIVO_LLDPDU_SIZE);
    // The length before any edit is the base for the checks on the added and the deleted TLV.
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_get_lldp_mib(hw_, 0, 0, mib.data(), SIVO_LLDPDU_SIZE, &local_len, nullptr, nullptr));
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_add_delete_lldp_tlv(hw_, 0, true, tlv, sizeof tlv, sizeof tlv, &mib_len, nullptr));
    EXPECT_EQ(local_len + sizeof tlv, mib_len);
    // The added PFC TLV comes after the firmware's own: the parser keeps the last.
    sivo_dcbx_cfg cfg = {};
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_get_dcb_cfg(hw_, SIVO_AQ_LLDP_MIB_LOCAL, 0, &cfg));
    // Two PFC TLVs are now in the MIB, and 0x0F shows that the later one overwrote the earlier
    // one's fields.
    EXPECT_EQ(0x0Fu, cfg.pfc.pfc_enable);
    // Update it in place: the buffer holds the old TLV, then the new one.
    uint8_t both[16];
    std::memcpy(both, tlv, 8);
    std::memcpy(both + 8, tlv, 8);
    // Byte 15 is byte 7 of the new TLV, its enable map, so the update cuts PFC down to priority 0.
    both[15] = 0x01;
    // Old length, new length and offset are all 8 here, since the TLV keeps its size and the new
    // one starts right after the old one in the buffer.
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_update_lldp_tlv(hw_, 0, both, sizeof both, 8, 8, 8, &mib_len, nullptr));
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_get_dcb_cfg(hw_, SIVO_AQ_LLDP_MIB_LOCAL, 0, &cfg));
    EXPECT_EQ(0x01u, cfg.pfc.pfc_enable);
    // The delete has to name the TLV as it stands after the update, so the second half of the
    // buffer is passed and not the original bytes.
    ASSERT_EQ(SIVO_SUCCESS,
              sivo_aq_add_delete_lldp_tlv(hw_, 0, false, both + 8, 8, 8, &mib_len, nullptr));
    EXPECT_EQ(local_len, mib_len);
    // Deleting what is not there.
    EXPECT_EQ(SIVO_ERR_AQ_ERROR, sivo_aq_add_delete_lldp_tlv(hw_, 0, false, both + 8, 8, 8, &mib_len, nullptr));
    EXPECT_EQ(2u, hw_->adminq.sq_last_status);
}

// A link partner that sent its MIB.
class SivoDcbPeer : public SivoDcb {
protected:
    std::string ExtraAdapterKeys() const override { return "lldp_peer = yes\n"; }
};

TEST_F(SivoDcbPeer, RemoteMibIsParsedAtStartUpAndByItsEvent)
{
    ASSERT_EQ(SIVO_SUCCESS, sivo_init_dcb(hw_, false));
    const sivo_dcbx_cfg &remote = pi_->dcb_remote;
    EXPECT_EQ(1u, remote.ets_cfg.prio_table[4]);
    EXPECT_EQ(60u, remote.ets_cfg.tc_bw[0]);
    EXPECT_EQ(40u, remote.ets_cfg.tc_bw[1]);
    EXPECT_EQ(0x10u, remote.pfc.pfc_enable);
    ASSERT_EQ(1u, remote.app_count);
    EXPECT_EQ(0x8906u, remote.apps[0].prot_id);
    EXPECT_EQ(3u, remote.apps[0].priority);
    // The start-up was called with false, so it read both MIBs but asked for no events. The event
    // below is handed to the handler directly.
    EXPECT_FALSE(FwDcb().mibChangeEvents);

    // A change event of the remote MIB in IEEE form carries the new MIB;
    // a message shorter than a MIB is read only as far as it goes.
    std::vector<uint8_t> changed = FwDcb().remoteMib;
    // 80 bytes still hold the ETS and PFC TLVs in full, as the byte changed below is at 14 + 27 +
    // 7 = 48.
    changed.resize(80);
    const uint32_t pfc_at = SIVO_LLDP_TLV_START + 27 + 7; // PFC enable of the second TLV
    // This guards the computed offset: if the simulated MIB were laid out differently, the test
    // would stop here instead of changing some other byte.
    ASSERT_EQ(0x10u, changed[pfc_at]);
    changed[pfc_at] = 0x81;
    sivo_ctrlq_event event = {};
    // Bit 0 selects the remote MIB and bits 6-7 give the kind, with 2 for the IEEE form and 1 for
    // CEE. The byte is 0x81 here.
    KepAdminQSetParameter8(&event.desc, 0, 1 | 2 << 6);
    event.msg_buf = changed.data();
    event.msg_len = event.buf_len = static_cast<uint16_t>(changed.size());
    sivo_dcb_mib_change_event(pi_, &event);
    EXPECT_EQ(0x81u, pi_->dcb_remote.pfc.pfc_enable);
    EXPECT_EQ(SIVO_DCBX_MODE_IEEE, pi_->dcb_remote.dcbx_mode);
    // Kind 0: nothing.
    KepAdminQSetParameter8(&event.desc, 0, 1);
    // The message is changed as well, so that an event handled by mistake would show as 0x42.
    changed[pfc_at] = 0x42;
    sivo_dcb_mib_change_event(pi_, &event);
    EXPECT_EQ(0x81u, pi_->dcb_remote.pfc.pfc_enable);
}

// The firmware runs the CEE form.
class SivoDcbCeeFirmware : public SivoDcb {
protected:
    std::string ExtraAdapterKeys() const override { return "dcbx_mode = cee\nlldp_peer = yes\n"; }
};

TEST_F(SivoDcbCeeFirmware, CurrentConfigurationComesFromTheCeeAnswer)
{
    ASSERT_EQ(SIVO_SUCCESS, sivo_get_dcb_cfg(pi_));
    EXPECT_EQ(SIVO_DCBX_MODE_CEE, pi_->dcb_local.dcbx_mode);
    EXPECT_EQ(8u, pi_->dcb_local.pfc.pfc_cap);
    EXPECT_EQ(100u, pi_->dcb_local.ets_cfg.tc_bw[0]);
    // FCoE, iSCSI and FIP are operational and synchronized.
    ASSERT_EQ(3u, pi_->dcb_local.app_count);
    EXPECT_EQ(0x8906u, pi_->dcb_local.apps[0].prot_id);
    EXPECT_EQ(0x0CBCu, pi_->dcb_local.apps[1].prot_id);
    EXPECT_EQ(0x8914u, pi_->dcb_local.apps[2].prot_id);
    // The local MIB went into the desired configuration, the partner's into the remote.
    EXPECT_EQ(1u, pi_->dcb_desired.ets_cfg.willing);
    EXPECT_EQ(60u, pi_->dcb_remote.ets_cfg.tc_bw[0]);

    // A CEE change event moves the local configuration into the desired one
    // and converts the answer it carries.
    uint8_t cee[SIVO_CEE_DCB_CFG_SIZE] = {};
    cee[0] = 2;
    cee[5] = 80;
    cee[6] = 20;
    // The value 33 occurs nowhere else in the test, so finding it in the desired configuration
    // proves the move, and that it took place before the answer overwrote the local one.
    pi_->dcb_local.ets_cfg.tc_bw[0] = 33;
    sivo_ctrlq_event event = {};
    // Kind 1 in bits 6-7 with bit 0 clear: a CEE change of the local side.
    KepAdminQSetParameter8(&event.desc, 0, 1 << 6);
    event.msg_buf = cee;
    event.msg_len = event.buf_len = sizeof cee;
    sivo_dcb_mib_change_event(pi_, &event);
    EXPECT_EQ(33u, pi_->dcb_desired.ets_cfg.tc_bw[0]);
    EXPECT_EQ(80u, pi_->dcb_local.ets_cfg.tc_bw[0]);
    EXPECT_EQ(2u, pi_->dcb_local.ets_cfg.max_tcs);
    // The status word of this answer is zero, so no application is operational. The three entries
    // from the first read must be gone.
    EXPECT_EQ(0u, pi_->dcb_local.app_count);
}

// Firmware without the DCB capability.
class SivoDcbAbsent : public SivoDcb {
protected:
    std::string ExtraAdapterKeys() const override { return "dcb = no\n"; }
};

TEST_F(SivoDcbAbsent, StartUpAndMibChangeAreNotSupported)
{
    EXPECT_EQ(SIVO_ERR_NOT_SUPPORTED, sivo_init_dcb(hw_, true));
    EXPECT_EQ(SIVO_ERR_NOT_SUPPORTED, sivo_cfg_lldp_mib_change(hw_, true));
    // The missing capability is noticed in the driver, so the event command is never sent to a
    // firmware that does not know DCB.
    EXPECT_EQ(0u, SivoFwCount(SIVO_AQC_OPC_LLDP_MIB_CHG_EV));
}

} // namespace
