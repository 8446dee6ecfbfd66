// Test packets of every header kind the builder makes, each written to a
// pcap file and read back by an independent dissector (tcpdump), which must
// show each header and find every checksum correct.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "broxpacket_i.h"
#include "packet_fixture.h"
#include "wire_check.h"

namespace {
constexpr uint32_t kBuffer = 4096;

struct DissectorCase {
    const char *Name;
    uint32_t Type;     // the packet type of BroxBuildTestPacket, or BROX_PACKET_CUSTOM
    uint32_t Size;
    std::function<void(PacketNode &, BROX_TXRX_PARAMETERS &)> Prepare;  // fills a custom list
    std::vector<std::string> Shown;  // what tcpdump must print for the frame
    std::string Head;                // the first bytes of the frame, where they are fixed
    std::vector<std::string> Inner = {};  // shown with the UDP payload read as VXLAN
    uint32_t InnerIp = 0;  // offset of an IPv4 header whose checksums are recomputed here, 0 for none
    uint32_t HiddenL4 = 0;  // offset behind the first IPv4 header of a layer-4 header tcpdump cannot reach
};

void AddList(PacketNode &Node, std::initializer_list<uint32_t> Types)
{
    for (uint32_t type : Types) {
        BroxAddPacketHeader(Node.get(), type);
    }
}

const std::vector<DissectorCase> &Cases()
{
    static const std::vector<DissectorCase> cases = {
        {"ethernet", BROX_PACKET_ETHERNET, 64, nullptr, {"ethertype Unknown (0x8888)", "length 64"},
         "FF FF FF FF FF FF 00 1B 21 0A 0B 0C 88 88 00 01 02"},
        {"ieee8023", BROX_PACKET_802_3_RAW, 64, nullptr, {"802.3, length 50", "LLC"},
         "FF FF FF FF FF FF 00 1B 21 0A 0B 0C 00 32 00 01"},
        {"snap", BROX_PACKET_SNAP_IPV4_TCP, 120, nullptr,
         {"LLC, dsap SNAP (0xaa) Individual, ssap SNAP (0xaa) Command", "oui Ethernet (0x000000), ethertype IPv4",
          "proto TCP (6)", "192.168.0.1.1021 > 255.255.255.255.1022", "(correct)"},
         "FF FF FF FF FF FF 00 1B 21 0A 0B 0C 00 6A AA AA 03 00 00 00 08 00 45 00"},
        {"vlan", BROX_PACKET_VLAN, 64, nullptr, {"vlan 1, p 0", "ethertype Unknown (0x8888)"},
         "FF FF FF FF FF FF 00 1B 21 0A 0B 0C 81 00 00 01 88 88"},
        {"ipv4_tcp", BROX_PACKET_IPV4_TCP, 200, nullptr,
         {"ethertype IPv4 (0x0800)", "ttl 255", "proto TCP (6)", "length 186", "192.168.0.1.1021 > 255.255.255.255.1022",
          "cksum", "(correct)"},
         "FF FF FF FF FF FF 00 1B 21 0A 0B 0C 08 00 45 00 00 BA 00 00 00 00 FF 06"},
        {"ipv4_udp", BROX_PACKET_IPV4_UDP, 150, nullptr,
         {"proto UDP (17)", "192.168.0.1.1021 > 255.255.255.255.1022", "[udp sum ok] UDP, length 108"},
         "FF FF FF FF FF FF 00 1B 21 0A 0B 0C 08 00 45 00 00 88"},
        {"snap_ipv4_udp", BROX_PACKET_SNAP_IPV4_UDP, 150, nullptr, {"ethertype IPv4", "[udp sum ok]"}, ""},
        {"ipv6_tcp", BROX_PACKET_IPV6_TCP, 160, nullptr,
         {"ethertype IPv6 (0x86dd)", "hlim 64", "next-header TCP (6)", "2001::.1021 > ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff.1022",
          "(correct)"},
         "FF FF FF FF FF FF 00 1B 21 0A 0B 0C 86 DD 60 00 00 00 00 6A 06 40 20 01"},
        {"ipv6_udp", BROX_PACKET_IPV6_UDP, 160, nullptr, {"next-header UDP (17)", "[udp sum ok]"}, ""},
        {"ipv4_sctp", BROX_PACKET_IPV4_SCTP, 140, nullptr,
         {"proto SCTP (132)", "192.168.0.1.1022 > 255.255.255.255.1021", "sctp", "[DATA]"}, ""},
        {"nvgre_tcp", BROX_PACKET_NVGRE_TCP, 220, nullptr,
         {"vlan 1", "proto GRE (47)", "GREv0, Flags [key present], key=0x100", "ethertype 802.1Q",
          "1021 > 255.255.255.255.1022", "(correct)"},
         "", {}, 64},
        {"nvgre_udp", BROX_PACKET_NVGRE_UDP, 220, nullptr, {"GREv0", "[udp sum ok]"}, "", {}, 64},
        {"nvgre_sctp", BROX_PACKET_NVGRE_SCTP, 220, nullptr, {"GREv0", "proto SCTP (132)", "sctp"}, ""},
        {"vxlan_tcp", BROX_PACKET_VXLAN_TCP, 240, nullptr,
         {"vlan 1, p 0", "192.168.0.1.1021 > 255.255.255.255.1023", "[udp sum ok]"},
         "",
         {"VXLAN, flags [I] (0x08), vni 1", "vlan 1, p 0, ethertype IPv4", "192.168.0.1.1021 > 255.255.255.255.1022",
          "(correct)"},
         72},
        {"vxlan_udp", BROX_PACKET_VXLAN_UDP, 240, nullptr, {"[udp sum ok]"}, "",
         {"VXLAN, flags [I] (0x08), vni 1", "proto UDP (17), length 168"}, 72},
        {"vxlan_sctp", BROX_PACKET_VXLAN_SCTP, 240, nullptr, {"[udp sum ok]"}, "",
         {"VXLAN, flags [I] (0x08), vni 1", "proto SCTP (132)", "sctp"}, 72},
        {"ptp", BROX_PACKET_PTP, 90, nullptr,
         {"ethertype PTP (0x88f7)", "PTPv2", "clock identity : 0x10203040506, port id : 320"},
         "FF FF FF FF FF FF 00 1B 21 0A 0B 0C 88 F7 01 02"},
        {"ipv4_alone", BROX_PACKET_IPV4, 80, nullptr, {"proto unknown (253)"}, ""},
        {"ipv6_alone", BROX_PACKET_IPV6, 80, nullptr, {"ethertype IPv6", "no next header"}, ""},
        {"tcp_type", BROX_PACKET_TCP, 80, nullptr, {"proto TCP (6)", "(correct)"}, ""},
        {"udp_type", BROX_PACKET_UDP, 80, nullptr, {"[udp sum ok]"}, ""},
        {"rpc_call", BROX_PACKET_RPC_CALL, 120, nullptr, {"192.168.0.1.1021 > 255.255.255.255.2049", "[udp sum ok]"}, ""},
        {"rpc_reply", BROX_PACKET_RPC_REPLY, 120, nullptr, {"192.168.0.1.2049 > 255.255.255.255.1022", "NFS reply xid 0 reply ok"},
         "", {}, 14},
        {"rpc_over_tcp",
         BROX_PACKET_CUSTOM,
         140,
         [](PacketNode &Node, BROX_TXRX_PARAMETERS &) {
             AddList(Node, {BROX_PACKET_RPC_CALL, BROX_PACKET_TCP, BROX_PACKET_IPV4, BROX_PACKET_ETHERNET});
         },
         {"1021 > 255.255.255.255.2049", "(correct)"},
         ""},
        {"ctsl3_tcp", BROX_PACKET_CTSL3_TCP, 140, nullptr, {"proto ESP (50)", "ESP(spi=0x00000000,seq=0x2da5487)"},
         "", {}, 0, 36},
        {"ctsl3_ipv4", BROX_PACKET_CTSL3_IPV4, 100, nullptr, {"proto ESP (50)", "ESP(spi=0x00000000,seq=0x2da5487)"},
         ""},
        {"ctsl3_udp", BROX_PACKET_CTSL3_UDP, 140, nullptr, {"proto ESP (50)", "ESP(spi=0x00000000,seq=0x2da5487)"},
         "", {}, 0, 36},
        {"fcoe_128", BROX_PACKET_FCOE_128, 128, nullptr, {"vlan 1", "0x8906"},
         "FF FF FF FF FF FF 00 1B 21 0A 0B 0C 81 00 00 01 89 06"},
        {"fcoe_64_sof13", BROX_PACKET_FCOE_64_SOF13, 100, nullptr, {"vlan 1", "0x8906"}, ""},
        {"command", BROX_PACKET_COMMAND, 80, nullptr, {"ethertype Unknown (0x8887)"}, ""},
        {"ipv4_options",
         BROX_PACKET_CUSTOM,
         120,
         [](PacketNode &Node, BROX_TXRX_PARAMETERS &) {
             AddList(Node, {BROX_PACKET_TCP, BROX_PACKET_IPV4, BROX_PACKET_ETHERNET});
             // Two NOPs and a router alert (RFC 2113), zero-terminated by its value.
             const uint8_t options[] = {0x01, 0x01, 0x94, 0x04};
             std::memcpy(Node.list()->Headers[1].Image + BROX_IPV4_BASE_LENGTH, options, sizeof(options));
         },
         {"options (NOP,NOP,RA,EOL)", "(correct)"},
         "FF FF FF FF FF FF 00 1B 21 0A 0B 0C 08 00 47 00 00 6A"},
        {"ipv6_extension_chain",
         BROX_PACKET_CUSTOM,
         140,
         [](PacketNode &Node, BROX_TXRX_PARAMETERS &) {
             AddList(Node, {BROX_PACKET_UDP, BROX_PACKET_IPV6, BROX_PACKET_ETHERNET});
             const uint8_t padding[6] = {0x01, 0x04, 0, 0, 0, 0};
             BroxAddIpv6ExtensionHeader(&Node.list()->Headers[1], 6, padding, 0);  // hop-by-hop
             BroxAddIpv6ExtensionHeader(&Node.list()->Headers[1], 6, padding, 1);  // destination options
         },
         {"HBH (padn)", "DSTOPT (padn)", "payload length: 86", "[udp sum ok]"},
         ""},
        {"tcp_options",
         BROX_PACKET_CUSTOM,
         120,
         [](PacketNode &Node, BROX_TXRX_PARAMETERS &) {
             AddList(Node, {BROX_PACKET_TCP, BROX_PACKET_IPV4, BROX_PACKET_ETHERNET});
             const uint8_t options[] = {0x02, 0x04, 0x05, 0xB4};  // MSS 1460
             std::memcpy(Node.list()->Headers[0].Image + BROX_TCP_BASE_LENGTH, options, sizeof(options));
         },
         {"options [mss 1460,eol]", "(correct)"},
         ""},
        {"tagged_outer",
         BROX_PACKET_CUSTOM,
         120,
         [](PacketNode &Node, BROX_TXRX_PARAMETERS &) {
             // A tunnel whose outer tag carries a priority and VLAN 100.
             AddList(Node, {BROX_PACKET_UDP, BROX_PACKET_IPV4, BROX_PACKET_VLAN, BROX_PACKET_VXLAN, BROX_PACKET_UDP,
                            BROX_PACKET_IPV4, BROX_PACKET_VLAN});
             BroxPut16(Node.list()->Headers[6].Image + BROX_VLAN_TAG, 0x2064);  // priority 1, id 100
         },
         {"vlan 100, p 1", "[udp sum ok]"},
         "FF FF FF FF FF FF 00 1B 21 0A 0B 0C 81 00 20 64 08 00"},
        {"ah_tcp",
         BROX_PACKET_CUSTOM,
         150,
         [](PacketNode &Node, BROX_TXRX_PARAMETERS &) {
             AddList(Node, {BROX_PACKET_TCP, BROX_PACKET_AH, BROX_PACKET_IPV4, BROX_PACKET_ETHERNET});
         },
         {"proto AH (51)", "AH(length=7(36-bytes),spi=0x00000001,seq=0x1", "(correct)"},
         ""},
        {"esp",
         BROX_PACKET_CUSTOM,
         150,
         [](PacketNode &Node, BROX_TXRX_PARAMETERS &) {
             AddList(Node, {BROX_PACKET_TCP, BROX_PACKET_ESP, BROX_PACKET_IPV4, BROX_PACKET_ETHERNET});
         },
         {"proto ESP (50)", "ESP(spi=0x00000001,seq=0x1)"},
         ""},
    };
    return cases;
}

std::vector<uint8_t> BuildCase(const DissectorCase &Case, PacketNode &Node)
{
    BROX_TXRX_PARAMETERS parameters = MakeParameters(Case.Type, 0, Case.Size);
    std::vector<uint8_t> buffer(kBuffer, 0);
    uint32_t length = 0;
    if (Case.Prepare) {
        Case.Prepare(Node, parameters);
        length = BroxBuildPacketFromHeaders(Node.get(), &parameters, nullptr, 0, buffer.data());
    } else {
        length = BroxBuildTestPacket(Node.get(), &parameters, nullptr, 0, nullptr, buffer.data());
    }
    buffer.resize(length);
    return buffer;
}

TEST(PacketDissector, EveryKindIsShownWithCorrectChecksums)
{
    SeededRandom seed(0x5EED);
    std::vector<std::vector<uint8_t>> frames;
    for (const auto &c : Cases()) {
        PacketNode node;
        auto frame = BuildCase(c, node);
        ASSERT_FALSE(frame.empty()) << c.Name << " was not built";
        if (c.HiddenL4 != 0) {
            // TCP or UDP behind the CTS L3 header, which tcpdump reads as ESP.
            const uint8_t *ip = frame.data() + 14;
            const uint8_t protocol = c.Type == BROX_PACKET_CTSL3_TCP ? 6 : 17;
            EXPECT_TRUE(L4VerifiesAt(ip, c.HiddenL4, protocol)) << c.Name;
        }
        if (c.InnerIp != 0) {
            // Checksums tcpdump does not show there, recomputed from the wire bytes.
            ASSERT_LT(c.InnerIp + 20u, frame.size());
            const uint8_t *ip = frame.data() + c.InnerIp;
            EXPECT_TRUE(Ipv4HeaderVerifies(ip)) << c.Name;
            if (ip[9] != 132) {
                EXPECT_TRUE(Ipv4L4Verifies(ip, ip[9])) << c.Name;
            }
        }
        if (!c.Head.empty()) {
            const size_t bytes = (c.Head.size() + 1) / 3;
            ASSERT_GE(frame.size(), bytes) << c.Name;
            EXPECT_EQ(c.Head, Hex(frame.data(), bytes)) << c.Name;
        }
        frames.push_back(std::move(frame));
    }
    KEP_SKIP_WITHOUT_TCPDUMP("the frames were built but not dissected");
    // The VXLAN frames use their own ports, so tcpdump is told to read
    // their UDP payload as VXLAN; the others go in a file of their own.
    std::vector<std::vector<uint8_t>> plain = frames;
    std::vector<std::vector<uint8_t>> vxlan;
    for (size_t i = 0; i < frames.size(); i++) {
        if (!Cases()[i].Inner.empty()) {
            vxlan.push_back(frames[i]);
        }
    }
    const std::string plainPath = ScratchFile("every_kind.pcap");
    const std::string vxlanPath = ScratchFile("vxlan.pcap");
    WritePcap(plainPath, plain);
    WritePcap(vxlanPath, vxlan);
    const auto plainTexts = FrameTexts(Tcpdump(plainPath));
    const auto vxlanTexts = FrameTexts(Tcpdump(vxlanPath, {"-T", "vxlan"}));
    ASSERT_EQ(plain.size(), plainTexts.size());
    ASSERT_EQ(vxlan.size(), vxlanTexts.size());
    size_t nextPlain = 0;
    size_t nextVxlan = 0;
    for (size_t i = 0; i < frames.size(); i++) {
        const auto &c = Cases()[i];
        std::string text = plainTexts[nextPlain++];
        if (!c.Inner.empty()) {
            const std::string &inner = vxlanTexts[nextVxlan++];
            for (const auto &shown : c.Inner) {
                EXPECT_NE(std::string::npos, inner.find(shown)) << c.Name << ": no \"" << shown << "\" in\n" << inner;
            }
            text += "\n" + inner;
        }
        for (const auto &shown : c.Shown) {
            EXPECT_NE(std::string::npos, text.find(shown)) << c.Name << ": no \"" << shown << "\" in\n" << text;
        }
        for (const char *fault : {"bad cksum", "incorrect", "[|", "bad udp cksum", "truncated", "bad-len"}) {
            EXPECT_EQ(std::string::npos, text.find(fault)) << c.Name << ": \"" << fault << "\" in\n" << text;
        }
    }
}
} // namespace
