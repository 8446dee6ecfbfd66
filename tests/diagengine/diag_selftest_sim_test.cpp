// The register, FIFO and EEPROM self-tests on simulated adapters of each
// family: they pass on the emulated registers, packet buffer and EEPROM,
// and fail with their statuses when a register bit sticks, a FIFO dword
// keeps a bit, or the EEPROM's checksum word is wrong.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_selftest.h"
#include "diag_selftest_checks.h"
#include "diag_sim_fixture.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepregister.h"

namespace {

// A block of plain read/write registers of both MACs: the multicast table.
constexpr uint32_t kTableStart = 0x5200;
constexpr uint32_t kTableRegisters = 128;
// The checksum word of both families' EEPROM.
constexpr uint32_t kChecksumWord = 0x3F;
// The packet buffer's direct window of the 1-gigabit MAC.
constexpr uint32_t kOlviFifoWindow = 0x10000;

TEST_F(DiagSimAdapters, RegisterPatternTestPassesOnTheEmulatedRegisters)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const DiagAdapter &adapter : kDiagAdapters) {
        SCOPED_TRACE(adapter.Name);
        BROX_ADAPTER_NODE *node = OpenBare(adapter);
        ASSERT_NE(nullptr, node->AdapterHandle);
        ExpectRegisterPatternPasses(node, Device(adapter.Bus), kTableStart, kTableRegisters);
        Close();
    }
}

TEST_F(DiagSimAdapters, AStuckRegisterBitFailsThePatternAndTableTests)
{
    const uint32_t stuck = DiagStuckRegisterOf(kTableStart);
    char faults[128];
    std::snprintf(faults, sizeof faults, "olvi.stuck_register_bit = 0x%x\ntesk.stuck_register_bit = 0x%x\n", stuck,
                  stuck);
    ASSERT_NO_FATAL_FAILURE(Start(faults));
    for (const DiagAdapter &adapter : kDiagAdapters) {
        SCOPED_TRACE(adapter.Name);
        BROX_ADAPTER_NODE *node = OpenBare(adapter);
        ASSERT_NE(nullptr, node->AdapterHandle);
        ExpectStuckBitFailsThePatternTest(node, Device(adapter.Bus), kTableStart, kTableRegisters);
        int32_t stop = 0;
        // A table row that writes 0 and expects it back fails; its neighbour passes.
        BROX_REGISTER_TEST_ENTRY rows[2] = {};
        for (uint32_t i = 0; i < 2; i++) {
            rows[i].Address = stuck + 4 * i;
            rows[i].Mask = 0xFFFFFFFFu;
            rows[i].ExpectedValue = 0x10;
            rows[i].WriteMask = 0xFFFFFFF0u;
            rows[i].WriteValue = 0x11; // written ANDed with the write mask: 0x10
            rows[i].Write = 1;
        }
        EXPECT_EQ(BROX_STATUS_REGISTER_TEST_FAILED, _BroxRegisterTableTest(node, rows, 2, &stop));
        EXPECT_EQ(0, rows[0].Passed);
        EXPECT_EQ(0x11u, rows[0].Value);
        EXPECT_EQ(1, rows[1].Passed);
        EXPECT_EQ(0x10u, rows[1].Value);
        Close();
    }
}

// The pattern and table tests over one register block and one row: clean
// on the emulated registers, failing on the stuck bit.
TEST_F(DiagSimAdapters, ThePatternAndTableTestsPassHealthyAndFailOnAStuckBit)
{
    const uint32_t stuck = DiagStuckRegisterOf(kTableStart);
    char faults[128];
    std::snprintf(faults, sizeof faults, "olvi.stuck_register_bit = 0x%x\ntesk.stuck_register_bit = 0x%x\n", stuck,
                  stuck);
    for (bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "stuck bit" : "healthy");
        ASSERT_NO_FATAL_FAILURE(Start(broken ? faults : ""));
        for (const DiagAdapter &adapter : kDiagAdapters) {
            SCOPED_TRACE(adapter.Name);
            BROX_ADAPTER_NODE *node = OpenBare(adapter);
            ASSERT_NE(nullptr, node->AdapterHandle);
            int32_t stop = 0;
            const uint32_t errors =
                _BroxRegisterPatternTest(node, kTableStart, 0xFFFFFFFFu, 0xFFFFFFFFu, kTableRegisters, &stop);
            BROX_REGISTER_TEST_ENTRY row = {};
            row.Address = stuck;
            row.Mask = 0xFFFFFFFFu;
            row.ExpectedValue = 0x10;
            row.WriteMask = 0xFFFFFFF0u;
            row.WriteValue = 0x11;
            row.Write = 1;
            const KEP_STATUS rows = _BroxRegisterTableTest(node, &row, 1, &stop);
            if (broken) {
                EXPECT_NE(0u, errors);
                EXPECT_EQ(BROX_STATUS_REGISTER_TEST_FAILED, rows);
                EXPECT_EQ(0, row.Passed);
            } else {
                EXPECT_EQ(0u, errors);
                EXPECT_EQ(KEP_SUCCESS, rows);
                EXPECT_EQ(1, row.Passed);
                EXPECT_EQ(0x10u, row.Value);
            }
            Close();
        }
        session_.Stop();
    }
}

// The packet buffer split register of the 1-gigabit MAC: transmit KB in
// bits 31-16, receive KB in bits 9-0. Software sets the split; the test
// gives the buffer 1 KB, which the FIFO test covers as 256 dwords.
constexpr uint32_t kOlviPacketBufferSplit = 0x1000;
constexpr uint32_t kOneKilobyteBuffer = 0x00010000u;
constexpr uint32_t kOneKilobyteDwords = 256;

TEST_F(DiagSimAdapters, FifoTestPassesOnThePacketBufferAndFailsOnAStuckDword)
{
    for (const bool stuck : {false, true}) {
        SCOPED_TRACE(stuck ? "a dword with a stuck bit" : "a sound packet buffer");
        char faults[64];
        std::snprintf(faults, sizeof faults, "olviq36.stuck_register_bit = 0x%x\n", kOlviFifoWindow + 4 * 9);
        ASSERT_NO_FATAL_FAILURE(Start(stuck ? faults : ""));
        BROX_ADAPTER_NODE *node = OpenBare(kDiagOlviQ36);
        ASSERT_NE(nullptr, node->AdapterHandle);
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(node->AdapterHandle, kOlviPacketBufferSplit, kOneKilobyteBuffer));
        ASSERT_EQ(4 * kOneKilobyteDwords, KepGetFifoSize(node->AdapterHandle));
        SimDevice *device = Device(kDiagOlviQ36.Bus);
        const uint64_t before = device->registerAccesses;
        int32_t stop = 0;
        EXPECT_EQ(stuck ? BROX_STATUS_FIFO_TEST_FAILED : KEP_SUCCESS, _BroxGenericTestFifo(node, &stop));
        // Every pattern ran to the end (the failing ones left early): the
        // last one, all ones, is what the last dword holds, and the window
        // ends there.
        EXPECT_EQ(0xFFFFFFFFu, SimDeviceStoredRegister(device, kOlviFifoWindow + 4 * (kOneKilobyteDwords - 1)));
        EXPECT_FALSE(SimDeviceHasStoredRegister(device, kOlviFifoWindow + 4 * kOneKilobyteDwords));
        EXPECT_LT(before, device->registerAccesses);
        Close();
        session_.Stop();
    }
}

// The 10-gigabit packet buffers (receive and transmit, reached through their
// indirect windows): the whole FIFO passes every pattern, and a buffer that
// loses one dword (the fifo_drop switch, here a dword of the second pattern)
// fails the test.
TEST_F(DiagSimAdapters, TenGigabitFifoTestPassesOnThePacketBuffersAndFailsWhenADwordIsLost)
{
    const DiagAdapter &tesk = kDiagAdapters[1];
    ASSERT_EQ(DiagFamily::Gigabit10, tesk.Family);
    constexpr uint32_t kFifoDwords = (0x60000 + 0x28000) / 4;
    constexpr uint32_t kLostDword = 70000; // of the second pattern
    const struct {
        const char *name;
        const char *faults;
        KEP_STATUS status;
    } cases[] = {
        {"a sound packet buffer", "", KEP_SUCCESS},
        {"a dword lost", "tesk.fifo_drop = 209264\n", BROX_STATUS_FIFO_TEST_FAILED},
    };
    static_assert(kFifoDwords + kLostDword == 209264, "the switch's count: the whole first pattern, then the dword");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Start(c.faults));
        BROX_ADAPTER_NODE *node = OpenBare(tesk);
        ASSERT_NE(nullptr, node->AdapterHandle);
        ASSERT_EQ(4 * kFifoDwords, KepGetFifoSize(node->AdapterHandle));
        int32_t stop = 0;
        EXPECT_EQ(c.status, _BroxGenericTestFifo(node, &stop));
        // The buffers hold what the last pattern (all ones) wrote: the
        // patterns after a failing one still run to the end.
        for (const uint32_t dword : {0u, kLostDword, kFifoDwords - 1}) {
            uint32_t value = 0;
            ASSERT_EQ(KEP_SUCCESS, KepReadFifo32(node->AdapterHandle, dword, &value));
            EXPECT_EQ(0xFFFFFFFFu, value) << "dword " << dword;
        }
        // Dwords that share a data register of the window (receive dwords 0
        // and 8, transmit dwords at 0x60000 and 0x60010) each keep their own.
        for (const uint32_t first : {0u, 0x60000u / 4}) {
            const uint32_t next = first + (first == 0 ? 8 : 4);
            ASSERT_EQ(KEP_SUCCESS, KepWriteFifo32(node->AdapterHandle, first, 0x11111111u));
            ASSERT_EQ(KEP_SUCCESS, KepWriteFifo32(node->AdapterHandle, next, 0x22222222u));
            uint32_t value = 0;
            ASSERT_EQ(KEP_SUCCESS, KepReadFifo32(node->AdapterHandle, first, &value));
            EXPECT_EQ(0x11111111u, value) << "dword " << first;
        }
        Close();
        session_.Stop();
    }
}

TEST_F(DiagSimAdapters, EepromTestChecksTheStoredChecksumWord)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const DiagAdapter &adapter : kDiagAdapters) {
        SCOPED_TRACE(adapter.Name);
        BROX_ADAPTER_NODE *node = OpenBare(adapter);
        ASSERT_NE(nullptr, node->AdapterHandle);
        // A word changed without its checksum: the part then holds a wrong one.
        ExpectEepromTestFollowsTheChecksum(node, kChecksumWord, kChecksumWord - 1);
        Close();
    }
}

TEST_F(DiagSimAdapters, ARaisedStopFlagTouchesNoRegister)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = OpenBare(kDiagAdapters[0]);
    ASSERT_NE(nullptr, node->AdapterHandle);
    int32_t stop = BROX_STOP_NOW;
    const uint64_t before = Device(kDiagAdapters[0].Bus)->registerAccesses;
    EXPECT_EQ(0u, _BroxBlockMemoryTest(node, kTableStart, 0x5A5A5A5Au, 0xFFFFFFFFu, kTableRegisters, 4, &stop));
    EXPECT_EQ(0u, _BroxRegisterPatternTest(node, kTableStart, 0xFFFFFFFFu, 0xFFFFFFFFu, kTableRegisters, &stop));
    BROX_REGISTER_TEST_ENTRY row = {kTableStart, 0xFFFFFFFFu, 0, 0, 0xFFFFFFFFu, 0, 0, 1, 0};
    EXPECT_EQ(KEP_SUCCESS, _BroxRegisterTableTest(node, &row, 1, &stop));
    EXPECT_EQ(KEP_SUCCESS, _BroxPhyRegisterTableTest(node, &row, 1, &stop));
    EXPECT_EQ(before, Device(kDiagAdapters[0].Bus)->registerAccesses);
}

} // namespace
