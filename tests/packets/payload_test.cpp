// Payload patterns and random packet sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "broxpacket_random_i.h"
#include "packet_fixture.h"

namespace {
std::vector<uint8_t> Fill(const BROX_ADAPTER_NODE *Node, uint32_t Pattern, uint32_t Length,
                          std::vector<uint8_t> User = {})
{
    std::vector<uint8_t> out(Length + 4, 0xEE);
    const uint32_t written = _BroxFillPayload(Node, Pattern, out.data(), Length, User.empty() ? nullptr : User.data(),
                                              static_cast<uint32_t>(User.size()));
    EXPECT_EQ(0xEE, out[Length]) << "pattern " << Pattern << " wrote past its length";
    out.resize(written);
    return out;
}

TEST(PacketPayload, FixedPatterns)
{
    PacketNode node;
    auto incrementing = Fill(node.get(), 0, 300);
    ASSERT_EQ(300u, incrementing.size());
    EXPECT_EQ(0xFF, incrementing[255]);
    EXPECT_EQ(0x00, incrementing[256]);
    EXPECT_EQ(0x2B, incrementing[299]);
    EXPECT_EQ((std::vector<uint8_t>{0x0A, 0x0C, 0x0E, 0x05, 0x03, 0x0A, 0x0C}), Fill(node.get(), 8, 7));
    const auto length = Fill(node.get(), 9, 0x134);
    ASSERT_EQ(0x134u, length.size());
    EXPECT_EQ((std::vector<uint8_t>{0x34, 0x01, 0x34, 0x01}), std::vector<uint8_t>(length.begin(), length.begin() + 4));
    EXPECT_EQ((std::vector<uint8_t>{0xAB, 0xCD, 0xEF, 0xAB, 0xCD, 0xEF, 0xAB, 0xCD}),
              Fill(node.get(), 3, 8, {0xAB, 0xCD, 0xEF}));
    EXPECT_TRUE(Fill(node.get(), 3, 8).empty());
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x08, 0x80, 0x00}), Fill(node.get(), 10, 4));
    struct Constant {
        uint32_t Pattern;
        uint8_t Byte;
    };
    for (Constant c : {Constant{5, 0xFF}, {6, 0xAA}, {7, 0x5A}, {11, 0x55}, {4, 0}, {12, 0}, {13, 0}, {99, 0}}) {
        EXPECT_EQ(std::vector<uint8_t>(5, c.Byte), Fill(node.get(), c.Pattern, 5)) << "pattern " << c.Pattern;
    }
    for (uint32_t pattern = 0; pattern < 16; pattern++) {
        uint8_t byte = 0xEE;
        EXPECT_EQ(0u, _BroxFillPayload(node.get(), pattern, &byte, 0, nullptr, 0));
        EXPECT_EQ(0xEE, byte);
    }
}

TEST(PacketPayload, MagicPacketRepeatsTheNodeAddress)
{
    PacketNode node;
    const uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    std::memcpy(node.get()->MacAddress, mac, 6);
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x00,
                                    0x11}),
              Fill(node.get(), 14, 14));
    EXPECT_EQ(std::vector<uint8_t>(6, 0xFF), Fill(nullptr, 14, 14));
}

TEST(PacketPayload, RandomBytesFollowTheSeedAndThePermutation)
{
    PacketNode node;
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
    {
        SeededRandom seed(0x1234);
        first = Fill(node.get(), 1, 1000);
    }
    {
        SeededRandom seed(0x1234);
        second = Fill(node.get(), 2, 1000);
    }
    EXPECT_EQ(first, second);
    {
        SeededRandom seed(0x1235);
        EXPECT_NE(first, Fill(node.get(), 1, 1000));
    }
    // The permutation is 255 - i: only its first 251 entries occur, so no
    // byte below 5 is written.
    for (uint8_t byte : first) {
        EXPECT_GE(byte, 5);
    }
    // Without a node each byte is the low byte of a fresh value.
    SeededRandom seed(7);
    const auto plain = Fill(nullptr, 1, 3);
    SeededRandom again(7);
    EXPECT_EQ(static_cast<uint8_t>(_BroxPacketRandom()), plain[0]);
}

TEST(PacketPayload, RandomSizesStayInTheirRangeAndRepeatUnderASeed)
{
    BROX_TXRX_PARAMETERS parameters{};
    parameters.MinRandomPacketSize = 100;
    parameters.MaxRandomPacketSize = 100;
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(100u, _BroxGetRandomPacketSize(&parameters));
    }
    parameters.MinRandomPacketSize = 64;
    parameters.MaxRandomPacketSize = 1514;
    std::vector<uint32_t> sizes;
    {
        SeededRandom seed(99);
        for (int i = 0; i < 2000; i++) {
            const uint32_t size = _BroxGetRandomPacketSize(&parameters);
            EXPECT_GE(size, 64u);
            EXPECT_LE(size, 1450u);
            sizes.push_back(size);
        }
    }
    SeededRandom seed(99);
    for (uint32_t expected : sizes) {
        ASSERT_EQ(expected, _BroxGetRandomPacketSize(&parameters));
    }
}
} // namespace
