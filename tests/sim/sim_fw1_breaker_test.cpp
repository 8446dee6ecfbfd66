// The simulated manageability circuit breaker: on a LOM chipset its
// registers are behind the indirect window and leave the plain registers
// of the same offsets alone; on the Q60 its cells keep their implemented
// bits and its counters take the place of the colliding plain registers
// only while it is on; a received IPv4 frame is matched by source or
// destination under the rule's prefix, counted, and taken from the host
// or passed on.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sim_device.h"
#include "sim_fw1.h"
#include "sim_fw1_breaker.h"
#include "sim_fw1_queues.h"
#include "sim_fw1_register_host.h"

namespace {

constexpr uint16_t kLomDevice = 0x1E50;
constexpr uint16_t kQ60Device = 0x1EE0;

class SimFw1BreakerTest : public SimFw1RegisterHost {
protected:
    static void WriteIndirect(uint32_t Offset, uint32_t Value)
    {
        Write(SIM_FW1_INDIRECT_ADDRESS, Offset);
        Write(SIM_FW1_INDIRECT_WRITE_DATA, Value);
        Write(SIM_FW1_INDIRECT_COMMAND, SIM_FW1_INDIRECT_WRITE);
        EXPECT_NE(0u, Read(SIM_FW1_INDIRECT_COMMAND) & SIM_FW1_INDIRECT_DONE);
    }
    static uint32_t ReadIndirect(uint32_t Offset)
    {
        Write(SIM_FW1_INDIRECT_ADDRESS, Offset);
        Write(SIM_FW1_INDIRECT_COMMAND, SIM_FW1_INDIRECT_READ);
        EXPECT_NE(0u, Read(SIM_FW1_INDIRECT_COMMAND) & SIM_FW1_INDIRECT_DONE);
        return Read(SIM_FW1_INDIRECT_READ_DATA);
    }
};

// A broadcast IPv4 frame from 192.168.0.<Source> to 192.168.0.<Destination>.
std::vector<uint8_t> Frame(uint8_t Source, uint8_t Destination)
{
    std::vector<uint8_t> frame(60, 0);
    for (int i = 0; i < 6; i++) {
        frame[i] = 0xFF;
    }
    frame[12] = 0x08;
    frame[14] = 0x45;
    const uint8_t prefix[] = {0xC0, 0xA8, 0x00};
    for (int i = 0; i < 3; i++) {
        frame[26 + i] = prefix[i];
        frame[30 + i] = prefix[i];
    }
    frame[29] = Source;
    frame[33] = Destination;
    return frame;
}

TEST_F(SimFw1BreakerTest, LomRegistersAreBehindTheIndirectWindow)
{
    ASSERT_NO_FATAL_FAILURE(Start(kLomDevice));
    Write(0x1000, 0x00100030u);  // the packet buffer allocation
    Write(0x2810, 7);            // receive queue 0's head
    WriteIndirect(0x1000, 0xFFFFFFFFu);
    WriteIndirect(0x3200, 0xC0A80064u);
    // The control register keeps its two enable bits; a rule cell all 32.
    EXPECT_EQ(0x3u, ReadIndirect(0x1000));
    EXPECT_EQ(0xC0A80064u, ReadIndirect(0x3200));
    EXPECT_EQ(0x00100030u, Read(0x1000));
    EXPECT_EQ(0u, Read(0x3200));
    // The counters behind the window are the breaker's, not the ring's head.
    EXPECT_EQ(0u, ReadIndirect(0x2810));
    EXPECT_EQ(7u, Read(0x2810));
    uint32_t cell = 0;
    ASSERT_TRUE(SimFw1BreakerCell(Device(), 0x3200, &cell));
    EXPECT_EQ(0xC0A80064u, cell);
}

TEST_F(SimFw1BreakerTest, Q60CellsKeepTheirBitsAndCountersShowWhileOn)
{
    ASSERT_NO_FATAL_FAILURE(Start(kQ60Device));
    const struct {
        uint32_t Offset;
        uint32_t Expected;
    } cells[] = {{0xA000, 0x3u},        {0xA040, 0x1003u},     {0xA0BC, 0x1003u}, {0xA800, 0x0303037Fu},
                 {0xA87C, 0xFu},        {0xA940, 0x8000003Fu}, {0xAA40, 0xFFu},   {0xAAC0, 0x3Fu},
                 {0xAB40, 0xFFFu},      {0xACC0, 0xFFFFFFFFu}, {0xAC7C, 0xFu},    {0xAF40 + 30 * 4, 0xFFFu}};
    for (const auto &row : cells) {
        Write(row.Offset, 0xFFFFFFFFu);
        EXPECT_EQ(row.Expected, Read(row.Offset)) << std::hex << row.Offset;
    }
    Write(0xA87C, 0);
    EXPECT_EQ(0x1u, Read(0xA87C));  // bit 0 reads set
    // Off: 0x2810 is receive queue 0's head.
    Write(0xA000, 0);
    Write(0x2810, 5);
    EXPECT_EQ(5u, Read(0x2810));
    // On: the breaker's counter of frames passed to the host, cleared by the read.
    Write(0xA000, 0x3u);
    SimFw1WireReceive(Device(), Frame(127, 101));
    EXPECT_EQ(1u, Read(0x2810));
    EXPECT_EQ(0u, Read(0x2810));
    Write(0xA000, 0);
    EXPECT_EQ(5u, Read(0x2810));
}

struct RuleCase {
    const char *Name;
    uint32_t Control;  // receive rule 1's control word
    uint32_t Prefix;
    uint8_t Source;
    uint8_t Destination;
    uint32_t Matched;
    uint32_t Host;
};

class SimFw1BreakerRules : public SimFw1BreakerTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(SimFw1BreakerRules, MatchCountsAndTakes)
{
    const RuleCase &row = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(kLomDevice));
    WriteIndirect(0x1000, 0x3u);
    // Rule 1 of the receive table (element 1: 8 bytes on) on 192.168.0.100.
    WriteIndirect(0x3008, row.Control);
    WriteIndirect(0x3208, 0xC0A80064u);
    WriteIndirect(0x3308, row.Prefix);
    SimFw1WireReceive(Device(), Frame(row.Source, row.Destination));
    EXPECT_EQ(row.Matched, ReadIndirect(0x4074));
    EXPECT_EQ(row.Matched, ReadIndirect(0x4080));
    EXPECT_EQ(row.Host, ReadIndirect(0x2810));
    EXPECT_EQ(0u, ReadIndirect(0x4074));  // read clears
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimFw1BreakerRules,
    ::testing::Values(RuleCase{"SourceTaken", 0x10205, 32, 100, 1, 1, 0},
                      RuleCase{"SourceCounted", 0x10201, 32, 100, 1, 1, 1},
                      RuleCase{"SourceOtherAddress", 0x10205, 32, 127, 100, 0, 1},
                      RuleCase{"DestinationTaken", 0x20205, 32, 127, 100, 1, 0},
                      RuleCase{"PrefixOf24", 0x10205, 24, 7, 1, 1, 0},
                      RuleCase{"Disabled", 0x10204, 32, 100, 1, 0, 1},
                      RuleCase{"NotIpv4Rule", 0x10005, 32, 100, 1, 0, 1}),
    [](const ::testing::TestParamInfo<RuleCase> &info) { return std::string(info.param.Name); });

} // namespace
