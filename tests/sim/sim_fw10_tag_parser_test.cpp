// The J47's tag parser on the simulated host: which frames it takes as
// CTS L2 or SIA tagged under its registers, how long it finds their tagged
// MAC header, the EtherType behind it, and the plain frame the offloads
// then see. Other generations, a parser left off and the tag_parser_off
// switch take no frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "sim_fw10_i.h"
#include "sim_fw10_tag_parser.h"
#include "sim_fw10_test_host.h"

namespace {

constexpr uint32_t kCtsL2Length = 0x5B80;
constexpr uint32_t kCtsL2Type = 0x5B84;
constexpr uint32_t kSiaConfig = 0x5B00;
constexpr uint32_t kSiaType = 0x5B04;
constexpr uint32_t kOn = 0x80000000u;
constexpr uint32_t kIpFollows = 1u << 16;
constexpr uint32_t kNoNextType = 1u << 17;
constexpr uint32_t kLengthShift = 18;

std::string Host(const std::string &Faults)
{
    std::string text = "[host]\nvirtual_clock = yes\n";
    text += "[adapter j47]\nlocation = 0000:40:00.0\ndevice = 0x1563\ndriver = teskn\nfamily = 10g\n";
    text += "[adapter j23]\nlocation = 0000:41:00.0\ndevice = 0x10FB\ndriver = teskn\nfamily = 10g\n";
    return text + (Faults.empty() ? std::string() : "[faults]\n" + Faults);
}

void Put16(std::vector<uint8_t> *Frame, uint16_t Value)
{
    Frame->push_back(static_cast<uint8_t>(Value >> 8));
    Frame->push_back(static_cast<uint8_t>(Value));
}

// Addresses 0x01.. and 0x11.., then the given number of VLAN tags.
std::vector<uint8_t> Addressed(uint32_t VlanTags)
{
    std::vector<uint8_t> frame;
    for (uint8_t i = 0; i < 12; i++) {
        frame.push_back(static_cast<uint8_t>(i < 6 ? 0x01 + i : 0x11 + i));
    }
    for (uint32_t i = 0; i < VlanTags; i++) {
        Put16(&frame, 0x8100);
        Put16(&frame, 100);
    }
    return frame;
}

// An IPv4 header (version 4, length 5) and a payload byte run.
void PutIpv4(std::vector<uint8_t> *Frame, uint8_t Protocol)
{
    const uint8_t header[20] = {0x45, 0, 0, 28, 0, 0, 0, 0, 64, Protocol, 0, 0, 10, 0, 0, 1, 10, 0, 0, 2};
    Frame->insert(Frame->end(), header, header + sizeof header);
    for (uint8_t i = 0; i < 8; i++) {
        Frame->push_back(i);
    }
}

void PutWords(std::vector<uint8_t> *Frame, uint32_t Words)
{
    for (uint32_t k = 0; k < Words; k++) {
        Frame->push_back(static_cast<uint8_t>(k));
        Frame->push_back(0);
    }
}

class SimFw10TagParserTest : public SimFw10HostTest {
protected:
    // Programs the parser registers of the device.
    void Program(SimDevice *Device, uint32_t CtsLength, uint32_t CtsType, uint32_t Sia, uint32_t SiaType)
    {
        Write(Device, kCtsL2Length, CtsLength);
        Write(Device, kCtsL2Type, CtsType);
        Write(Device, kSiaConfig, Sia);
        Write(Device, kSiaType, SiaType);
    }
};

TEST_F(SimFw10TagParserTest, TheJ47FindsTheFrameBehindItsCtsL2AndSiaTags)
{
    StartHost(Host(""));
    SimDevice *j47 = Device("j47");
    ASSERT_NE(nullptr, j47);
    SimFw10 *fw = SimFw10Of(j47);
    ASSERT_NE(nullptr, fw);
    struct Case {
        const char *Name;
        uint32_t CtsLength, CtsType, Sia, SiaType;
        std::vector<uint8_t> Frame;
        bool Taken;
        uint32_t Length;
        uint16_t Inner;
    };
    std::vector<Case> cases;
    for (uint32_t tags = 0; tags <= 2; tags++) {
        // CTS L2 with 5 tag words: addresses, tags, 0x8909, 10 bytes, 0x0800.
        std::vector<uint8_t> frame = Addressed(tags);
        Put16(&frame, 0x8909);
        PutWords(&frame, 5);
        Put16(&frame, 0x0800);
        PutIpv4(&frame, 132);
        cases.push_back(
            {"CTS L2", 5u << kLengthShift, kOn | 0x8909, 0, 0x7FFFFFFF, frame, true, 26 + 4 * tags, 0x0800});
    }
    {
        std::vector<uint8_t> frame = Addressed(0);
        Put16(&frame, 0x8909);
        PutWords(&frame, 5);
        Put16(&frame, 0x0800);
        PutIpv4(&frame, 6);
        cases.push_back({"CTS L2 parser off", 5u << kLengthShift, 0x7FFF8909, 0, 0x7FFFFFFF, frame, false, 0, 0});
        cases.push_back({"CTS L2 of another EtherType", 5u << kLengthShift, kOn | 0x8910, 0, 0x7FFFFFFF, frame,
                         false, 0, 0});
    }
    {
        // SIA with its next EtherType: 0x8847, 4 skip words, 0x0800.
        std::vector<uint8_t> frame = Addressed(1);
        Put16(&frame, 0x8847);
        PutWords(&frame, 4);
        Put16(&frame, 0x0800);
        PutIpv4(&frame, 132);
        cases.push_back({"SIA", 0, 0x7FFFFFFF, 4u << kLengthShift, kOn | 0x8847, frame, true, 28, 0x0800});
    }
    {
        // SIA with the IP header copy and GRE word, no next EtherType.
        std::vector<uint8_t> frame = Addressed(0);
        Put16(&frame, 0x0800);
        PutIpv4(&frame, 47);
        frame.resize(frame.size() - 8);  // the copy is the header alone
        const uint8_t gre[4] = {0x00, 0x00, 0x88, 0x48};
        frame.insert(frame.end(), gre, gre + 4);
        PutWords(&frame, 3);
        PutIpv4(&frame, 132);
        cases.push_back({"SIA with its IP copy", 0, 0x7FFFFFFF,
                         kIpFollows | kNoNextType | (3u << kLengthShift) | 0x8848,
                         kOn | (100u << 16) | 0x0800, frame, true, 14 + 20 + 4 + 6, 0x0800});
    }
    {
        // SIA behind MPLS without a next EtherType: the version nibble names it.
        std::vector<uint8_t> frame = Addressed(0);
        Put16(&frame, 0x8847);
        PutWords(&frame, 2);
        PutIpv4(&frame, 132);
        cases.push_back({"SIA by the version nibble", 0, 0x7FFFFFFF, kNoNextType | (2u << kLengthShift), kOn | 0x8847,
                         frame, true, 18, 0x0800});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Program(j47, c.CtsLength, c.CtsType, c.Sia, c.SiaType);
        uint32_t length = 0;
        uint16_t inner = 0;
        ASSERT_EQ(c.Taken, SimFw10TaggedHeader(fw, c.Frame, &length, &inner));
        const std::vector<uint8_t> view = SimFw10ParsedView(fw, c.Frame);
        if (!c.Taken) {
            EXPECT_EQ(c.Frame, view);
            continue;
        }
        EXPECT_EQ(c.Length, length);
        EXPECT_EQ(c.Inner, inner);
        // The view: the addresses, the inner EtherType and the rest of the frame.
        ASSERT_EQ(c.Frame.size() - length + 14, view.size());
        EXPECT_TRUE(std::equal(view.begin(), view.begin() + 12, c.Frame.begin()));
        EXPECT_EQ(c.Inner, static_cast<uint16_t>(view[12] << 8 | view[13]));
        EXPECT_TRUE(std::equal(view.begin() + 14, view.end(), c.Frame.begin() + length));
    }
    // The J23 has no such parser, whatever its registers hold.
    SimDevice *j23 = Device("j23");
    ASSERT_NE(nullptr, j23);
    Program(j23, 5u << kLengthShift, kOn | 0x8909, 0, 0x7FFFFFFF);
    uint32_t length = 0;
    uint16_t inner = 0;
    EXPECT_FALSE(SimFw10TaggedHeader(SimFw10Of(j23), cases[0].Frame, &length, &inner));
}

TEST_F(SimFw10TagParserTest, TheSwitchedOffParserTakesNoFrame)
{
    StartHost(Host("j47.tag_parser_off = yes\n"));
    SimDevice *j47 = Device("j47");
    ASSERT_NE(nullptr, j47);
    Program(j47, 5u << kLengthShift, kOn | 0x8909, 0, 0x7FFFFFFF);
    std::vector<uint8_t> frame = Addressed(0);
    Put16(&frame, 0x8909);
    PutWords(&frame, 5);
    Put16(&frame, 0x0800);
    PutIpv4(&frame, 132);
    uint32_t length = 0;
    uint16_t inner = 0;
    EXPECT_FALSE(SimFw10TaggedHeader(SimFw10Of(j47), frame, &length, &inner));
}

}  // namespace
