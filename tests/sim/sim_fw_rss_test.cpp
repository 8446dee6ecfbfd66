// The emulators' Toeplitz hash on the published verification values of the
// default key: IPv4 addresses with and without the TCP ports, and IPv6.
#include <gtest/gtest.h>

#include <vector>

#include "sim_fw_rss.h"

namespace {

const uint8_t kKey[SIM_FW_RSS_KEY_BYTES] = {
    0x6d, 0x5a, 0x56, 0xda, 0x25, 0x5b, 0x0e, 0xc2, 0x41, 0x67, 0x25, 0x3d, 0x43, 0xa3,
    0x8f, 0xb0, 0xd0, 0xca, 0x2b, 0xcb, 0xae, 0x7b, 0x30, 0xb4, 0x77, 0xcb, 0x2d, 0xa3,
    0x80, 0x30, 0xf2, 0x0c, 0x6a, 0x42, 0xb7, 0x3b, 0xbe, 0xac, 0x01, 0xfa,
};

uint32_t Hash(const std::vector<uint8_t> &Input) { return SimFwToeplitz(kKey, sizeof kKey, Input.data(), Input.size()); }

TEST(SimFwRss, ToeplitzGivesThePublishedValues)
{
    // 66.9.149.187:2794 to 161.142.100.80:1766.
    const std::vector<uint8_t> ipv4 = {66, 9, 149, 187, 161, 142, 100, 80};
    EXPECT_EQ(0x323e8fc2u, Hash(ipv4));
    std::vector<uint8_t> tcp = ipv4;
    tcp.insert(tcp.end(), {0x0a, 0xea, 0x06, 0xe6});
    EXPECT_EQ(0x51ccc178u, Hash(tcp));
    // 3ffe:501:8::260:97ff:fe40:efab to ff02::1.
    const std::vector<uint8_t> ipv6 = {0x3f, 0xfe, 0x05, 0x01, 0x00, 0x08, 0, 0, 0x02, 0x60, 0x97, 0xff, 0xfe, 0x40, 0xef, 0xab,
                                       0xff, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};
    EXPECT_EQ(0x0f0c461cu, Hash(ipv6));
    // The key is too short for more than 36 bytes of input.
    const std::vector<uint8_t> longer(37, 0xFF);
    EXPECT_EQ(0u, Hash(longer));
}

} // namespace
