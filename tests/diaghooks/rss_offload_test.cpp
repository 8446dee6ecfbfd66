// The receive-side scaling test: its 88-row table against a Toeplitz hash
// written here from the hash's definition (checked first on the published
// verification values), the expected queue of a hash under small and large
// redirection tables, and the test through the dispatcher on a 1-gigabit
// port whose emulator hashes and steers received frames: it passes, and
// fails with its status and line when the port reports a wrong hash, a
// wrong RSS type or puts a frame on the wrong queue; the same on the
// 10-gigabit and 40-gigabit ports.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "broxdiag_engine.h"
#include "broxfeatures.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "device_priv_i.h"
#include "diaghooks_fixture.h"
#include "kepdebugcategories.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"

namespace {

constexpr uint64_t kRssTest = 41;

// The published default key of the hash.
const uint8_t kKey[40] = {0x6d, 0x5a, 0x56, 0xda, 0x25, 0x5b, 0x0e, 0xc2, 0x41, 0x67, 0x25, 0x3d, 0x43, 0xa3,
                          0x8f, 0xb0, 0xd0, 0xca, 0x2b, 0xcb, 0xae, 0x7b, 0x30, 0xb4, 0x77, 0xcb, 0x2d, 0xa3,
                          0x80, 0x30, 0xf2, 0x0c, 0x6a, 0x42, 0xb7, 0x3b, 0xbe, 0xac, 0x01, 0xfa};

// For every set bit i of the input (most significant first), XOR the 32
// key bits from bit i on.
uint32_t Toeplitz(const std::vector<uint8_t> &Input)
{
    auto keyBit = [](size_t i) { return (kKey[i / 8] >> (7 - i % 8)) & 1u; };
    uint32_t result = 0;
    for (size_t i = 0; i < Input.size() * 8; i++) {
        if (((Input[i / 8] >> (7 - i % 8)) & 1u) == 0) {
            continue;
        }
        uint32_t window = 0;
        for (size_t j = 0; j < 32; j++) {
            window = window << 1 | keyBit(i + j);
        }
        result ^= window;
    }
    return result;
}

void Put(std::vector<uint8_t> *Bytes, uint32_t Value, int Count)
{
    for (int i = Count - 1; i >= 0; i--) {
        Bytes->push_back(static_cast<uint8_t>(Value >> (8 * i)));
    }
}

std::vector<uint8_t> Ipv4(uint8_t A, uint8_t B, uint8_t C, uint8_t D) { return {A, B, C, D}; }

std::vector<uint8_t> Ipv6(std::initializer_list<uint16_t> Groups)
{
    std::vector<uint8_t> bytes;
    for (uint16_t group : Groups) {
        Put(&bytes, group, 2);
    }
    return bytes;
}

std::vector<uint8_t> Input(const std::vector<uint8_t> &Source, const std::vector<uint8_t> &Destination, int SourcePort,
                           int DestinationPort)
{
    std::vector<uint8_t> input = Source;
    input.insert(input.end(), Destination.begin(), Destination.end());
    if (SourcePort >= 0) {
        Put(&input, static_cast<uint32_t>(SourcePort), 2);
        Put(&input, static_cast<uint32_t>(DestinationPort), 2);
    }
    return input;
}

TEST(RssTable, TheHashHereGivesThePublishedVerificationValues)
{
    const struct {
        std::vector<uint8_t> Source, Destination;
        int SourcePort, DestinationPort;
        uint32_t Addresses, WithPorts;
    } rows[] = {
        {Ipv4(66, 9, 149, 187), Ipv4(161, 142, 100, 80), 2794, 1766, 0x323e8fc2, 0x51ccc178},
        {Ipv4(199, 92, 111, 2), Ipv4(65, 69, 140, 83), 14230, 4739, 0xd718262a, 0xc626b0ea},
        {Ipv4(24, 19, 198, 95), Ipv4(12, 22, 207, 184), 12898, 38024, 0xd2d0a5de, 0x5c2b394a},
        {Ipv4(38, 27, 205, 30), Ipv4(209, 142, 163, 6), 48228, 2217, 0x82989176, 0xafc7327f},
        {Ipv4(153, 39, 163, 191), Ipv4(202, 188, 127, 2), 44251, 1303, 0x5d1809c5, 0x10e828a2},
        {Ipv6({0x3ffe, 0x0501, 0x0008, 0, 0x0260, 0x97ff, 0xfe40, 0xefab}), Ipv6({0xff02, 0, 0, 0, 0, 0, 0, 1}), 14230,
         4739, 0x0f0c461c, 0xdde51bbf},
        {Ipv6({0x3ffe, 0x1900, 0x4545, 3, 0x0200, 0xf8ff, 0xfe21, 0x67cf}),
         Ipv6({0xfe80, 0, 0, 0, 0x0200, 0xf8ff, 0xfe21, 0x67cf}), 44251, 38024, 0x4b61e985, 0x02d1feef},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(row.Addresses, Toeplitz(Input(row.Source, row.Destination, -1, 0)));
        EXPECT_EQ(row.WithPorts, Toeplitz(Input(row.Source, row.Destination, row.SourcePort, row.DestinationPort)));
    }
}

// An address of a row as the packet carries it.
std::vector<uint8_t> Address(const uint32_t (&Words)[4], bool Ipv6)
{
    std::vector<uint8_t> bytes;
    if (!Ipv6) {
        Put(&bytes, Words[3], 4);
        return bytes;
    }
    for (uint32_t word : Words) {
        Put(&bytes, word & 0xFFFFu, 2);
        Put(&bytes, word >> 16, 2);
    }
    return bytes;
}

TEST(RssTable, EveryRowHoldsItsFieldsAndTheHashOfThem)
{
    EXPECT_EQ(0x19D908AFu, BroxRssTestTable[0].Hash);
    EXPECT_EQ(0x7124AED2u, BroxRssTestTable[23].Hash);
    const uint32_t ipv4Zero[3] = {0, 0, 0};
    for (uint32_t n = 0; n < BROX_RSS_TEST_ROWS; n++) {
        SCOPED_TRACE("row " + std::to_string(n));
        const BROX_RSS_TEST_ROW &row = BroxRssTestTable[n];
        // The groups of rows and their fields.
        const uint32_t type = n < 23 ? 1 : n < 46 ? 2 : n < 69 ? 3 : 5;
        ASSERT_EQ(type, row.Type);
        if (n >= 5) {
            const uint32_t k = n < 23 ? n - 5 : n < 46 ? n - 23 : n < 69 ? n - 46 : n - 69;
            const uint32_t first = n < 23 ? 15 + k : 10 + k;
            const uint32_t second = n < 23 ? 25 + k : 20 + k;
            EXPECT_EQ(first, row.SourcePort);
            EXPECT_EQ((n < 23 ? 27 : 32) - k, row.DestinationPort);
            EXPECT_EQ(first, row.Source[3]);
            EXPECT_EQ(type == 3 ? 0 : type == 5 ? first : 0, row.Source[0]);
            EXPECT_EQ(type >= 3 ? first : 0, row.Source[1]);
            EXPECT_EQ(type >= 3 ? first : 0, row.Source[2]);
            const uint32_t destination[4] = {0, 0, 0, second};
            EXPECT_EQ(0, std::memcmp(destination, row.Destination, sizeof destination));
        } else {
            EXPECT_EQ(0, std::memcmp(ipv4Zero, row.Source, sizeof ipv4Zero));
            EXPECT_EQ(0, std::memcmp(ipv4Zero, row.Destination, sizeof ipv4Zero));
        }
        const bool ipv6 = type >= 3;
        const bool ports = type == 1 || type == 3;
        EXPECT_EQ(Toeplitz(Input(Address(row.Source, ipv6), Address(row.Destination, ipv6),
                                 ports ? row.SourcePort : -1, row.DestinationPort)),
                  row.Hash);
    }
    // Row 0's addresses, as printed.
    EXPECT_EQ(Ipv4(66, 9, 149, 187), Address(BroxRssTestTable[0].Source, false));
    EXPECT_EQ(Ipv4(161, 142, 100, 80), Address(BroxRssTestTable[0].Destination, false));
}

TEST(RssTable, TheExpectedQueueTakesTheLowEightBitsUnderTheTablesMask)
{
    const struct {
        uint32_t Hash, TableSize, Queues, Queue;
    } rows[] = {
        {0x180, 128, 3, 0},   // 0x180 AND 127 is 0
        {0x180, 512, 3, 2},   // 0x180 AND 511 is 0x180, its low eight bits 0x80 = 128
        {0x1FF, 512, 8, 7},   // 0xFF
        {0x7124AED2, 128, 8, 2},
        {0x7124AED2, 0, 4, 2}, // 0x52
        {0x55, 128, 0, 0},     // a queue count of 0 is taken as 1
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.Hash) + " " + std::to_string(row.TableSize));
        EXPECT_EQ(row.Queue, _BroxRssExpectedQueue(row.Hash, row.TableSize, row.Queues));
    }
}

// One run of the test on an adapter of a host with the row's faults.
struct RssRow {
    uint8_t Bus;
    const char *Faults;
    KEP_STATUS Expected;
    std::vector<std::string> Lines;  // lines the run prints
};

class RssOffloadTest : public DiagHooksFaultsTest {
protected:
    // Runs the rows in turn, bringing the host up again when a row's faults
    // differ from the last one's.
    template <size_t N>
    void RunRows(const RssRow (&Rows)[N])
    {
        for (const RssRow &row : Rows) {
            SCOPED_TRACE(std::to_string(row.Bus) + " " + row.Faults);
            if (faults_ != row.Faults) {
                Restart(row.Faults);
            }
            BROX_ADAPTER_NODE *node = Open(row.Bus);
            ASSERT_NE(nullptr, node);
            ASSERT_EQ(_BroxGenericTestRssOffload, node->Functions.FuncTestRssOffload);
            node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
            DebugCapture capture(KEP_DEBUG_DIAG | BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
            EXPECT_EQ(row.Expected, BroxPerformDiagnosticTest(node, nullptr, 0, kRssTest, nullptr, nullptr, nullptr));
            const std::string text = capture.Text();
            for (const std::string &line : row.Lines) {
                EXPECT_NE(std::string::npos, text.find(line)) << line << text.substr(0, 4000);
            }
            // A healthy run reached the last of the 128 table entries: row 127 mod 88 = 39's hash.
            if (row.Expected == KEP_SUCCESS) {
                EXPECT_EQ(BroxRssTestTable[39].Hash,
                          _KepGetAdapterStructure(node->AdapterHandle)->ApiState.QorvixRss.LastHash);
            }
            EXPECT_EQ(0u, KepGetOffloadMode(node->AdapterHandle));
            EXPECT_EQ(0u, BroxReleaseAdapter(node));
        }
    }
};

constexpr KEP_STATUS kRssFailed = BROX_STATUS_PACKET_VALIDATION_FAILED;

TEST_F(RssOffloadTest, PassesOnThe1gPortAndFailsWhenItsHashTypeOrQueueIsWrong)
{
    const RssRow rows[] = {
        {kBusOlviQ64, "", KEP_SUCCESS, {"_BroxGenericTestRssOffload: Starting RSS test\n"}},
        {kBusOlviQ64, "olvi64.rss_hash_wrong = yes\n", kRssFailed,
         {"_BroxGenericTestRssOffload: Hardware didnot calculate the right HASH for the Packet in RSS test\n",
          " Packet entry 0 Hardware Hash 19d908b0 Expected Hash 19d908af\n"}},
        {kBusOlviQ64, "olvi64.rss_type_wrong = yes\n", kRssFailed,
         {"_BroxGenericTestRssOffload: Hardware has the wrong RSSTYPE in RSS test\n"}},
        // Row 0's hash ends in 0x2F: table entry 47, queue 47 mod 8 = 7; the frame lands on queue 6.
        {kBusOlviQ64, "olvi64.rss_queue_wrong = yes\n", kRssFailed,
         {"_BroxGenericTestRssOffload: No packet received in RSS offload test.\n",
          "_BroxGenericTestRssOffload: Packet erroneously received in queue 6 in RSS test\n",
          "_BroxGenericTestRssOffload: RSS hash by the HW 19d908af and in SW 19d908af\n"}},
    };
    RunRows(rows);
}

// The 10-gigabit MACs from J23 on: the port hashes what it loops back under
// the key, fields and redirection table the module programs (sixteen
// queues) and steers each frame by it. The whole run on the first and the
// last generation (which programs the larger redirection table); J46 fails
// its first packet. One host for the healthy rows, one for the faulty (a
// fault a port).
TEST_F(RssOffloadTest, PassesOnThe10gPortsAndFailsWhenTheirHashTypeOrQueueIsWrong)
{
    constexpr const char *kFaults = "j23.rss_hash_wrong = yes\nj46.rss_type_wrong = yes\nj63.rss_queue_wrong = yes\n";
    const RssRow rows[] = {
        {kBusTeskJ23, "", KEP_SUCCESS, {"_BroxGenericTestRssOffload: Starting RSS test\n"}},
        {kBusTeskJ63, "", KEP_SUCCESS, {"_BroxGenericTestRssOffload: Starting RSS test\n"}},
        {kBusTeskJ23, kFaults, kRssFailed,
         {"_BroxGenericTestRssOffload: Hardware didnot calculate the right HASH for the Packet in RSS test\n",
          " Packet entry 0 Hardware Hash 19d908b0 Expected Hash 19d908af\n"}},
        {kBusTeskJ46, kFaults, kRssFailed, {"_BroxGenericTestRssOffload: Hardware has the wrong RSSTYPE in RSS test\n"}},
        // Row 0's hash ends in 0x2F: table entry 47, queue 47 mod 16 = 15; the frame lands on queue 14.
        {kBusTeskJ63, kFaults, kRssFailed,
         {"_BroxGenericTestRssOffload: No packet received in RSS offload test.\n",
          "_BroxGenericTestRssOffload: Packet erroneously received in queue 14 in RSS test\n",
          "_BroxGenericTestRssOffload: RSS hash by the HW 19d908af and in SW 19d908af\n"}},
    };
    RunRows(rows);
}

// 40-gigabit PFs with LAN queues, of each generation (the second one
// programs key and table through the firmware): the port hashes what it
// loops back under the key and table the module programs and steers each
// frame into the main VSI's queues.
constexpr uint8_t kBusDorvQueues = 0x1B;
constexpr uint8_t kBusDorvGen2Queues = 0x1C;

class Rss40gOffloadTest : public DiagHooksFaultsTest {
protected:
    std::string MoreAdapters() const override
    {
        return DiagAdapterSection("dorvq", "40g", kBusDorvQueues, "0x1572", "dorvn") + "lan_queues = 64\n" +
               DiagAdapterSection("dorvq2", "40g", kBusDorvGen2Queues, "0x37D2", "dorvn") +
               "lan_queues = 64\nexternal_phy = mdio\n" +
               DiagHooksFaultsTest::MoreAdapters();
    }
};

TEST_F(Rss40gOffloadTest, PassesOnThe40gPortAndFailsWhenItsHashTypeOrQueueIsWrong)
{
    constexpr KEP_STATUS kFailed = BROX_STATUS_PACKET_VALIDATION_FAILED;
    const struct {
        uint8_t Bus;
        const char *Faults;
        KEP_STATUS Expected;
        std::vector<std::string> Lines;  // lines the run prints
    } rows[] = {
        {kBusDorvQueues, "", KEP_SUCCESS, {"_BroxGenericTestRssOffload: Starting RSS test\n"}},
        {kBusDorvGen2Queues, "", KEP_SUCCESS, {"_BroxGenericTestRssOffload: Starting RSS test\n"}},
        {kBusDorvQueues, "dorvq.rss_hash_wrong = yes\n", kFailed,
         {"_BroxGenericTestRssOffload: Hardware didnot calculate the right HASH for the Packet in RSS test\n",
          " Packet entry 0 Hardware Hash 19d908b0 Expected Hash 19d908af\n"}},
        {kBusDorvQueues, "dorvq.rss_type_wrong = yes\n", kFailed,
         {"_BroxGenericTestRssOffload: Hardware has the wrong RSSTYPE in RSS test\n"}},
        // Row 0's hash ends in 0x2F: table entry 47, queue 47 mod 8 = 7; the frame lands on queue 6.
        {kBusDorvGen2Queues, "dorvq2.rss_queue_wrong = yes\n", kFailed,
         {"_BroxGenericTestRssOffload: No packet received in RSS offload test.\n",
          "_BroxGenericTestRssOffload: Packet erroneously received in queue 6 in RSS test\n"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Faults);
        Restart(row.Faults);
        BROX_ADAPTER_NODE *node = Open(row.Bus);
        ASSERT_NE(nullptr, node);
        ASSERT_EQ(_BroxGenericTestRssOffload, node->Functions.FuncTestRssOffload);
        node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
        DebugCapture capture(KEP_DEBUG_DIAG | BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(row.Expected, BroxPerformDiagnosticTest(node, nullptr, 0, kRssTest, nullptr, nullptr, nullptr));
        const std::string text = capture.Text();
        for (const std::string &line : row.Lines) {
            EXPECT_NE(std::string::npos, text.find(line)) << line << text.substr(0, 4000);
        }
        // A healthy run reached the table's last entry.
        uint32_t queues = 0, size = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetRssHwSpecs(node->AdapterHandle, &queues, &size));
        if (row.Expected == KEP_SUCCESS) {
            EXPECT_EQ(BroxRssTestTable[(size - 1) % BROX_RSS_TEST_ROWS].Hash,
                      _KepGetAdapterStructure(node->AdapterHandle)->ApiState.QorvixRss.LastHash);
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

} // namespace
