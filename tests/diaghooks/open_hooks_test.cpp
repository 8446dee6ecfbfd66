// Opening an adapter of each family and MAC generation with the test flags:
// the hook slots its family fills (all others null), the
// statistics buffer of the family's size from the post-initialization hook,
// the preferred loopback mode of the init hook by device and flags, and a
// release that frees what the open allocated.
#include <cstring>
#include <set>
#include <vector>

#include "broxfamilyhooks.h"
#include "diaghooks_fixture.h"
#include "dorv_d.h"
#include "dorv_i.h"
#include "olvi_d.h"
#include "sivo_d.h"
#include "tesk_d.h"

namespace {

using Slots = std::set<unsigned>;

// Every family fills the slots of the open road (7, 8, 9, 13, 78, 79, 80
// and 108; the 1- and 10-gigabit families also 10, their own IEEE
// statistics) and those of the tests it has.
// The 40-gigabit family adds its loopback engine and tests, its link poll
// and its register, interrupt and EEPROM tests (the PCS PHY loopback and
// the FIFO test only on some boards), its RDMA tests (99 and 100) and the
// flash security test (75), its receive checks (12 and 15) and its IOV
// mailbox test (67), the generic statistics summary (10) and the tunnel
// filtering and checksum tests (90-93), and the generic transmit and
// receive checksum tests (51, 57), the VLAN test (52) and the RSS test (86),
// the generic Qorvix test (54) with the family's set-up (17) and the
// generic DCE arbiter (55), receive filter (72) and FCoE (87) tests.
const Slots kDorvSlots = {2,  7,  8,  9,  10, 12, 13, 15, 17, 18, 19, 21, 22, 23, 24, 25, 36, 48,
                          81,  // the external loopback test
                          49, 51, 52, 54, 55, 57, 67, 72, 75, 78, 79, 80, 83, 86, 88, 90, 91, 92, 93, 99, 100, 108,
                          5, 29,  // the custom blast test and its loop
                          56, 69, 101,  // multiple receive queues (not implemented), wake-up filters, Shadow RAM
                          106, 107,     // the cloud filters of the tunnel filtering tests
                          53,           // the port VLAN test
                          70, 71,      // the generic SCTP transmit and receive CRC tests
                          87,          // the generic FCoE features test
                          // the library's generic engines, and its responder on a port without NPAR
                          3, 4, 27, 28, 30, 31, 32, 33, 34, 37, 38, 39, 40, 77, 35};
// The 100-gigabit family's: its register, interrupt and EEPROM tests, its link poll
// and the generic engines of slots 3, 4, 27 and 77 join the open road, then its
// loopback and MAC loopback tests (18, 21), the generic wake-up filter test (69)
// and the generic statistics summary (10), the generic checksum offload tests (51, 57) with the
// family's receive checksum check (12), its time-to-link test (109), its VLAN test (52)
// and its responder test (35).
const Slots kSivoSlots = {3,  4,  7,  8,  9,  10, 12, 13, 18, 21, 24, 25,  27,
                          81,  // the external loopback test
                          36, 51, 52, 57, 69, 77, 78, 79, 80, 83, 108, 109, 35,
                          28, 30, 33, 39};  // the generic transmit, receive, both and lock-step tests
// A copper 1-gigabit port adds its loopback engine and loopback tests
// (slots 2, 18, 19, 21, 48, 49 and 81; no transceiver loopback on copper),
// its register, interrupt, FIFO, link, MSI-X and firmware interface tests
// (24, 25, 26, 27, 88 and 45), its receive IPv4 checksum check (12) and the
// generic transmit checksum (51), VLAN (52), receive checksum (57), flash
// security (75), receive filter (72), Qorvix (54, with its set-up 17), BCN
// transmit (66) and RSS (86) tests, its EEPROM test (36) and its
// manageability test and status (46, 47); the SCTP check and tests come from
// MAC id 66 on, the DCE arbiter test (55) is MAC id 64's. Every port has the
// generic time-sync support test (68); a port with an IEEE 1588 clock (the
// Q61, not the LOM part) the time-sync primary and secondary engines (37, 38).
const Slots kOlviCopperOpenRoad = {2,  7,  8,  9,  10, 12, 13, 17, 18, 19, 21, 24, 25, 26, 27, 36, 45, 46,
                                   47, 48, 49, 51, 52, 54, 57, 66, 68, 72, 75, 78, 79, 80, 81, 86, 88, 108,
                                   65,   // the BCN receive test
                                   61, 62, 63,  // the security offload tests
                                   // the library's generic engines and responder
                                   3, 4, 28, 30, 31, 32, 33, 34, 35, 39, 40, 77};
const Slots kOlviQ61Slots = [] {
    Slots slots = kOlviCopperOpenRoad;
    slots.insert({37, 38, 55});
    slots.insert(14);  // the IOV mailbox check of every port
    slots.insert(6);   // the speed forcing of every port
    slots.insert(50);  // the circuit-breaker test from MAC id 50 on
    slots.erase(86);   // the RSS test is for MAC ids 66 and later
    slots.erase(75);   // the flash security test is MAC id 70's
    return slots;
}();
// The LOM part's LSI PHY (PHY type 10) adds its cable quality and the TDR
// test (44, 82).
const Slots kOlviLomSlots = [] {
    Slots slots = kOlviCopperOpenRoad;
    slots.insert({44, 82});
    slots.insert(14);  // the IOV mailbox check of every port
    slots.insert(6);   // the speed forcing of every port
    slots.insert(50);  // the circuit-breaker test from MAC id 50 on
    slots.erase(86);   // the RSS test is for MAC ids 66 and later
    slots.erase(75);   // the flash security test is MAC id 70's
    return slots;
}();
// The 10-gigabit generations add their SCTP receive check (15), their IOV
// mailbox test (14), the IOV test (67) from J23 on, and their
// hardware self-tests: registers (24), interrupts (25), FIFO (26), MSI-X
// (88), memory shorts (94), the EEPROM (36), ECC (95) from J23 on and the
// Shadow RAM (101) from J46 on, the receive coalescing test (73) from J23 on;
// the J63 also gets its flash security test
// (75) and its cable test (slot 44) with the test flags, the J46 the cable
// test of its external copper PHY (44). From J23 on, with
// the IEEE 1588 clock, the time-sync primary and secondary engines (37,
// 38), and the generic wake-up filter test (69); the J23 and J46 the generic
// time-sync support test (68), later generations the family's own. Every generation has the receive IPv4
// checksum check (12) and the generic transmit checksum (51), VLAN (52) and
// receive checksum (57) tests, the SCTP CRC tests (70, 71) from J23 on.
// The J23 and J46 set up the five-tuple filters (16) and have the library's
// five-tuple test (85); generations up to
// J46 have the NFS packet identification test (58). The library's RSS
// test (86), FCoE test (87), the family's FCoE transmit CRC test (74),
// the Gorlance test (89) and Qorvix set-up and test (17, 54) from J23 on.
// Every generation has a multiple receive queue test (56); J23 to J47EM-X
// the library's BCN transmit test (66). Every
// generation has a responder test (35): the J63 its own, the others the
// library's.
const Slots kTeskJ21 = {7, 8, 9, 10, 13, 14, 15, 24, 25, 26, 36, 58, 78, 79, 80, 88, 94, 108,
                        12, 51, 52, 57,  // the checksum and VLAN tests
                        84,              // the fan test
                        81,  // the external loopback test
                        55,              // the DCE arbiter test
                        56,              // the multiple receive queue test
                        5, 29,           // the custom blast test and its loop
                        35,              // the responder test
                        2, 18, 21, 23, 48, 49,  // the loopback engine and tests
                        3, 4, 27, 28, 30, 31, 32, 33, 34, 39, 40, 77,  // the library's generic engines
                        72};  // the receive filter test
const Slots kTeskJ23 = {7, 8, 9, 10, 13, 14, 15, 16, 24, 25, 26, 36, 37, 38, 58, 67, 68, 69, 73, 78, 79, 80, 85, 88, 94, 95, 108,
                        12, 51, 52, 57, 70, 71,  // the checksum, VLAN and SCTP tests
                        84,                      // the fan test
                        81,  // the external loopback test
                        55,                      // the DCE arbiter test
                        56,                      // the multiple receive queue test
                        66,                      // the BCN transmit test
                        5, 29,  // the custom blast test and its loop
                        86, 17, 54,  // the RSS and Qorvix tests
                        87, 74, 89,  // the FCoE features, FCoE transmit CRC and Gorlance tests
                        61, 62, 63,  // the security offload tests
                        35,           // the responder test
                        2, 18, 21, 23, 48, 49,  // the loopback engine and tests
                        3, 4, 27, 28, 30, 31, 32, 33, 34, 39, 40, 77,  // the library's generic engines
                        72,  // the receive filter test
                        65};  // the BCN receive test
const Slots kTeskJ46 = {7,  8,  9,  10, 13, 14, 15, 16, 24, 25, 26, 36, 37, 38,  58, 67,
                        68, 69, 73, 78, 79, 80, 85, 88, 94, 95, 101, 108,
                        44,                      // the external 10GBASE-T PHY's cable test
                        12, 51, 52, 57, 70, 71,  // the checksum, VLAN and SCTP tests
                        84, 96,                  // the fan test, the external PHY's over-temperature check
                        81,  // the external loopback test
                        55,                      // the DCE arbiter test
                        56,                      // the multiple receive queue test
                        66,                      // the BCN transmit test
                        5, 29,  // the custom blast test and its loop
                        86, 17, 54,  // the RSS and Qorvix tests
                        87, 74, 89,  // the FCoE features, FCoE transmit CRC and Gorlance tests
                        61, 62, 63,  // the security offload tests
                        35,           // the responder test
                        2, 18, 19, 21, 23, 48, 49,  // the loopback engine and tests, the PHY's loop
                        3, 4, 27, 28, 30, 31, 32, 33, 34, 39, 40, 77,  // the library's generic engines
                        72,  // the receive filter test
                        65};  // the BCN receive test
const Slots kTeskJ63 = {7,  8,  9,  10, 13, 14, 15, 24, 25, 26, 36, 37, 38,  44,
                        67, 68, 69, 73, 75, 78, 79, 80, 88, 94, 95, 101, 108,
                        90, 91, 92, 93,  // the tunnel tests, from J47 on
                        109,             // the J63's time to link
                        12, 51, 52, 57, 70, 71,  // the checksum, VLAN and SCTP tests
                        84, 96, 102,             // the fan test, the over-temperature check, DMA coalescing
                        81,  // the external loopback test
                        55,                      // the DCE arbiter test
                        56,                      // the multiple receive queue test
                        5, 29,  // the custom blast test and its loop
                        86, 17, 54,  // the RSS and Qorvix tests
                        87, 74, 89,  // the FCoE features, FCoE transmit CRC and Gorlance tests
                        61, 62, 63,  // the security offload tests
                        35,           // the responder test
                        2, 18, 19, 21, 23, 48, 49,  // the loopback engine and tests, the PHY's loop
                        3, 4, 27, 28, 30, 31, 32, 33, 34, 39, 40, 77,  // the library's generic engines
                        72,  // the receive filter test
                        65};  // the BCN receive test
// The J47: the J46's slots but the five-tuple set-up and the NFS test, and
// the tunnel tests; its fibre port has no over-temperature check.
const Slots kTeskJ47 = {7,  8,  9,  10, 12, 13, 14, 15, 24, 25, 26, 36, 37, 38, 51, 52, 57, 67,
                        68, 69, 70, 71, 73, 78, 79, 80, 88, 90, 91, 92, 93, 94, 95, 101, 108,
                        84, 102,   // the fan test, DMA coalescing
                        81,  // the external loopback test
                        55,        // the DCE arbiter test
                        56,        // the multiple receive queue test
                        66,        // the BCN transmit test
                        5, 29,  // the custom blast test and its loop
                        86, 17, 54,  // the RSS and Qorvix tests
                        87, 74, 89,  // the FCoE features, FCoE transmit CRC and Gorlance tests
                        61, 62, 63,  // the security offload tests
                        35,           // the responder test
                        2, 18, 21, 23, 48, 49,  // the loopback engine and tests
                        3, 4, 27, 28, 30, 31, 32, 33, 34, 39, 40, 77,  // the library's generic engines
                        72,  // the receive filter test
                        65};  // the BCN receive test

const void *SlotOf(const BROX_ADAPTER_NODE *Node, unsigned Slot)
{
    return reinterpret_cast<const void *const *>(&Node->Functions)[Slot - BROX_FUNCTION_TABLE_FIRST_SLOT];
}

struct FamilyRow {
    const char *Name;
    uint8_t Bus;
    const Slots *Filled;
    const void *PostInitialize;
    const void *InitHook;
    const void *SupportedTests;
    size_t StatisticsBytes;
};

const FamilyRow kFamilies[] = {
    {"100G", kBusSivo, &kSivoSlots, reinterpret_cast<const void *>(_BroxSivoPostInitialize),
     reinterpret_cast<const void *>(_BroxSivoInitHook), reinterpret_cast<const void *>(_BroxSivoGetSupportedTests), 808},
    {"40G generation 1", kBusDorvGen1, &kDorvSlots, reinterpret_cast<const void *>(_BroxDorvPostInitialize),
     reinterpret_cast<const void *>(_BroxDorvInitHook), reinterpret_cast<const void *>(_BroxDorvGetSupportedTests), 856},
    {"40G generation 2", kBusDorvGen2, &kDorvSlots, reinterpret_cast<const void *>(_BroxDorvPostInitialize),
     reinterpret_cast<const void *>(_BroxDorvInitHook), reinterpret_cast<const void *>(_BroxDorvGetSupportedTests), 856},
    {"10G J21", kBusTeskJ21, &kTeskJ21, reinterpret_cast<const void *>(_BroxTeskPostInitialize),
     reinterpret_cast<const void *>(_BroxTeskInitHook), reinterpret_cast<const void *>(_BroxTeskGetSupportedTests), 1600},
    {"10G J23", kBusTeskJ23, &kTeskJ23, reinterpret_cast<const void *>(_BroxTeskPostInitialize),
     reinterpret_cast<const void *>(_BroxTeskInitHook), reinterpret_cast<const void *>(_BroxTeskGetSupportedTests), 1600},
    {"10G J46", kBusTeskJ46, &kTeskJ46, reinterpret_cast<const void *>(_BroxTeskPostInitialize),
     reinterpret_cast<const void *>(_BroxTeskInitHook), reinterpret_cast<const void *>(_BroxTeskGetSupportedTests), 1600},
    {"10G J47", kBusTeskJ47, &kTeskJ47, reinterpret_cast<const void *>(_BroxTeskPostInitialize),
     reinterpret_cast<const void *>(_BroxTeskInitHook), reinterpret_cast<const void *>(_BroxTeskGetSupportedTests), 1600},
    {"10G J63", kBusTeskJ63, &kTeskJ63, reinterpret_cast<const void *>(_BroxTeskPostInitialize),
     reinterpret_cast<const void *>(_BroxTeskInitHook), reinterpret_cast<const void *>(_BroxTeskGetSupportedTests), 1600},
    {"1G Q61", kBusOlviQ61, &kOlviQ61Slots, reinterpret_cast<const void *>(_BroxOlviPostInitialize),
     reinterpret_cast<const void *>(_BroxOlviInitHook), reinterpret_cast<const void *>(_BroxOlviGetSupportedTests), 688},
    {"1G LOM", kBusOlviLom, &kOlviLomSlots, reinterpret_cast<const void *>(_BroxOlviPostInitialize),
     reinterpret_cast<const void *>(_BroxOlviInitHook), reinterpret_cast<const void *>(_BroxOlviGetSupportedTests), 688},
};

TEST_F(DiagHooksTest, EachFamilyFillsTheSlotsOfTheOpenRoadAndLeavesEveryOtherSlotNull)
{
    for (const FamilyRow &row : kFamilies) {
        SCOPED_TRACE(row.Name);
        BROX_ADAPTER_NODE *node = row.Bus == kBusSivo ? OpenSivo() : Open(row.Bus);
        ASSERT_NE(nullptr, node);
        for (unsigned slot = BROX_FUNCTION_TABLE_FIRST_SLOT;
             slot < BROX_FUNCTION_TABLE_FIRST_SLOT + BROX_FUNCTION_TABLE_SLOT_COUNT; slot++) {
            EXPECT_EQ(row.Filled->count(slot) == 1, SlotOf(node, slot) != nullptr) << "slot " << slot;
        }
        EXPECT_EQ(row.PostInitialize, SlotOf(node, BROX_SLOT_FuncPostInitialize));
        EXPECT_EQ(row.InitHook, SlotOf(node, BROX_SLOT_FuncInitialize));
        EXPECT_EQ(row.SupportedTests, SlotOf(node, BROX_SLOT_FuncGetSupportedTests));

        // The post-initialization hook's buffer: the family's size, zeroed.
        ASSERT_NE(nullptr, node->HwStatistics);
        EXPECT_GE(AllocatedSize(node->HwStatistics), row.StatisticsBytes);
#if defined(__SANITIZE_ADDRESS__)
        EXPECT_EQ(row.StatisticsBytes, AllocatedSize(node->HwStatistics));
#endif
        const std::vector<uint8_t> zeros(row.StatisticsBytes, 0);
        EXPECT_EQ(0, std::memcmp(zeros.data(), node->HwStatistics, row.StatisticsBytes));

        // The release frees the buffer and closes the node; the table stays
        // until the next open clears and fills it again.
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
        EXPECT_EQ(nullptr, node->HwStatistics);
        EXPECT_EQ(nullptr, VudGetKepAdapterHandle(node));
        EXPECT_EQ(row.InitHook, SlotOf(node, BROX_SLOT_FuncInitialize));
    }
}

TEST_F(DiagHooksTest, ReopeningReplacesTheStatisticsBufferAndRefillsTheTable)
{
    BROX_ADAPTER_NODE *node = Open(kBusTeskJ46);
    ASSERT_NE(nullptr, node);
    // A slot the family does not fill, set by someone else, is cleared by the next open.
    node->Functions.FuncTestXrq = reinterpret_cast<KEP_STATUS (*)(BROX_ADAPTER_NODE *)>(SlotOf(node, 8));
    static_cast<uint8_t *>(node->HwStatistics)[0] = 0x5A;
    node = Open(kBusTeskJ46);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(nullptr, node->Functions.FuncTestXrq);
    EXPECT_EQ(0, static_cast<uint8_t *>(node->HwStatistics)[0]);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

// The preferred loopback mode: 1 MAC, 2 PHY, 3 transceiver, 6 switch.
TEST_F(DiagHooksTest, TheInitHookSetsThePreferredLoopbackModeFromDeviceAndFlags)
{
    struct Row {
        const char *Why;
        uint8_t Bus;
        uint32_t Flags;
        int32_t Mode;
    };
    const Row rows[] = {
        {"100G: always MAC", kBusSivo, kTestFlags, 1},
        {"100G: always MAC", kBusSivo, kUpdateToolFlags, 1},
        {"40G first generation: MAC", kBusDorvGen1, kTestFlags, 1},
        {"40G first generation, any flags: MAC", kBusDorvGen1, kUpdateToolFlags, 1},
        {"40G second generation: switch", kBusDorvGen2, kTestFlags, 6},
        {"40G second generation, any flags: switch", kBusDorvGen2, kUpdateToolFlags, 6},
        {"10G without bit 31: transceiver", kBusTeskJ21, kUpdateToolFlags, 3},
        {"10G J21 copper with bit 31: PHY loopback is supported", kBusTeskJ21, kTestFlags, 2},
        {"10G J23 fibre with bit 31: no PHY loopback, MAC", kBusTeskJ23, kTestFlags, 1},
        {"10G J46 with bit 31: PHY loopback listed, but MAC from J46 on", kBusTeskJ46, kTestFlags, 1},
        {"10G J63 with bit 31: MAC", kBusTeskJ63, kTestFlags, 1},
        {"10G J63 without bit 31: transceiver", kBusTeskJ63, kUpdateToolFlags, 3},
        {"1G without bit 31: PHY", kBusOlviQ61, kUpdateToolFlags, 2},
        {"1G copper, not SGMII, with bit 31: PHY", kBusOlviQ61, kTestFlags, 2},
        {"1G LOM with bit 31: MAC", kBusOlviLom, kTestFlags, 1},
        {"1G LOM without bit 31: MAC", kBusOlviLom, kUpdateToolFlags, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Why);
        BROX_ADAPTER_NODE *node = row.Bus == kBusSivo ? OpenSivo(row.Flags) : Open(row.Bus, row.Flags);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(row.Mode, node->PreferredLoopbackMode);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(DiagHooksTest, FortyGigabitPartitionedPortsPreferTheSwitchLoopback)
{
    BROX_ADAPTER_NODE *node = Open(kBusDorvGen1);
    ASSERT_NE(nullptr, node);
    struct dorv_hw *hw = _KepDorvHw(node->AdapterHandle);
    const struct {
        const char *Why;
        uint32_t Npar;
        bool Parvel;
        int32_t Mode;
    } rows[] = {
        {"NPAR enabled", 1, false, 6},
        {"NPAR word other than 1", 2, false, 1},
        {"Parvel mode", 0, true, 6},
        {"neither", 0, false, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Why);
        hw->dev_caps.npar_enable = row.Npar;
        hw->dev_caps.parvel_mode = row.Parvel;
        node->PreferredLoopbackMode = 0;
        EXPECT_EQ(0u, node->Functions.FuncInitialize(node, kUpdateToolFlags));
        EXPECT_EQ(row.Mode, node->PreferredLoopbackMode);
    }
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(DiagHooksTest, NullNodesAreRefusedByTheHooks)
{
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxSivoPostInitialize(nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxDorvPostInitialize(nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxTeskPostInitialize(nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxOlviPostInitialize(nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxSivoInitHook(nullptr, kTestFlags));
    // The 1-gigabit init hook always answers 0.
    EXPECT_EQ(0u, _BroxOlviInitHook(nullptr, kTestFlags));
    uint32_t count = 0;
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxSivoGetSupportedTests(nullptr, &count, nullptr));
    EXPECT_FALSE(BroxIsTestSupported(nullptr, BROX_TEST_REGISTER));
}

}  // namespace
