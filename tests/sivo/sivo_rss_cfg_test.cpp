// Hash configurations of VSIs on a simulated 100-gigabit adapter: what the
// device is programmed with for each configuration (field vector, TCAM rows
// of the VSI's group, VSI translation), profiles shared between VSIs and
// configurations, removal per configuration and per VSI, the hash-enable
// bits of a virtual function, replay, and refused requests that leave
// nothing behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sivo_common.h"
#include "sivo_lan_txq.h"
#include "sivo_rss_fixture.h"

namespace {

using W = SimFw100FvWord;

// Each mask sets the bit whose position is the field's index. The shift binds tighter than the
// bitwise or, so no parentheses are needed, and masks can be joined further with the same
// operator.
constexpr uint64_t kIpv4Addrs = 1ull << SIVO_FLOW_FIELD_IDX_IPV4_SA | 1ull << SIVO_FLOW_FIELD_IDX_IPV4_DA;
constexpr uint64_t kIpv6Addrs = 1ull << SIVO_FLOW_FIELD_IDX_IPV6_SA | 1ull << SIVO_FLOW_FIELD_IDX_IPV6_DA;
constexpr uint64_t kTcpPorts = 1ull << SIVO_FLOW_FIELD_IDX_TCP_SRC_PORT | 1ull << SIVO_FLOW_FIELD_IDX_TCP_DST_PORT;
constexpr uint64_t kUdpPorts = 1ull << SIVO_FLOW_FIELD_IDX_UDP_SRC_PORT | 1ull << SIVO_FLOW_FIELD_IDX_UDP_DST_PORT;
// The ports alone say nothing about the IP version, so a request with only these bits names its IP
// header explicitly, as the IPv6 SCTP case does.
constexpr uint64_t kSctpPorts =
    1ull << SIVO_FLOW_FIELD_IDX_SCTP_SRC_PORT | 1ull << SIVO_FLOW_FIELD_IDX_SCTP_DST_PORT;

// Offsets 8 to 38 in steps of two give 16 words, the 32 bytes of the source and destination
// addresses in an IPv6 header. Prot tells which header they are read from: the cases pass 40 for
// the outer and 41 for the inner one.
std::vector<W> Ipv6Words(uint8_t Prot)
{
    std::vector<W> words;
    for (uint16_t off = 8; off < 40; off += 2) {
        words.push_back({Prot, off});
    }
    return words;
}
// Takes A by value so that it can be extended and returned. B's words follow A's, and that order
// matters because the result is compared as an extraction order.
std::vector<W> Join(std::vector<W> A, const std::vector<W> &B)
{
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// One request and everything expected of it. The cases fill the members by position, so reordering
// them changes the meaning of the table. The request itself is given as additional headers, hash
// fields, header type and the symmetric flag.
struct ConfigCase {
    const char *name;
    sivo_rss_request req;
    // One segment for outer headers, two when the hashed headers lie inside a tunnel. The hashed
    // segment is the last one, so segs - 1 is its index.
    uint8_t segs;
    // Headers of the hashed segment, whether named in the request or derived from its fields. The
    // same value is expected in the profile, in its ID, in the list entry and as the key of the
    // field lookup.
    uint32_t lastHdrs;
    std::set<uint8_t> ptypes; // the packet-type groups the device matches
    std::vector<W> words;     // in extraction order
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<ConfigCase> &ConfigCases()
{
    // Where the first request member is 0, the headers must follow from the fields: IPv4 addresses
    // with TCP ports give IPV4 | TCP. Time-to-live and protocol are bytes 8 and 9 of the IPv4
    // header, so two fields share the single word at offset 8. The tunnel types narrow the
    // packet-type groups: inner IPv4 TCP matches 33, 48, 63, 99, 114 and 129 behind any outer
    // headers, 99, 114 and 129 behind outer IPv6, and 48 and 63 behind GRE over IPv4.
    static const std::vector<ConfigCase> cases = {
        {"IPv4 addresses and TCP ports",
         {0, kIpv4Addrs | kTcpPorts, SIVO_RSS_OUTER_HEADERS, 0},
         1,
         SIVO_FLOW_SEG_HDR_IPV4 | SIVO_FLOW_SEG_HDR_TCP,
         {26},
         {{32, 12}, {32, 14}, {32, 16}, {32, 18}, {49, 0}, {49, 2}}},
        {"IPv6 addresses and UDP ports",
         {0, kIpv6Addrs | kUdpPorts, SIVO_RSS_OUTER_HEADERS, 0},
         1,
         SIVO_FLOW_SEG_HDR_IPV6 | SIVO_FLOW_SEG_HDR_UDP,
         {90},
         Join(Ipv6Words(40), {{53, 0}, {53, 2}})},
        {"IPv4 addresses of packets without a transport header",
         {0, kIpv4Addrs, SIVO_RSS_OUTER_HEADERS, 0},
         1,
         SIVO_FLOW_SEG_HDR_IPV4,
         {23, 28, 43, 58},
         {{32, 12}, {32, 14}, {32, 16}, {32, 18}}},
        {"IPv4 time-to-live and protocol in one word",
         {SIVO_FLOW_SEG_HDR_IPV4,
          1ull << SIVO_FLOW_FIELD_IDX_IPV4_TTL | 1ull << SIVO_FLOW_FIELD_IDX_IPV4_PROT, SIVO_RSS_OUTER_HEADERS, 0},
         1,
         SIVO_FLOW_SEG_HDR_IPV4,
         {23, 28, 43, 58},
         {{32, 8}}},
        {"IPv6 SCTP ports",
         {SIVO_FLOW_SEG_HDR_IPV6, kSctpPorts, SIVO_RSS_OUTER_HEADERS, 0},
         1,
         SIVO_FLOW_SEG_HDR_IPV6 | SIVO_FLOW_SEG_HDR_SCTP,
         {93},
         {{96, 0}, {96, 2}}},
        {"inner IPv4 and TCP behind any outer headers",
         {0, kIpv4Addrs | kTcpPorts, SIVO_RSS_INNER_HEADERS, 0},
         2,
         SIVO_FLOW_SEG_HDR_IPV4 | SIVO_FLOW_SEG_HDR_TCP,
         {33, 48, 63, 99, 114, 129},
         {{33, 12}, {33, 14}, {33, 16}, {33, 18}, {49, 0}, {49, 2}}},
        {"inner IPv6 behind outer IPv4: the tunnelled packet types of an outer IPv4 header",
         {0, kIpv6Addrs, SIVO_RSS_INNER_HEADERS_W_OUTER_IPV4, 0},
         2,
         SIVO_FLOW_SEG_HDR_IPV6,
         {36, 37, 42, 51, 52, 57, 66, 67, 72},
         Ipv6Words(41)},
        {"inner IPv4 and TCP behind outer IPv6",
         {0, kIpv4Addrs | kTcpPorts, SIVO_RSS_INNER_HEADERS_W_OUTER_IPV6, 0},
         2,
         SIVO_FLOW_SEG_HDR_IPV4 | SIVO_FLOW_SEG_HDR_TCP,
         {99, 114, 129},
         {{33, 12}, {33, 14}, {33, 16}, {33, 18}, {49, 0}, {49, 2}}},
        {"inner IPv4 and TCP behind GRE over IPv4",
         {0, kIpv4Addrs | kTcpPorts, SIVO_RSS_INNER_HEADERS_W_OUTER_GRE_IPV4, 0},
         2,
         SIVO_FLOW_SEG_HDR_IPV4 | SIVO_FLOW_SEG_HDR_TCP,
         {48, 63},
         {{33, 12}, {33, 14}, {33, 16}, {33, 18}, {49, 0}, {49, 2}}},
        {"inner IPv4 and UDP behind GRE over IPv6",
         {0, kIpv4Addrs | kUdpPorts, SIVO_RSS_INNER_HEADERS_W_OUTER_GRE_IPV6, 0},
         2,
         SIVO_FLOW_SEG_HDR_IPV4 | SIVO_FLOW_SEG_HDR_UDP,
         {112, 127},
         {{33, 12}, {33, 14}, {33, 16}, {33, 18}, {53, 0}, {53, 2}}},
    };
    return cases;
}

// All cases run on one fixture, so each has to end with nothing kept. Otherwise the next case
// would find more than the one profile and one list entry it expects.
TEST_F(SivoRss, EachConfigurationProgramsItsProfileAndGoesAgainWithIt)
{
    for (const ConfigCase &c : ConfigCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SIVO_SUCCESS, sivo_rss_add(hw_, kA, &c.req));
        const std::vector<sivo_flow_profile *> profiles = Profiles();
        // A fatal check, since the first element is read right after it.
        ASSERT_EQ(1u, profiles.size());
        const sivo_flow_profile *prof = profiles[0];
        EXPECT_EQ(c.segs, prof->segs_cnt);
        EXPECT_EQ(c.lastHdrs, prof->segs[c.segs - 1].hdrs);
        // The profile ID packs the low 32 field bits, the headers from bit 32 and the header type
        // from bit 61. The three bits left at the top hold types 0 to 7, for example type 4 as bit
        // 63. The headers are widened before the shift because a 32-bit value can't be shifted by
        // 32.
        EXPECT_EQ((c.req.hash_flds & 0xFFFFFFFF) | static_cast<uint64_t>(c.lastHdrs) << 32 |
                      static_cast<uint64_t>(c.req.hdr_type) << 61,
                  prof->id);
        EXPECT_TRUE(sivo_flow_vsi_test(prof->vsis, kA));

        // The device: the profile's field vector, one row per packet-type
        // group for the VSI's group, and the VSI in that group.
        const uint8_t hwProf = HwProfileOf(prof);
        ASSERT_EQ(1u, Pipe().fieldVectors.count(hwProf));
        EXPECT_EQ(SivoRssVector(c.words), Pipe().fieldVectors[hwProf]);
        // Group 0 is what a VSI without any hashing has. Checking for a nonzero group first
        // matters, because the equality below would also hold with both sides at 0.
        EXPECT_NE(0u, DeviceGroup(kA));
        EXPECT_EQ(ShadowGroup(kA), DeviceGroup(kA));
        std::set<uint8_t> ptgs;
        // Every row of the VSI's group must carry the whole vector. The groups are collected and
        // compared as a set afterwards, so a surplus packet-type group fails as well as a missing
        // one.
        for (const auto &[ptg, words] : DeviceHash(kA)) {
            ptgs.insert(ptg);
            EXPECT_EQ(SivoRssVector(c.words), words);
        }
        EXPECT_EQ(c.ptypes, ptgs);

        // The list and the field lookup.
        ASSERT_EQ(1u, Entries().size());
        EXPECT_EQ(c.lastHdrs, Entries()[0]->hdrs);
        EXPECT_EQ(c.req.hash_flds, Entries()[0]->hash_flds);
        // The lookup wants the VSI and the exact headers: another VSI, or the same headers with
        // GRE added, yields 0 and not a near match.
        EXPECT_EQ(c.req.hash_flds, sivo_rss_get_fields(hw_, kA, c.lastHdrs));
        EXPECT_EQ(0u, sivo_rss_get_fields(hw_, kB, c.lastHdrs));
        EXPECT_EQ(0u, sivo_rss_get_fields(hw_, kA, c.lastHdrs | SIVO_FLOW_SEG_HDR_GRE));

        ASSERT_EQ(SIVO_SUCCESS, sivo_rss_remove(hw_, kA, &c.req));
        ExpectNothingKept();
        // A second removal is reported as an error, unlike a repeated add, which succeeds without
        // doing anything.
        EXPECT_EQ(SIVO_ERR_DOES_NOT_EXIST, sivo_rss_remove(hw_, kA, &c.req));
    }
}

// The requests of a pair differ only in the header type, so the profile IDs can differ only by the
// type bits. If just two bits of the type went into the ID, 0 and 4 would give the same one.
TEST_F(SivoRss, HeaderTypesOfTheSameFieldsAndHeadersKeepProfilesOfTheirOwn)
{
    // Types 0 and 4, and 1 and 5, share the low two bits of the type.
    const uint32_t pairs[][2] = {{SIVO_RSS_OUTER_HEADERS, SIVO_RSS_INNER_HEADERS_W_OUTER_GRE_IPV4},
                                 {SIVO_RSS_INNER_HEADERS, SIVO_RSS_INNER_HEADERS_W_OUTER_GRE_IPV6}};
    for (const auto &pair : pairs) {
        SCOPED_TRACE(pair[1]);
        const sivo_rss_request first = {0, kIpv4Addrs | kTcpPorts, pair[0], 0};
        const sivo_rss_request second = {0, kIpv4Addrs | kTcpPorts, pair[1], 0};
        ASSERT_EQ(SIVO_SUCCESS, sivo_rss_add(hw_, kA, &first));
        ASSERT_EQ(SIVO_SUCCESS, sivo_rss_add(hw_, kA, &second));
        std::vector<sivo_flow_profile *> profiles = Profiles();
        ASSERT_EQ(2u, profiles.size());
        EXPECT_NE(profiles[0]->id, profiles[1]->id);
        // Removing the second leaves the first programmed, and the other way.
        ASSERT_EQ(SIVO_SUCCESS, sivo_rss_remove(hw_, kA, &second));
        profiles = Profiles();
        ASSERT_EQ(1u, profiles.size());
        // In the first pair the segment count tells which profile is left: one for outer headers,
        // two for the tunnel type.
        EXPECT_EQ(pair[0] == SIVO_RSS_OUTER_HEADERS ? 1u : 2u, profiles[0]->segs_cnt);
        // In the second pair both profiles have two segments, so only the GRE header on the outer
        // segment tells them apart.
        EXPECT_EQ(SIVO_FLOW_SEG_HDR_NONE, profiles[0]->segs[0].hdrs & SIVO_FLOW_SEG_HDR_GRE);
        EXPECT_TRUE(sivo_flow_vsi_test(profiles[0]->vsis, kA));
        // Adding the second again restores both configurations, so that the removal can be tried
        // in the opposite order.
        ASSERT_EQ(SIVO_SUCCESS, sivo_rss_add(hw_, kA, &second));
        ASSERT_EQ(SIVO_SUCCESS, sivo_rss_remove(hw_, kA, &first));
        profiles = Profiles();
        ASSERT_EQ(1u, profiles.size());
        EXPECT_NE(SIVO_FLOW_SEG_HDR_NONE, profiles[0]->segs[0].hdrs & SIVO_FLOW_SEG_HDR_GRE);
        ASSERT_EQ(SIVO_SUCCESS, sivo_rss_remove(hw_, kA, &second));
        ExpectNothingKept();
    }
}

TEST_F(SivoRss, OneProfileServesEveryVsiWithTheSameConfiguration)
{
    const sivo_rss_request tcp = {0, kIpv4Addrs | kTcpPorts, SIVO_RSS_OUTER_HEADERS, 0};
    ASSERT_EQ(SIVO_SUCCESS, sivo_rss_add(hw_, kA, &tcp));
    // Both counters are read after the first add, so any difference later comes from the repeated
    // request alone.
    const size_t updates = Updates();
    const uint64_t allocations = Fw()->sharedResources.allocations;
    ASSERT_EQ(SIVO_SUCCESS, sivo_rss_add(hw_, kA, &tcp));
    EXPECT_EQ(updates, Updates()) << "the second add of the same request does nothing";
    EXPECT_EQ(allocations, Fw()->sharedResources.allocations);

    ASSERT_EQ(SIVO_SUCCESS, sivo_rss_add(hw_, kB, &tcp));
    ASSERT_EQ(1u, Profiles().size());
    EXPECT_TRUE(sivo_flow_vsi_test(Profiles()[0]->vsis, kB));
    // Sharing is checked on the device too: two VSIs use one profile ID, one group and one list
    // entry that names both of them.
    EXPECT_EQ(1u, InUse(kProfileIds));
    EXPECT_EQ(DeviceGroup(kA), DeviceGroup(kB)) << "the second VSI joins the group of that profile";
    EXPECT_EQ(DeviceHash(kA), DeviceHash(kB));
    ASSERT_EQ(1u, Entries().size());
    EXPECT_TRUE(sivo_flow_vsi_test(Entries()[0]->vsis, kA));
    EXPECT_TRUE(sivo_flow_vsi_test(Entries()[0]->vsis, kB));

    // Other fields for the same headers: the VSI leaves the shared profile
    // for a new one; the old one stays for the other VSI.
    const sivo_rss_request flags = {0, kIpv4Addrs | 1ull << SIVO_FLOW_FIELD_IDX_TCP_FLAGS, SIVO_RSS_OUTER_HEADERS, 0};
    // The TCP flags imply the same IPv4 and TCP headers as the ports did. The new fields therefore
    // replace VSI A's configuration for those headers and don't add a second one beside it.
    ASSERT_EQ(SIVO_SUCCESS, sivo_rss_add(hw_, kA, &flags));
    ASSERT_EQ(2u, Profiles().size());
    // The old profile is still first in the list, now without VSI A.
    EXPECT_FALSE(sivo_flow_vsi_test(Profiles()[0]->vsis, kA));
    EXPECT_NE(DeviceGroup(kA), DeviceGroup(kB));
    // Comparing the whole set proves that the old row is gone as well. The port words at 0 and 2
    // of the TCP header are replaced by the word at offset 12, which holds the flags.
    EXPECT_EQ((std::set<std::pair<uint8_t, std::vector<W>>>{
                  {26, SivoRssVector({{32, 12}, {32, 14}, {32, 16}, {32, 18}, {49, 12}})}}),
              DeviceHash(kA));
    EXPECT_EQ(flags.hash_flds, sivo_rss_get_fields(hw_, kA, SIVO_FLOW_SEG_HDR_IPV4 | SIVO_FLOW_SEG_HDR_TCP));
    EXPECT_EQ(tcp.hash_flds, sivo_rss_get_fields(hw_, kB, SIVO_FLOW_SEG_HDR_IPV4 | SIVO_FLOW_SEG_HDR_TCP));

    // The last VSI of the old profile follows: the old profile goes with
    // its ID and field vector.
    const uint8_t oldProf = HwProfileOf(Profiles()[0]);
    ASSERT_EQ(SIVO_SUCCESS, sivo_rss_add(hw_, kB, &flags));
    ASSERT_EQ(1u, Profiles().size());
    EXPECT_EQ(flags.hash_flds, Profiles()[0]->segs[0].match);
    EXPECT_EQ(1u, InUse(kProfileIds));
    EXPECT_EQ(0u, Pipe().fieldVectors.count(oldProf));
    EXPECT_EQ(DeviceGroup(kA), DeviceGroup(kB));
    // Both VSIs now have equal fields, so their entries have merged into one again.
    ASSERT_EQ(1u, Entries().size());
    EXPECT_EQ(flags.hash_flds, Entries()[0]->hash_flds);

    // Removing one VSI's configuration keeps the profile for the other.
    ASSERT_EQ(SIVO_SUCCESS, sivo_rss_remove(hw_, kA, &flags));
    ASSERT_EQ(1u, Profiles().size());
    EXPECT_EQ(0u, DeviceGroup(kA));
    // VSI B still has its single row for packet-type group 26.
    EXPECT_EQ(1u, DeviceHash(kB).size());
    ASSERT_EQ(SIVO_SUCCESS, sivo_rss_remove(hw_, kB, &flags));
    ExpectNothingKept();
}

// The "any" type is never stored as such: it becomes an outer and an inner configuration, each
// with its own profile and list entry, outer first.
TEST_F(SivoRss, AnyHeadersConfigureTheOuterAndTheInnerHeaders)
{
    const sivo_rss_request req = {0, kIpv4Addrs | kUdpPorts, SIVO_RSS_ANY_HEADERS, 0};
    ASSERT_EQ(SIVO_SUCCESS, sivo_rss_add(hw_, kA, &req));
    ASSERT_EQ(2u, Profiles().size());
    EXPECT_EQ(1u, Profiles()[0]->segs_cnt);
    EXPECT_EQ(2u, Profiles()[1]->segs_cnt);
    // The outer segment of the inner profile names no headers, so the inner ones match behind
    // whatever encloses them.
    EXPECT_EQ(0u, Profiles()[1]->segs[0].hdrs);
    ASSERT_EQ(2u, Entries().size());
    EXPECT_EQ(SIVO_RSS_OUTER_HEADERS, Entries()[0]->hdr_type);
    EXPECT_EQ(SIVO_RSS_INNER_HEADERS, Entries()[1]->hdr_type);
    // The outer UDP packet type and the inner ones, each with its vector.
    std::set<uint8_t> ptgs;
    for (const auto &[ptg, words] : DeviceHash(kA)) {
        ptgs.insert(ptg);
        // Word 23 of the vector is where an IPv4 word is expected here. It reads from protocol 32
        // in the outer UDP group 24 and from 33 in the six inner groups.
        EXPECT_EQ(ptg == 24 ? 32 : 33, words[23].protocol) << static_cast<int>(ptg);
    }
    EXPECT_EQ((std::set<uint8_t>{24, 31, 46, 61, 97, 112, 127}), ptgs);
    // One removal with the "any" type has to take back both halves.
    ASSERT_EQ(SIVO_SUCCESS, sivo_rss_remove(hw_, kA, &req));
    ExpectNothingKept();
}

TEST_F(SivoRss, HashEnableBitsOfAVirtualFunction)
{
    // Bit 33 brings the address bits 35 and 36: two configurations, each
    // for outer and inner headers.
    ASSERT_EQ(SIVO_SUCCESS, sivo_rss_add_by_hash_bits(hw_, kA, 1ull << 33));
    EXPECT_EQ(4u, Profiles().size());
    ASSERT_EQ(4u, Entries().size());
    // Entries 0 and 1 are the outer and inner halves of the plain address configuration, 2 and 3
    // those of the TCP one. Hence the TCP fields are looked for at index 2.
    EXPECT_EQ(kIpv4Addrs, Entries()[0]->hash_flds);
    EXPECT_EQ(kIpv4Addrs | kTcpPorts, Entries()[2]->hash_flds);
    EXPECT_EQ(kIpv4Addrs, sivo_rss_get_fields(hw_, kA, SIVO_FLOW_SEG_HDR_IPV4));
    EXPECT_EQ(kIpv4Addrs | kTcpPorts, sivo_rss_get_fields(hw_, kA, SIVO_FLOW_SEG_HDR_IPV4 | SIVO_FLOW_SEG_HDR_TCP));

    // Every row of both versions.
    ASSERT_EQ(SIVO_SUCCESS, sivo_rss_add_by_hash_bits(hw_, kB, 0xFFull << 29 | 0xFFull << 39));
    // VSI A's entries are in the same list, so they are filtered out. Outer and inner entries with
    // equal fields collapse in the set, which leaves eight: two IP versions, each with addresses
    // only, TCP, UDP and SCTP.
    std::set<uint64_t> fields;
    for (const sivo_rss_entry *e : Entries()) {
        if (sivo_flow_vsi_test(e->vsis, kB)) {
            fields.insert(e->hash_flds);
        }
    }
    EXPECT_EQ((std::set<uint64_t>{kIpv4Addrs, kIpv4Addrs | kTcpPorts, kIpv4Addrs | kUdpPorts, kIpv4Addrs | kSctpPorts,
                                  kIpv6Addrs, kIpv6Addrs | kTcpPorts, kIpv6Addrs | kUdpPorts,
                                  kIpv6Addrs | kSctpPorts}),
              fields);

    struct Bad {
        uint64_t bits;
        sivo_status status;
    };
    // Bits 28, 37 and 47 lie just outside the accepted ranges. The last value joins the valid bit
    // 33 with bit 2: one unknown bit refuses the whole request, and the entry count shows that
    // nothing was added for the valid part.
    for (const Bad &b : {Bad{0, SIVO_ERR_PARAM}, Bad{1ull << 28, SIVO_ERR_CFG}, Bad{1ull << 37, SIVO_ERR_CFG},
                         Bad{1ull << 47, SIVO_ERR_CFG}, Bad{1ull << 33 | 1ull << 2, SIVO_ERR_CFG}}) {
        SCOPED_TRACE(b.bits);
        const size_t entries = Entries().size();
        EXPECT_EQ(b.status, sivo_rss_add_by_hash_bits(hw_, kC, b.bits));
        EXPECT_EQ(entries, Entries().size());
    }
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_rss_add_by_hash_bits(hw_, 9, 1ull << 33)) << "a VSI without context";
}

// VSI A hashes IPv4 TCP and IPv6 UDP, VSI B IPv4 TCP.
class SivoRssTwoVsis : public SivoRss {
protected:
    // Returns void because the fatal assertions of GoogleTest need that. The header type decides
    // the number of list entries: outer headers give two, one shared TCP entry and one for UDP,
    // while "any" splits the UDP one and gives three.
    void Program(uint32_t Udp6Type)
    {
        udp6_.hdr_type = Udp6Type;
        ASSERT_EQ(SIVO_SUCCESS, sivo_rss_add(hw_, kA, &tcp_));
        ASSERT_EQ(SIVO_SUCCESS, sivo_rss_add(hw_, kA, &udp6_));
        ASSERT_EQ(SIVO_SUCCESS, sivo_rss_add(hw_, kB, &tcp_));
    }
    const sivo_rss_request tcp_ = {0, kIpv4Addrs | kTcpPorts, SIVO_RSS_OUTER_HEADERS, 0};
    // Not const, unlike the TCP request, because Program sets its header type. The tests read the
    // fields from it afterwards.
    sivo_rss_request udp6_ = {0, kIpv6Addrs | kUdpPorts, SIVO_RSS_OUTER_HEADERS, 0};
};

TEST_F(SivoRssTwoVsis, RemovingAVsiUnbindsItAndKeepsItsConfigurationsForReplay)
{
    Program(SIVO_RSS_OUTER_HEADERS);
    // Taken before the removal, to show that VSI B's rows stay exactly as they were although it
    // shares a profile with VSI A.
    const auto hashB = DeviceHash(kB);

    ASSERT_EQ(SIVO_SUCCESS, sivo_rss_remove_vsi(hw_, kA));
    EXPECT_EQ(0u, ShadowGroup(kA));
    EXPECT_EQ(0u, DeviceGroup(kA));
    ASSERT_EQ(1u, Profiles().size()) << "the profile only the VSI used is gone";
    EXPECT_EQ(hashB, DeviceHash(kB));
    EXPECT_EQ(1u, InUse(kProfileIds));
    // Unbinding touches the profiles and the device but not the list. The entries and the field
    // lookup still answer for VSI A, and a later replay depends on them.
    EXPECT_EQ(2u, Entries().size());
    EXPECT_EQ(udp6_.hash_flds, sivo_rss_get_fields(hw_, kA, SIVO_FLOW_SEG_HDR_IPV6 | SIVO_FLOW_SEG_HDR_UDP));
    EXPECT_EQ(SIVO_SUCCESS, sivo_rss_remove_vsi(hw_, kA)) << "nothing left to unbind";
    EXPECT_EQ(SIVO_SUCCESS, sivo_rss_remove_vsi(hw_, kC));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_rss_remove_vsi(hw_, 9));

    // Dropping the VSI from the list: its own entry goes, the shared one
    // keeps the other VSI.
    sivo_rss_list_drop_vsi(hw_, kA);
    ASSERT_EQ(1u, Entries().size());
    EXPECT_TRUE(sivo_flow_vsi_test(Entries()[0]->vsis, kB));
    EXPECT_FALSE(sivo_flow_vsi_test(Entries()[0]->vsis, kA));
    EXPECT_EQ(0u, sivo_rss_get_fields(hw_, kA, SIVO_FLOW_SEG_HDR_IPV4 | SIVO_FLOW_SEG_HDR_TCP));

    ASSERT_EQ(SIVO_SUCCESS, sivo_rss_remove_vsi(hw_, kB));
    sivo_rss_list_drop_vsi(hw_, kB);
    ExpectNothingKept();
}

// After a PF reset the driver takes its VSIs off the hashing profiles; the
// VSI replay programs each VSI's configurations again from the list.
TEST_F(SivoRssTwoVsis, TheVsiReplayProgramsTheConfigurationsAgain)
{
    Program(SIVO_RSS_ANY_HEADERS);
    const auto hashA = DeviceHash(kA);
    const auto hashB = DeviceHash(kB);
    // One row for the outer IPv4 TCP, one for the outer IPv6 UDP and five for the inner IPv6 UDP.
    ASSERT_EQ(1u + 1u + 5u, hashA.size());
    const size_t profiles = Profiles().size();

    // A replay with everything in place changes nothing.
    size_t updates = Updates();
    ASSERT_EQ(SIVO_SUCCESS, sivo_rss_replay(hw_, kA));
    EXPECT_EQ(updates, Updates());

    ASSERT_EQ(SIVO_SUCCESS, sivo_reset(hw_, SIVO_RESET_PFR));
    // The unbinding has to come before the replay. As the check above shows, a replay sends no
    // updates while the configurations are still in place.
    for (uint16_t handle : {kA, kB}) {
        ASSERT_EQ(SIVO_SUCCESS, sivo_rss_remove_vsi(hw_, handle));
    }
    EXPECT_TRUE(Profiles().empty());
    EXPECT_TRUE(DeviceHash(kA).empty());
    EXPECT_TRUE(Pipe().fieldVectors.empty());

    const uint8_t lport = hw_->port_info[0].lport;
    for (uint16_t handle : {kA, kB}) {
        SCOPED_TRACE(handle);
        ASSERT_EQ(SIVO_SUCCESS, sivo_replay_vsi_cfg(hw_, handle, lport))
            << "firmware answer " << hw_->adminq.sq_last_status;
    }
    // The comparison covers packet-type groups and vectors only. Profile IDs and group numbers are
    // not part of it, so they may differ after the reset.
    EXPECT_EQ(hashA, DeviceHash(kA));
    EXPECT_EQ(hashB, DeviceHash(kB));
    // VSI A has the UDP configurations on top of the TCP one, so the two can't share a group even
    // though they share the TCP profile.
    EXPECT_EQ(DeviceGroup(kA) == DeviceGroup(kB), false);
    EXPECT_EQ(profiles, Profiles().size());
    EXPECT_EQ(3u, Entries().size()) << "the list is the same";
    EXPECT_EQ(SIVO_SUCCESS, sivo_rss_replay(hw_, kC)) << "a VSI without configurations";
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_rss_replay(hw_, 9));
    sivo_replay_finish(hw_);
}

// When hasRequest is false, a null pointer is passed and req is ignored.
struct RefusedCase {
    const char *name;
    uint16_t vsi;
    bool hasRequest;
    sivo_rss_request req;
    sivo_status status;
};

TEST_F(SivoRss, RefusedRequestsLeaveNothingBehind)
{
    const uint64_t ok = kIpv4Addrs;
    // The two statuses separate the reasons. A request that is malformed or names something
    // unsupported gets SIVO_ERR_PARAM. One whose parts are valid but contradict each other, such
    // as TCP ports together with UDP ports, gets SIVO_ERR_CFG.
    const std::vector<RefusedCase> cases = {
        {"no request", kA, false, {}, SIVO_ERR_PARAM},
        {"a VSI without context", 9, true, {0, ok, SIVO_RSS_OUTER_HEADERS, 0}, SIVO_ERR_PARAM},
        {"a VSI handle out of range", SIVO_MAX_VSI, true, {0, ok, SIVO_RSS_OUTER_HEADERS, 0}, SIVO_ERR_PARAM},
        {"header type 7", kA, true, {0, ok, 7, 0}, SIVO_ERR_PARAM},
        {"no fields", kA, true, {SIVO_FLOW_SEG_HDR_IPV4, 0, SIVO_RSS_OUTER_HEADERS, 0}, SIVO_ERR_PARAM},
        {"symmetric", kA, true, {0, ok, SIVO_RSS_OUTER_HEADERS, 1}, SIVO_ERR_PARAM},
        {"an ARP header", kA, true, {SIVO_FLOW_SEG_HDR_ARP, ok, SIVO_RSS_OUTER_HEADERS, 0}, SIVO_ERR_PARAM},
        {"a MAC address field", kA, true, {0, ok | 1ull << SIVO_FLOW_FIELD_IDX_ETH_DA, SIVO_RSS_OUTER_HEADERS, 0},
         SIVO_ERR_PARAM},
        {"IP of any kind on the hashed segment", kA, true,
         {SIVO_FLOW_SEG_HDR_IPV_ANY, ok, SIVO_RSS_INNER_HEADERS, 0}, SIVO_ERR_PARAM},
        {"IPv4 and IPv6 fields", kA, true, {0, kIpv4Addrs | kIpv6Addrs, SIVO_RSS_OUTER_HEADERS, 0}, SIVO_ERR_CFG},
        {"TCP and UDP ports", kA, true, {0, ok | kTcpPorts | kUdpPorts, SIVO_RSS_OUTER_HEADERS, 0}, SIVO_ERR_CFG},
        {"IPv6 header with IPv4 fields", kA, true, {SIVO_FLOW_SEG_HDR_IPV6, ok, SIVO_RSS_ANY_HEADERS, 0},
         SIVO_ERR_CFG},
    };
    const size_t updates = Updates();
    const uint64_t allocs = Sent(0x0208);
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status, sivo_rss_add(hw_, c.vsi, c.hasRequest ? &c.req : nullptr));
        ExpectNothingKept();
        // Contradictory requests are refused by the removal with the same status, not reported as
        // a configuration that doesn't exist.
        if (c.status == SIVO_ERR_CFG) {
            EXPECT_EQ(c.status, sivo_rss_remove(hw_, c.vsi, &c.req));
        }
    }
    // Compared once after all cases: none of them may have sent an update or an allocation, not
    // even one undone later.
    EXPECT_EQ(updates, Updates());
    EXPECT_EQ(allocs, Sent(0x0208));

    // Fields the hash does not know (bits 30 and up) are not taken.
    const sivo_rss_request high = {0, kIpv4Addrs | 1ull << 30 | 1ull << 40, SIVO_RSS_OUTER_HEADERS, 0};
    ASSERT_EQ(SIVO_SUCCESS, sivo_rss_add(hw_, kA, &high));
    ASSERT_EQ(1u, Profiles().size());
    EXPECT_EQ(kIpv4Addrs, Profiles()[0]->segs[0].match);
}

TEST_F(SivoRss, AFullProfileTableRefusesTheOuterHalfAndTriesNoInner)
{
    // Every profile ID of the hashing block is taken on the device.
    for (uint16_t id = 0; id < 128; id++) {
        Fw()->sharedResources.inUse[kProfileIds].insert(id);
    }
    const uint64_t allocs = Sent(0x0208);
    const sivo_rss_request req = {0, kIpv4Addrs | kTcpPorts, SIVO_RSS_ANY_HEADERS, 0};
    // The exact error isn't fixed by the test. It is kept to check that the second attempt fails
    // with the same one.
    const sivo_status status = sivo_rss_add(hw_, kA, &req);
    EXPECT_NE(SIVO_SUCCESS, status);
    EXPECT_EQ(allocs + 1, Sent(0x0208)) << "one allocation, for the outer profile";
    EXPECT_TRUE(Profiles().empty());
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(0u, ShadowGroup(kA));
    EXPECT_TRUE(Pipe().tcam.empty());

    // One ID back: the outer profile is made, the inner one fails again
    // and the outer one stays.
    Fw()->sharedResources.inUse[kProfileIds].erase(5);
    // The call reports the failure of the inner half although the outer half is now programmed and
    // listed. A caller can't take an error for the "any" type to mean that nothing changed.
    EXPECT_EQ(status, sivo_rss_add(hw_, kA, &req));
    ASSERT_EQ(1u, Profiles().size());
    EXPECT_EQ(1u, Profiles()[0]->segs_cnt);
    // The only free ID is 5, so the outer profile must have received it.
    EXPECT_EQ(5u, HwProfileOf(Profiles()[0]));
    ASSERT_EQ(1u, Entries().size());
    EXPECT_EQ(1u, DeviceHash(kA).size());
}

class SivoRssNoPackage : public SivoRss {
protected:
    // Makes the fixture start the adapter without a package, which leaves hw_->seg null.
    bool LoadPackage() const override { return false; }
};

TEST_F(SivoRssNoPackage, NothingIsProgrammedWithoutAPackage)
{
    ASSERT_EQ(nullptr, hw_->seg);
    const uint64_t allocs = Sent(0x0208);
    const sivo_rss_request req = {0, kIpv4Addrs | kTcpPorts, SIVO_RSS_OUTER_HEADERS, 0};
    // Adding needs the package and is refused. The calls that only work on existing configurations
    // still behave as they do for an empty list: removal finds nothing, replay and unbinding
    // succeed, and the lookup gives 0.
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_rss_add(hw_, kA, &req));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_rss_add_by_hash_bits(hw_, kA, 1ull << 33));
    EXPECT_EQ(SIVO_ERR_DOES_NOT_EXIST, sivo_rss_remove(hw_, kA, &req));
    EXPECT_EQ(SIVO_SUCCESS, sivo_rss_replay(hw_, kA));
    EXPECT_EQ(SIVO_SUCCESS, sivo_rss_remove_vsi(hw_, kA));
    EXPECT_EQ(0u, sivo_rss_get_fields(hw_, kA, SIVO_FLOW_SEG_HDR_IPV4 | SIVO_FLOW_SEG_HDR_TCP));
    // The refusals come before any contact with the device: no allocation is sent and no package
    // update is recorded.
    EXPECT_EQ(allocs, Sent(0x0208));
    EXPECT_TRUE(Fw()->ddp.updates.empty());
    ExpectNothingKept();
}

} // namespace
