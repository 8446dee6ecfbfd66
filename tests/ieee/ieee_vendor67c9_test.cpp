// The test modes of the 0x67C9 PHYs on 1-gigabit ports: after the generic
// link set-up, the control value and register 19 as the PHY receives them,
// the test-mode sequence in device 31 behind the clause-22 MMD window in
// order, and the 1000BASE-T modes with the stop that clears them.
#include <algorithm>
#include <utility>
#include <vector>

#include "ieee_olvi.h"
#include "ieee_phy_fixture.h"
#include "sim_fw1_phy.h"

namespace {

constexpr uint32_t kMmdDevice = 31;
constexpr uint32_t kMmdWaveform = 0x0FA3;
constexpr uint16_t kUntouched = 0xBEEF;

// The sequence's MMD registers (device 31) and the values a test leaves in
// them; the waveform register only tests 1 and 3 write.
struct MmdValues {
    uint16_t Speed;
    int Waveform;  // -1: left as it was
};
constexpr uint32_t kMmdRegisters[] = {0x0841, 0x0FA1, 0x0FA2, kMmdWaveform, 0x0FA4, 0x0FA0, 0x0E04};

uint16_t Expected(uint32_t Register, const MmdValues &Values)
{
    switch (Register) {
    case 0x0841: return 1;
    case 0x0FA1: return Values.Speed;
    case 0x0FA2: return 5;
    case kMmdWaveform: return Values.Waveform < 0 ? kUntouched : static_cast<uint16_t>(Values.Waveform);
    case 0x0FA4: return 0x23;
    case 0x0FA0: return 3;
    default: return 1;  // 0x0E04
    }
}

bool EndsWith(const WriteList &All, const WriteList &Tail)
{
    return All.size() >= Tail.size() &&
           std::equal(Tail.begin(), Tail.end(), All.end() - static_cast<long>(Tail.size()));
}

} // namespace

// The clause-22 writes end with the control value and register 19 = 0;
// the MMD writes behind the window follow in the sequence's order.
TEST_F(IeeePhyTest, Each0x67C9ModeEndsWithItsControlValueAndTestModeSequence)
{
    BROX_ADAPTER_NODE *node = Open(kPhy67C9);
    ASSERT_NE(nullptr, node);
    const struct Row {
        uint32_t Test;
        WriteList Tail;
        bool Sequence;
        MmdValues Values;
        uint32_t TxRxMode;  // what the generic set-up left for the transmit/receive loop
    } rows[] = {
        {1, {{0, 0x0100}, {19, 0}}, true, {0, 0x00AA}, 3},
        {3, {{0, 0x0100}, {19, 0}}, true, {0, 0x00FF}, 3},
        {5, {{0, 0x0100}, {19, 0}}, true, {10, -1}, 3},
        {13, {{0, 0x2100}, {19, 0}}, true, {10, -1}, 2},
        {11, {{0, 0x2100}}, false, {}, 2},
        {14, {{0, 0x2100}}, false, {}, 4},
        // Not handled: the record's autonegotiation mode (off) follows in register 0.
        {4, {{0, 0x0100}, {0, 0x0100}}, false, {}, 2},
        {6, {{0, 0x0100}, {0, 0x0100}}, false, {}, 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Test);
        for (uint32_t reg : kMmdRegisters) {
            ASSERT_EQ(KEP_SUCCESS, _IeeeWriteMmdRegister(node, kMmdDevice, reg, kUntouched));
        }
        SimFw1PhyClearWrites(Device(kPhy67C9));
        IEEE_TEST_RECORD record = IeeeRecordOf(0);
        EXPECT_EQ(KEP_SUCCESS, IeeeSetupTest(node, row.Test, &record));
        const WriteList writes = Writes(kPhy67C9);
        EXPECT_TRUE(EndsWith(writes, row.Tail)) << ::testing::PrintToString(writes);
        EXPECT_EQ(row.TxRxMode, record.TxRxMode);
        for (uint32_t reg : kMmdRegisters) {
            const uint16_t value = SimFw1PhyMmdRegister(Device(kPhy67C9), 1, kMmdDevice, reg);
            EXPECT_EQ(row.Sequence ? Expected(reg, row.Values) : kUntouched, value) << std::hex << reg;
        }
        // The MMD writes in the sequence's order (the waveform only for
        // tests 1 and 3), all to device 31.
        std::vector<std::pair<uint32_t, uint16_t>> expected;
        for (uint32_t reg : kMmdRegisters) {
            if (row.Sequence && (reg != kMmdWaveform || row.Values.Waveform >= 0)) {
                expected.emplace_back(reg, Expected(reg, row.Values));
            }
        }
        std::vector<std::pair<uint32_t, uint16_t>> taken;
        for (const SimFw1PhyMmdWriteRecord &write : SimFw1PhyMmdWrites(Device(kPhy67C9))) {
            EXPECT_EQ(kMmdDevice, write.mmdDevice);
            taken.emplace_back(write.reg, write.value);
        }
        EXPECT_EQ(expected, taken);
    }
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(IeeePhyTest, The0x67C9PhysGigabitModesSetRegister9AndTheStopClearsThem)
{
    BROX_ADAPTER_NODE *node = Open(kPhy67C9);
    ASSERT_NE(nullptr, node);
    const struct {
        uint32_t Test;
        uint16_t Bits;
    } rows[] = {{15, 0x0000}, {16, 0x2000}, {17, 0x4000}, {18, 0x6000}, {19, 0x8000}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Test);
        IEEE_TEST_RECORD record = IeeeRecordOf(0);
        EXPECT_EQ(KEP_SUCCESS, IeeeSetupTest(node, row.Test, &record));
        EXPECT_EQ(row.Bits, PhyRegister(kPhy67C9, 9) & 0xE000);
        EXPECT_EQ(0u, record.TxRxMode);
        EXPECT_EQ(KEP_SUCCESS, IeeeStopTest(node));
        EXPECT_EQ(0, PhyRegister(kPhy67C9, 9) & 0xE000);
    }
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}
