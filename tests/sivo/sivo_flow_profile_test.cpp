// Flow profiles of the hashing block built from hand-made segments on a
// simulated 100-gigabit adapter: the extraction sequence and its limit, the
// packet types each header combination selects, refused combinations, and
// finding, binding and removing profiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kepbytes.h"
#include "sivo_cmd_buf.h"
#include "sivo_ddp.h"
#include "sivo_rss_fixture.h"

namespace {

using W = SimFw100FvWord;

// One packet segment of a test case. `fields` holds field indexes, not bits: Segments shifts them
// into the match mask, so each must be below 32.
struct Seg {
    uint32_t hdrs;
    std::vector<uint32_t> fields;
};

// Starts from zeroed segments and sets the header bits and the match mask, nothing else. An empty
// list gives an empty vector, which is how the "no segment" case reaches the builder with a count
// of 0.
std::vector<sivo_flow_segment> Segments(const std::vector<Seg> &Segs)
{
    std::vector<sivo_flow_segment> segs(Segs.size());
    for (size_t i = 0; i < Segs.size(); i++) {
        segs[i] = {};
        segs[i].hdrs = Segs[i].hdrs;
        for (uint32_t f : Segs[i].fields) {
            // The mask drops the order and any repeats of the list, so the builder sees a set of
            // fields. Expected words therefore can't depend on the order in which a case writes
            // its fields.
            segs[i].match |= 1u << f;
        }
    }
    return segs;
}

// Adds to the fixture a builder for hand-made segments and two readers of what a built profile
// left in the driver's own tables. The readers work on a profile that is still registered, so call
// them before sivo_remove_flow_profile.
class SivoFlow : public SivoRss {
protected:
    // The segment array lives just for this call. Tests read `prof->segs` afterwards, so the
    // profile has to carry its own copy of whatever it needs.
    sivo_status Build(uint64_t Id, const std::vector<Seg> &Segs, sivo_flow_profile **Prof)
    {
        std::vector<sivo_flow_segment> segs = Segments(Segs);
        return sivo_flow_build_profile(hw_, Id, segs.data(), static_cast<uint8_t>(segs.size()), Prof);
    }
    // The shadow field vector of a built profile.
    std::vector<W> ShadowVector(const sivo_flow_profile *Prof)
    {
        // The table is flat, with 24 words per hardware profile: word 3 of hardware profile 2 is
        // entry 24 * 2 + 3 = 51. The index is the hardware profile, not the 64-bit flow ID passed
        // to Build.
        const uint8_t hwProf = HwProfileOf(Prof);
        std::vector<W> words;
        for (uint32_t w = 0; w < 24; w++) {
            const sivo_fv_word &word = hw_->blk[kBlk].es.t[24u * hwProf + w];
            words.push_back({word.prot_id, word.off});
        }
        return words;
    }
    // Returns a set, so the order of the binding's groups does not matter to the comparison and a
    // repeated group would not show.
    std::set<uint8_t> Groups(const sivo_flow_profile *Prof)
    {
        const sivo_profile_binding *binding = sivo_find_profile_binding(hw_, kBlk, Prof->id);
        EXPECT_NE(nullptr, binding);
        // EXPECT_NE does not stop the test, so the null case still needs an answer here. A missing
        // binding gives the same empty set as a profile without groups, but the failed expectation
        // above keeps the two apart.
        return binding == nullptr ? std::set<uint8_t>() : std::set<uint8_t>(binding->ptg, binding->ptg + binding->ptg_cnt);
    }
};

constexpr uint32_t kIpv4 = SIVO_FLOW_SEG_HDR_IPV4;
constexpr uint32_t kIpv6 = SIVO_FLOW_SEG_HDR_IPV6;

// Sixteen two-byte words at offsets 8 to 38 of protocol ID 40: the source address takes bytes 8 to
// 23 and the destination address bytes 24 to 39.
std::vector<W> Ipv6Addresses()
{
    std::vector<W> words;
    for (uint16_t off = 8; off < 40; off += 2) {
        words.push_back({40, off});
    }
    return words;
}

// `words` lists the first extracted word first. SivoRssVector turns that list into the full vector
// to compare with, so a case names just the words it expects to be used.
struct ExtractCase {
    const char *name;
    std::vector<Seg> segs;
    std::vector<W> words; // in extraction order
};

// Takes each case through a whole life: build, compare the shadow, bind, compare the device,
// unbind, remove. The shadow is compared before the bind, which shows that building alone fills
// it.
TEST_F(SivoFlow, ExtractionSequencesFillTheVectorFromTheEnd)
{
    std::vector<W> ipv6Udp = Ipv6Addresses();
    ipv6Udp.insert(ipv6Udp.end(), {{53, 0}, {53, 2}});
    // Two Ethernet addresses are 12 bytes, hence six words. With the 16 IPv6 address words and the
    // two UDP port words this makes 6 + 18 = 24, exactly the size of the vector.
    std::vector<W> full = {{1, 0}, {1, 2}, {1, 4}, {1, 6}, {1, 8}, {1, 10}};
    full.insert(full.end(), ipv6Udp.begin(), ipv6Udp.end());
    // Words are two bytes wide, so an IPv4 address needs two of them: the source at 12 and 14, the
    // destination at 16 and 18. Time-to-live is byte 8 and protocol byte 9, so both lie in the
    // word at 8 and it is extracted once. In the inner case IPv4 changes from protocol ID 32 to
    // 33, while UDP keeps 53.
    const std::vector<ExtractCase> cases = {
        {"IPv4 addresses and TCP ports",
         {{kIpv4 | SIVO_FLOW_SEG_HDR_TCP,
           {SIVO_FLOW_FIELD_IDX_IPV4_SA, SIVO_FLOW_FIELD_IDX_IPV4_DA, SIVO_FLOW_FIELD_IDX_TCP_SRC_PORT,
            SIVO_FLOW_FIELD_IDX_TCP_DST_PORT}}},
         {{32, 12}, {32, 14}, {32, 16}, {32, 18}, {49, 0}, {49, 2}}},
        {"IPv4 time-to-live and protocol share a word",
         {{kIpv4, {SIVO_FLOW_FIELD_IDX_IPV4_TTL, SIVO_FLOW_FIELD_IDX_IPV4_PROT}}},
         {{32, 8}}},
        {"IPv6 hop limit and next header share a word",
         {{kIpv6, {SIVO_FLOW_FIELD_IDX_IPV6_TTL, SIVO_FLOW_FIELD_IDX_IPV6_PROT}}},
         {{40, 6}}},
        {"ICMP over IPv4",
         {{kIpv4 | SIVO_FLOW_SEG_HDR_ICMP, {SIVO_FLOW_FIELD_IDX_ICMP_TYPE, SIVO_FLOW_FIELD_IDX_ICMP_CODE}}},
         {{98, 0}}},
        {"ICMP over IPv6",
         {{kIpv6 | SIVO_FLOW_SEG_HDR_ICMP, {SIVO_FLOW_FIELD_IDX_ICMP_TYPE, SIVO_FLOW_FIELD_IDX_ICMP_CODE}}},
         {{100, 0}}},
        {"IPv6 addresses and UDP ports",
         {{kIpv6 | SIVO_FLOW_SEG_HDR_UDP,
           {SIVO_FLOW_FIELD_IDX_IPV6_SA, SIVO_FLOW_FIELD_IDX_IPV6_DA, SIVO_FLOW_FIELD_IDX_UDP_SRC_PORT,
            SIVO_FLOW_FIELD_IDX_UDP_DST_PORT}}},
         ipv6Udp},
        {"every word of the vector",
         {{SIVO_FLOW_SEG_HDR_ETH | kIpv6 | SIVO_FLOW_SEG_HDR_UDP,
           {SIVO_FLOW_FIELD_IDX_ETH_DA, SIVO_FLOW_FIELD_IDX_ETH_SA, SIVO_FLOW_FIELD_IDX_IPV6_SA,
            SIVO_FLOW_FIELD_IDX_IPV6_DA, SIVO_FLOW_FIELD_IDX_UDP_SRC_PORT, SIVO_FLOW_FIELD_IDX_UDP_DST_PORT}}},
         full},
        {"inner fields take the inner protocol IDs",
         {{SIVO_FLOW_SEG_HDR_NONE, {}}, {kIpv4 | SIVO_FLOW_SEG_HDR_UDP, {SIVO_FLOW_FIELD_IDX_IPV4_SA,
                                                                      SIVO_FLOW_FIELD_IDX_UDP_DST_PORT}}},
         {{33, 12}, {33, 14}, {53, 2}}},
    };
    uint64_t id = 1;
    for (const ExtractCase &c : cases) {
        SCOPED_TRACE(c.name);
        sivo_flow_profile *prof = nullptr;
        // A fatal check, since the lines below read through `prof`.
        ASSERT_EQ(SIVO_SUCCESS, Build(id, c.segs, &prof));
        ASSERT_NE(nullptr, prof);
        EXPECT_EQ(id, prof->id);
        EXPECT_EQ(SIVO_FLOW_RX, prof->dir);
        EXPECT_EQ(SivoRssVector(c.words), ShadowVector(prof));
        // The device gets the vector once a VSI uses the profile.
        ASSERT_EQ(SIVO_SUCCESS, sivo_flow_bind_vsi(hw_, prof, kA));
        EXPECT_EQ(SivoRssVector(c.words), Pipe().fieldVectors[HwProfileOf(prof)]);
        ASSERT_EQ(SIVO_SUCCESS, sivo_flow_unbind_vsi(hw_, prof, kA));
        ASSERT_EQ(SIVO_SUCCESS, sivo_remove_flow_profile(hw_, id));
        // Run inside the loop, so that something left behind is reported under the name of the
        // case that left it and does not spill into the next one.
        ExpectNothingKept();
        id++;
    }
}

// Checks the location stored with each selected field: protocol ID, byte offset of the word, `idx`
// in the extraction sequence and `disp`, the bit displacement inside the word. The IPv4 protocol
// is byte 9, so it is found in the word at 8 with displacement 8; the TCP flags are byte 13, so
// word 12 with displacement 8.
TEST_F(SivoFlow, FieldsRecordWhereTheirWordsAre)
{
    sivo_flow_profile *prof = nullptr;
    ASSERT_EQ(SIVO_SUCCESS, Build(7,
                                  {{kIpv4 | SIVO_FLOW_SEG_HDR_TCP,
                                    {SIVO_FLOW_FIELD_IDX_IPV4_TTL, SIVO_FLOW_FIELD_IDX_IPV4_PROT,
                                     SIVO_FLOW_FIELD_IDX_IPV4_DA, SIVO_FLOW_FIELD_IDX_TCP_FLAGS}}},
                                  &prof));
    struct Where {
        uint32_t field;
        uint8_t prot;
        uint16_t off;
        uint8_t idx;
        uint8_t disp;
    };
    // The expected `idx` equals the number of words taken before the field is handled.
    // Time-to-live finds 0 and takes one word; the protocol finds 1 and adds none, since it shares
    // that word; the destination address also finds 1 and takes two; the TCP flags find 3.
    for (const Where &w : {Where{SIVO_FLOW_FIELD_IDX_IPV4_TTL, 32, 8, 0, 0},
                           Where{SIVO_FLOW_FIELD_IDX_IPV4_PROT, 32, 8, 1, 8},
                           Where{SIVO_FLOW_FIELD_IDX_IPV4_DA, 32, 16, 1, 0},
                           Where{SIVO_FLOW_FIELD_IDX_TCP_FLAGS, 49, 12, 3, 8}}) {
        SCOPED_TRACE(w.field);
        const sivo_flow_field_xtrct &x = prof->segs[0].fields[w.field].xtrct;
        EXPECT_EQ(w.prot, x.prot_id);
        EXPECT_EQ(w.off, x.off);
        EXPECT_EQ(w.idx, x.idx);
        EXPECT_EQ(w.disp, x.disp);
    }
    // A field that was not selected keeps protocol ID 0, so its location is not filled in merely
    // because its header is present.
    EXPECT_EQ(0u, prof->segs[0].fields[SIVO_FLOW_FIELD_IDX_IPV4_SA].xtrct.prot_id);
}

// `groups` is the complete set of packet-type groups expected in the profile's binding. An empty
// set means that the build succeeds although nothing can match.
struct PtypeCase {
    const char *name;
    std::vector<Seg> segs;
    std::set<uint8_t> groups;
};

TEST_F(SivoFlow, HeadersSelectTheirPacketTypes)
{
    // Each header that selects something narrows the set, and the outer and inner results are
    // intersected. Inner IPv4 TCP alone gives {33, 48, 63, 99, 114, 129}; outer IPv4 of any kind
    // in front of it leaves {33, 48, 63}. Plain outer IPv4 stands for {23, 28, 43, 58}, which
    // shares no member with the inner set, so that pair gives an empty set. Nearly all cases have
    // no fields, which is a valid request.
    const std::vector<PtypeCase> cases = {
        {"IPv4 without a transport header", {{kIpv4, {}}}, {23, 28, 43, 58}},
        {"IPv4 of any kind", {{kIpv4 | SIVO_FLOW_SEG_HDR_IPV_ANY, {}}}, {23, 24, 26, 27, 28, 43, 58}},
        {"bit 30 selects nothing", {{kIpv4 | SIVO_FLOW_SEG_HDR_IPV_B30, {}}}, {23, 28, 43, 58}},
        {"IPv4 TCP", {{SIVO_FLOW_SEG_HDR_ETH | kIpv4 | SIVO_FLOW_SEG_HDR_TCP, {}}}, {26}},
        {"IPv6 without a transport header", {{kIpv6, {}}}, {89, 94, 109, 124}},
        {"IPv6 SCTP", {{kIpv6 | SIVO_FLOW_SEG_HDR_SCTP, {}}}, {93}},
        {"ARP", {{SIVO_FLOW_SEG_HDR_ETH | SIVO_FLOW_SEG_HDR_ARP, {}}}, {11}},
        {"ICMP over IPv4", {{kIpv4 | SIVO_FLOW_SEG_HDR_ICMP, {}}}, {28}},
        {"GRE over IPv4", {{kIpv4 | SIVO_FLOW_SEG_HDR_GRE, {}}}, {43, 58}},
        {"an outer VLAN selects nothing", {{SIVO_FLOW_SEG_HDR_VLAN | kIpv4 | SIVO_FLOW_SEG_HDR_TCP, {}}}, {26}},
        {"inner IPv4 TCP", {{0, {}}, {kIpv4 | SIVO_FLOW_SEG_HDR_TCP, {}}}, {33, 48, 63, 99, 114, 129}},
        {"inner ICMP over IPv4", {{0, {}}, {kIpv4 | SIVO_FLOW_SEG_HDR_ICMP, {}}}, {35, 50, 65, 101, 116, 131}},
        {"inner VLAN and IPv6 UDP", {{0, {}}, {SIVO_FLOW_SEG_HDR_VLAN | kIpv6 | SIVO_FLOW_SEG_HDR_UDP, {}}}, {68, 134}},
        {"an inner ARP header selects nothing", {{kIpv4 | SIVO_FLOW_SEG_HDR_GRE, {}}, {SIVO_FLOW_SEG_HDR_ARP, {}}}, {43, 58}},
        {"an inner Ethernet header matches no packet type",
         {{0, {}}, {SIVO_FLOW_SEG_HDR_ETH | kIpv4, {SIVO_FLOW_FIELD_IDX_ETH_DA}}},
         {}},
        {"outer and inner sets are both applied", {{kIpv4, {}}, {kIpv4 | SIVO_FLOW_SEG_HDR_TCP, {}}}, {}},
        {"outer IPv4 of any kind in front of inner headers",
         {{kIpv4 | SIVO_FLOW_SEG_HDR_IPV_ANY, {}}, {kIpv4 | SIVO_FLOW_SEG_HDR_TCP, {}}},
         {33, 48, 63}},
        {"outer IPv6 of any kind in front of inner headers",
         {{kIpv6 | SIVO_FLOW_SEG_HDR_IPV_ANY, {}}, {kIpv6, {}}},
         {102, 103, 108, 117, 118, 123, 132, 133, 138}},
        {"GRE over IPv4 of any kind in front of inner headers",
         {{kIpv4 | SIVO_FLOW_SEG_HDR_GRE | SIVO_FLOW_SEG_HDR_IPV_ANY, {}}, {kIpv6 | SIVO_FLOW_SEG_HDR_UDP, {}}},
         {53, 68}},
    };
    uint64_t id = 100;
    for (const PtypeCase &c : cases) {
        SCOPED_TRACE(c.name);
        sivo_flow_profile *prof = nullptr;
        ASSERT_EQ(SIVO_SUCCESS, Build(id, c.segs, &prof));
        // Not fatal, so a wrong set still lets the profile be removed and the remaining cases run.
        EXPECT_EQ(c.groups, Groups(prof));
        ASSERT_EQ(SIVO_SUCCESS, sivo_remove_flow_profile(hw_, id));
        id++;
    }
    // Checked once after the loop: a leftover from whichever case fails this line, without a case
    // name.
    ExpectNothingKept();
}

// Covers requests that must fail before a profile exists: conflicting headers and bad segment
// counts give SIVO_ERR_PARAM, too many words give SIVO_ERR_MAX_LIMIT.
TEST_F(SivoFlow, RefusedSegmentsKeepNothing)
{
    // One word too many: 3 + 3 for the Ethernet addresses, 8 + 8 for the IPv6 addresses and 1 + 1
    // for the ports fill the 24 words, and the Ethernet type asks for a 25th.
    std::vector<uint32_t> fields = {SIVO_FLOW_FIELD_IDX_ETH_DA, SIVO_FLOW_FIELD_IDX_ETH_SA,
                                    SIVO_FLOW_FIELD_IDX_IPV6_SA, SIVO_FLOW_FIELD_IDX_IPV6_DA,
                                    SIVO_FLOW_FIELD_IDX_UDP_SRC_PORT, SIVO_FLOW_FIELD_IDX_UDP_DST_PORT,
                                    SIVO_FLOW_FIELD_IDX_ETH_TYPE};
    struct Refused {
        const char *name;
        std::vector<Seg> segs;
        sivo_status status;
    };
    const std::vector<Refused> cases = {
        {"IPv4 and IPv6", {{kIpv4 | kIpv6, {SIVO_FLOW_FIELD_IDX_IPV4_SA}}}, SIVO_ERR_PARAM},
        {"IPv4 and ARP on the inner segment", {{0, {}}, {kIpv4 | SIVO_FLOW_SEG_HDR_ARP, {}}}, SIVO_ERR_PARAM},
        {"TCP and UDP", {{kIpv4 | SIVO_FLOW_SEG_HDR_TCP | SIVO_FLOW_SEG_HDR_UDP, {}}}, SIVO_ERR_PARAM},
        {"ICMP and SCTP", {{kIpv4 | SIVO_FLOW_SEG_HDR_ICMP | SIVO_FLOW_SEG_HDR_SCTP, {}}}, SIVO_ERR_PARAM},
        {"no segment", {}, SIVO_ERR_PARAM},
        {"three segments", {{kIpv4, {}}, {kIpv4, {}}, {kIpv4, {}}}, SIVO_ERR_PARAM},
        {"one word more than the vector holds",
         {{SIVO_FLOW_SEG_HDR_ETH | kIpv6 | SIVO_FLOW_SEG_HDR_UDP, fields}},
         SIVO_ERR_MAX_LIMIT},
    };
    // Compared with its own earlier value rather than with zero, so commands sent during set-up
    // don't count. One comparison after the loop covers the cases together.
    const uint64_t allocs = Sent(0x0208);
    for (const Refused &c : cases) {
        SCOPED_TRACE(c.name);
        sivo_flow_profile *prof = nullptr;
        // ID 1 is reused for each case, which works because a refused build must not leave the ID
        // taken.
        EXPECT_EQ(c.status, Build(1, c.segs, &prof));
        EXPECT_EQ(nullptr, prof);
        ExpectNothingKept();
    }
    EXPECT_EQ(allocs, Sent(0x0208)) << "nothing was asked of the firmware";
}

// Uses a single profile, ID 42, so a lookup can return just that profile or null. The later steps
// depend on its state: the lookups need kA bound, and the removal at the end follows the unbind.
TEST_F(SivoFlow, ProfilesAreFoundBoundAndRemoved)
{
    const std::vector<sivo_flow_segment> tcp = Segments(
        {{kIpv4 | SIVO_FLOW_SEG_HDR_TCP, {SIVO_FLOW_FIELD_IDX_IPV4_SA, SIVO_FLOW_FIELD_IDX_TCP_SRC_PORT}}});
    // Same headers as `tcp` but another field, to tell a lookup by headers from one that also
    // compares fields.
    const std::vector<sivo_flow_segment> otherFields =
        Segments({{kIpv4 | SIVO_FLOW_SEG_HDR_TCP, {SIVO_FLOW_FIELD_IDX_IPV4_DA}}});
    const std::vector<sivo_flow_segment> udp = Segments({{kIpv4 | SIVO_FLOW_SEG_HDR_UDP, {}}});
    sivo_flow_profile *prof = nullptr;
    ASSERT_EQ(SIVO_SUCCESS, sivo_flow_build_profile(hw_, 42, tcp.data(), 1, &prof));
    ASSERT_EQ(SIVO_SUCCESS, sivo_flow_bind_vsi(hw_, prof, kA));
    // Taken after the first bind, which makes it the baseline for two calls that must succeed
    // without sending an update.
    const size_t updates = Updates();
    ASSERT_EQ(SIVO_SUCCESS, sivo_flow_bind_vsi(hw_, prof, kA));
    EXPECT_EQ(updates, Updates()) << "a bound VSI needs nothing";
    ASSERT_EQ(SIVO_SUCCESS, sivo_flow_unbind_vsi(hw_, prof, kB));
    EXPECT_EQ(updates, Updates()) << "neither does an unbound one";

    // One lookup and whether it should find the profile. `conds` selects the extra checks: with 0,
    // direction and headers decide and the fields and the VSI are ignored.
    struct Find {
        const char *name;
        const std::vector<sivo_flow_segment> *segs;
        uint32_t dir;
        uint16_t vsi;
        uint32_t conds;
        bool found;
    };
    const uint32_t both = SIVO_FLOW_FIND_PROF_CHK_FLDS | SIVO_FLOW_FIND_PROF_CHK_VSI;
    // The VSI condition has an exception to keep in mind: kB has a context but is not bound, so it
    // finds nothing, while VSI 9 has no context and the profile is still found. In the "same
    // fields" case kB is harmless because the VSI condition is not set.
    for (const Find &f : {Find{"same headers", &otherFields, SIVO_FLOW_RX, kA, 0, true},
                          Find{"other fields", &otherFields, SIVO_FLOW_RX, kA, SIVO_FLOW_FIND_PROF_CHK_FLDS, false},
                          Find{"same fields", &tcp, SIVO_FLOW_RX, kB, SIVO_FLOW_FIND_PROF_CHK_FLDS, true},
                          Find{"the bound VSI", &tcp, SIVO_FLOW_RX, kA, both, true},
                          Find{"another VSI", &tcp, SIVO_FLOW_RX, kB, both, false},
                          Find{"a VSI without context", &tcp, SIVO_FLOW_RX, 9, both, true},
                          Find{"other headers", &udp, SIVO_FLOW_RX, kA, 0, false},
                          Find{"other direction", &tcp, 1, kA, 0, false}}) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.found ? prof : nullptr, sivo_find_flow_profile(hw_, kBlk, f.dir, f.segs->data(), 1, f.vsi, f.conds));
    }
    EXPECT_EQ(nullptr, sivo_find_flow_profile(hw_, kBlk, SIVO_FLOW_RX, tcp.data(), 0, kA, 0));
    // The lookup by ID takes no conditions and does compare fields: `otherFields` has the same
    // headers and still gets SIVO_FLOW_PROF_ID_INVAL.
    EXPECT_EQ(42u, sivo_find_flow_profile_id(hw_, kBlk, SIVO_FLOW_RX, tcp.data(), 1));
    EXPECT_EQ(SIVO_FLOW_PROF_ID_INVAL, sivo_find_flow_profile_id(hw_, kBlk, SIVO_FLOW_RX, otherFields.data(), 1));

    // An unknown ID is reported as an error and leaves profile 42 in place, as its own removal
    // below shows.
    EXPECT_EQ(SIVO_ERR_DOES_NOT_EXIST, sivo_remove_flow_profile(hw_, 43));
    ASSERT_EQ(SIVO_SUCCESS, sivo_flow_unbind_vsi(hw_, prof, kA));
    // Unbinding puts the VSI back in group 0 on the device.
    EXPECT_EQ(0u, DeviceGroup(kA));
    ASSERT_EQ(SIVO_SUCCESS, sivo_remove_flow_profile(hw_, 42));
    ExpectNothingKept();

    // Assigning is stricter than finding: here VSI 9, which has no context, is refused, and so is
    // a block number equal to SIVO_BLK_COUNT. A valid assignment has to reach both the shadow
    // table and the device.
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_flow_assign_vsi_group(hw_, SIVO_BLK_COUNT, kA, 1));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_flow_assign_vsi_group(hw_, kBlk, 9, 1));
    const uint16_t vsig = sivo_vsi_group_alloc(hw_, kBlk);
    ASSERT_EQ(SIVO_SUCCESS, sivo_flow_assign_vsi_group(hw_, kBlk, kB, vsig));
    EXPECT_EQ(vsig, ShadowGroup(kB));
    EXPECT_EQ(vsig, DeviceGroup(kB));
}

// The firmware's own reading of pipeline sections of a package update: good
// sections land in the block's tables, a bad one refuses its whole buffer.
struct PipeSection {
    // A section type and its raw bytes, little-endian. Types 42, 43 and 46 start with an entry
    // count and the first index; the TCAM types 44 and 84 start with a count, and each row then
    // carries its own index.
    uint32_t type;
    std::vector<uint8_t> data;
};
// The sections of one case travel in one buffer, so `taken` speaks for the buffer as a whole.
struct PipeCase {
    const char *name;
    std::vector<PipeSection> sections;
    bool taken;
};

using ddptest::Le16s;
// Takes A by value and extends the copy, so `row` and other named inputs stay unchanged.
std::vector<uint8_t> Cat(std::vector<uint8_t> A, const std::vector<uint8_t> &B)
{
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// Runs in two passes. The first sends each case to emptied tables and checks whether it is
// accepted; the second sends the accepted ones again without clearing in between and checks the
// resulting contents.
TEST_F(SivoFlow, TheFirmwareWritesGoodPipelineSectionsAndRefusesBadOnes)
{
    // A TCAM row at 9 matching packet-type group 26 of VSI group 0x2003.
    std::vector<uint8_t> row = Le16s({9});
    // The five key bytes to match: two of flags, the packet-type group, then the VSI group with
    // its low byte first.
    const uint8_t input[5] = {0, 0, 26, 0x03, 0x20};
    for (uint8_t b : input) {
        // A row stores the inverted key first and the plain key after it. A bit pair of 0 then 1
        // matches a one, 1 then 0 matches a zero, 1 and 1 matches either, and 0 and 0 matches
        // neither. Group 26 is 0x1A, so it is stored as 0xE5 in row[4] and 0x1A in row[9].
        row.push_back(static_cast<uint8_t>(~b));
    }
    row.insert(row.end(), input, input + 5);
    // The two index bytes come first, so the flags are at 2 and 3 in the inverted half and five
    // bytes later, at 7 and 8, in the plain half. Both halves must be set for a don't-care.
    row[2] = row[3] = row[7] = row[8] = 0xFF; // the flags are don't-care
    // The profile the row selects, which closes the 13-byte entry: 2 for the index, 10 for the
    // key, 1 for the profile.
    row.push_back(4);
    // One vector, for profile 4. Word w gets protocol ID w and offset 2 * w, so a shifted or
    // swapped word shows up in the check of word 5 below.
    std::vector<uint8_t> vector = Le16s({1, 4});
    for (uint32_t w = 0; w < 24; w++) {
        vector.insert(vector.end(), {static_cast<uint8_t>(w), static_cast<uint8_t>(w * 2), 0, 0});
    }
    // The bad cases sit just past a limit. Two groups from 1022 fill entries 1022 and 1023, while
    // two from 1023 would need entry 1024. The 96 bytes hold one vector of 24 four-byte words, yet
    // the count says 2. In the last case the first section is good and the second ends after its
    // count, so entry 5 must not be written either.
    const std::vector<PipeCase> cases = {
        {"packet-type groups", {{42, Cat(Le16s({2, 1022}), {7, 8})}}, true},
        {"VSI groups", {{43, Cat(Le16s({1, 0x25}), Le16s({0x2003}))}}, true},
        {"a TCAM row", {{44, Cat(Le16s({1}), row)}}, true},
        {"a field vector", {{46, vector}}, true},
        {"a section of another kind", {{56, {1, 2, 3, 4}}}, true},
        {"packet types past the table", {{42, Cat(Le16s({2, 1023}), {7, 8})}}, false},
        {"a VSI past the table", {{43, Cat(Le16s({1, 768}), Le16s({1}))}}, false},
        {"a row past the table", {{84, Cat(Le16s({1, 64}), std::vector<uint8_t>(11, 0))}}, false},
        {"a profile past the block's IDs", {{44, Cat(Le16s({1, 1}), Cat(std::vector<uint8_t>(10, 0), {128}))}},
         false},
        {"entries past the section", {{46, Cat(Le16s({2, 4}), std::vector<uint8_t>(96, 0))}}, false},
        {"a good section with a bad one", {{42, Cat(Le16s({1, 5}), {9})}, {43, Le16s({1})}}, false},
    };
    for (const PipeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Both blocks that the cases write to are emptied, so the emptiness checks below see this
        // case alone.
        Fw()->ddp.pipe[kBlk] = SimFw100PipeBlock();
        Fw()->ddp.pipe[4] = SimFw100PipeBlock();
        sivo_cmd_buf *bld = sivo_cmd_buf_new(hw_);
        ASSERT_NE(nullptr, bld);
        ASSERT_EQ(SIVO_SUCCESS, sivo_cmd_buf_reserve_entries(bld, static_cast<uint16_t>(c.sections.size())));
        for (const PipeSection &section : c.sections) {
            uint8_t *data = sivo_cmd_buf_add_section(bld, section.type, static_cast<uint16_t>(section.data.size()));
            ASSERT_NE(nullptr, data);
            // The section's space is inside the buffer; filling it must come before the buffer is
            // sent.
            std::copy(section.data.begin(), section.data.end(), data);
        }
        const size_t updates = Updates();
        // The status is kept so that the buffer can be freed before the checks, but not before the
        // call that reads its data.
        const sivo_status status = sivo_update_pkg_locked(hw_, sivo_cmd_buf_data(bld), 1);
        sivo_cmd_buf_delete(hw_, bld);
        EXPECT_EQ(c.taken, status == SIVO_SUCCESS);
        // Updates() grows for an accepted buffer and stays put for a refused one. A section of
        // another kind counts as accepted too.
        EXPECT_EQ(updates + (c.taken ? 1 : 0), Updates());
        if (!c.taken) {
            EXPECT_TRUE(Pipe().ptypeGroups.empty());
            EXPECT_TRUE(Pipe().vsiGroups.empty());
            EXPECT_TRUE(Fw()->ddp.pipe[4].tcam.empty());
        }
    }
    // The last good sections, as the firmware keeps them.
    Fw()->ddp.pipe[kBlk] = SimFw100PipeBlock();
    // Sends `sections[0]` alone, which suffices while each accepted case has one section. The
    // exact comparisons below also rely on accepted cases not writing further groups or VSIs.
    for (const PipeCase &c : cases) {
        if (!c.taken) {
            continue;
        }
        sivo_cmd_buf *bld = sivo_cmd_buf_new(hw_);
        ASSERT_EQ(SIVO_SUCCESS, sivo_cmd_buf_reserve_entries(bld, 1));
        uint8_t *data = sivo_cmd_buf_add_section(bld, c.sections[0].type, static_cast<uint16_t>(c.sections[0].data.size()));
        std::copy(c.sections[0].data.begin(), c.sections[0].data.end(), data);
        ASSERT_EQ(SIVO_SUCCESS, sivo_update_pkg_locked(hw_, sivo_cmd_buf_data(bld), 1));
        sivo_cmd_buf_delete(hw_, bld);
    }
    EXPECT_EQ((std::map<uint16_t, uint8_t>{{1022, 7}, {1023, 8}}), Pipe().ptypeGroups);
    EXPECT_EQ((std::map<uint16_t, uint16_t>{{0x25, 0x2003}}), Pipe().vsiGroups);
    // The count is checked first because operator[] on a missing key would insert an empty row and
    // hide the loss.
    ASSERT_EQ(1u, Pipe().tcam.count(9));
    EXPECT_EQ(4, Pipe().tcam[9].profile);
    uint8_t ptg = 0;
    uint16_t vsig = 0;
    // Decodes the stored key back into the two groups, which confirms that the halves were kept in
    // the right order.
    ASSERT_TRUE(SimFw100TcamRowMatch(Pipe().tcam[9], &ptg, &vsig));
    EXPECT_EQ(26, ptg);
    EXPECT_EQ(0x2003, vsig);
    ASSERT_EQ(1u, Pipe().fieldVectors.count(4));
    // Word 5 was built as protocol ID 5 and offset 2 * 5 = 10.
    EXPECT_EQ((W{5, 10}), Pipe().fieldVectors[4][5]);
    // A row with a never-match bit, or a don't-care group, matches nothing.
    SimFw100TcamRow never = Pipe().tcam[9];
    // Key positions don't include the row index, so 0 and 5 are the two halves of the first flag
    // byte. 0xFE in both clears bit 0 in each half, the pair that can't match, and leaves the
    // other seven bits as don't-care.
    never.key[0] = never.key[5] = 0xFE;
    EXPECT_FALSE(SimFw100TcamRowMatch(never, &ptg, &vsig));
    SimFw100TcamRow any = Pipe().tcam[9];
    // Bytes 2 and 7 are the halves of the packet-type group. With both at 0xFF the row names no
    // single group to report, whereas the same pattern in the flags is accepted above.
    any.key[2] = any.key[7] = 0xFF;
    EXPECT_FALSE(SimFw100TcamRowMatch(any, &ptg, &vsig));
}

// Works on a bare segment, so it needs no adapter. Setting the field also has to add the IPv6
// header to `hdrs`, which the caller never set.
TEST(SivoFlowSegment, APrefixFieldIsMatchedWithItsLocations)
{
    sivo_flow_segment seg = {};
    // Three different locations, so that a mix-up between value, mask and last would be noticed.
    sivo_flow_set_prefix_field(&seg, SIVO_FLOW_FIELD_IDX_IPV6_SA, 4, 8, 64);
    EXPECT_EQ(1u << SIVO_FLOW_FIELD_IDX_IPV6_SA, seg.match);
    EXPECT_EQ(SIVO_FLOW_SEG_HDR_IPV6, seg.hdrs);
    const sivo_flow_field &f = seg.fields[SIVO_FLOW_FIELD_IDX_IPV6_SA];
    EXPECT_EQ(SIVO_FLOW_FLD_TYPE_PREFIX, f.type);
    EXPECT_EQ(4u, f.val_loc);
    EXPECT_EQ(8u, f.mask_loc);
    EXPECT_EQ(64u, f.last_loc);
    // SIVO_FLOW_FIELD_IDX_MAX is one past the valid indexes; the call must leave the mask as it
    // was.
    sivo_flow_set_prefix_field(&seg, SIVO_FLOW_FIELD_IDX_MAX, 0, 0, 0);
    EXPECT_EQ(1u << SIVO_FLOW_FIELD_IDX_IPV6_SA, seg.match) << "no such field";
}

} // namespace
