// The IEEE test modes of the maker's KYT and LOM PHYs: the register writes
// each test number sends the emulated PHY, in order, and the stop that
// clears the test bits again.
#include <vector>

#include "ieee.h"
#include "ieee_olvi.h"
#include "ieee_phy_fixture.h"
#include "kepregister.h"
#include "sim_fw1_phy.h"

namespace {


// [Address] = Value through the LOM PHY's window (registers 16 and 17).
WriteList W(uint16_t Address, uint16_t Value) { return {{16, Address}, {17, Value}}; }

} // namespace

TEST_F(IeeePhyTest, EachKytModeWritesItsRegistersAndTheStopClearsTheTestBits)
{
    // Register 18 starts at 0x3A00 (MDI bits 13-12, the normal transmitter
    // bit 11), 16 at 0, 0 at 0x1140, 9 at 0x0300.
    struct Row {
        uint8_t Port;
        uint32_t Test;
        bool Handled;
        WriteList Expected;
    } rows[] = {
        {kPhyKyt3, 10, true, {{18, 0x0A09}, {16, 0x4000}}},
        {kPhyKyt3, 12, true, {{18, 0x0A08}, {16, 0x4000}}},
        {kPhyKyt3, 11, false, {}},
        {kPhyKyt3, 1, false, {}},
        // 1000BASE-T: the MDI bits cleared; the first-generation PHY runs
        // its own steps (autonegotiation off, the test mode in register 9).
        {kPhyKyt3, 16, false, {{18, 0x0A00}}},
        {kPhyKyt, 16, true, {{18, 0x0A00}, {0, 0x0140}, {9, 0x3B00}}},
        {kPhyKyt, 19, true, {{18, 0x0A00}, {0, 0x0140}, {9, 0x9B00}}},
        {kPhyKyt, 15, true, {{18, 0x0A00}, {0, 0x0140}, {0, 0x1000}, {9, 0x0300}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "port " << int(row.Port) << " test " << row.Test);
        BROX_ADAPTER_NODE *node = Open(row.Port);
        ASSERT_NE(nullptr, node);
        IeeePut(node, 18, 0x3A00);
        IeeePut(node, 16, 0x0000);
        IeeePut(node, 0, 0x1140);
        IeeePut(node, 9, 0x0300);
        SimFw1PhyClearWrites(Device(row.Port));
        IEEE_TEST_RECORD record = IeeeRecordOf(row.Test);
        bool handled = false;
        EXPECT_EQ(KEP_SUCCESS, _IeeeKytPhySetupTest(node, &record, &handled));
        EXPECT_EQ(row.Handled, handled);
        EXPECT_EQ(row.Expected, Writes(row.Port));
        // The stop: register 9's test-mode bits, register 16's test options
        // and register 18's waveform cleared, its normal transmitter bit set.
        EXPECT_EQ(KEP_SUCCESS, IeeeStopTest(node));
        EXPECT_EQ(0, PhyRegister(row.Port, 9) & 0xE000);
        EXPECT_EQ(0, PhyRegister(row.Port, 16) & 0x1800);
        EXPECT_EQ(0x0800, PhyRegister(row.Port, 18) & 0x080F);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(IeeePhyTest, TheKytOptionsGoToRegister16AndTheMdiModeToRegister18)
{
    struct Row {
        uint16_t Start16, Start18;
        uint32_t A, B, C, Mdi, Autoneg;
        uint16_t Expected16, Expected0, Expected18;
    } rows[] = {
        {0x0000, 0x3A00, 1, 1, 1, 1, 1, 0x5800, 0x0140, 0x2A00},
        {0x5860, 0x3A00, 2, 2, 2, 3, 2, 0x0060, 0x1340, 0x0A00},
        {0x4000, 0x0A00, 0, 0, 2, 2, 0, 0x4000, 0x1140, 0x1A00},
    };
    BROX_ADAPTER_NODE *node = Open(kPhyKyt3);
    ASSERT_NE(nullptr, node);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Expected16);
        IeeePut(node, 16, row.Start16);
        IeeePut(node, 18, row.Start18);
        IeeePut(node, 0, 0x1140);
        SimFw1PhyClearWrites(Device(kPhyKyt3));
        // A test number without PHY routine leaves the record's options as given.
        IEEE_TEST_RECORD record = IeeeRecordOf(0);
        record.OptionA = row.A;
        record.OptionB = row.B;
        record.OptionC = row.C;
        record.MdiMode = row.Mdi;
        record.AutonegMode = row.Autoneg;
        EXPECT_EQ(KEP_SUCCESS, _IeeeOlviSetupTest(node, 25, &record));
        const WriteList expected = {{16, row.Expected16}, {0, row.Expected0}, {18, row.Expected18}};
        EXPECT_EQ(expected, Writes(kPhyKyt3));
    }
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

namespace {

// The window addresses of a LOM PHY, its register 19 and register 18
// values (from register 18 = 0x0600 read), and its stop's writes.
struct LomPhyRow {
    uint8_t Port;
    uint16_t R1, X, R3, R4;
    uint16_t Reg19, Reg18;
};
constexpr LomPhyRow kLom1 = {kPhyLom1, 0x2817, 0x280E, 0x888A, 0x2810, 0x1401, 0x0604};
constexpr LomPhyRow kLom2 = {kPhyLom2, 0x1817, 0x180E, 0x38AC, 0x1810, 0x1001, 0x0604};
constexpr LomPhyRow kLom3 = {kPhyLom3, 0x9411, 0x940C, 0xB412, 0x9414, 0x1001, 0x840E};
constexpr LomPhyRow kLom4 = {kPhyLom4, 0x2817, 0x280E, 0x888A, 0x2810, 0x1401, 0x0604};
constexpr LomPhyRow kLom5 = {kPhyLom5, 0x1817, 0x180E, 0x38B4, 0x1810, 0x1001, 0x0604};

uint16_t Next(uint16_t Address) { return static_cast<uint16_t>(Address + 1); }

// What every mode starts with.
WriteList Common(const LomPhyRow &P)
{
    return W(Next(P.R3), 3) + W(Next(P.R3), 0) + W(P.R3, 4) + W(P.R3, 0) + W(P.X, 0) + W(P.R4, 0) + W(P.R1, 0) +
           W(Next(P.X), 0) + WriteList{{19, P.Reg19}, {18, P.Reg18}} + W(0x940E, 1) + W(0x9410, 3);
}

// The 10BASE-T modes' start after it (register 0 from 0x1140).
WriteList Start10(const LomPhyRow &P)
{
    return Common(P) + WriteList{{0, 0x4100}} + W(P.X, 1) + W(P.R4, 1) + W(Next(P.X), 3) + W(Next(P.X), 0);
}

WriteList Pattern(const LomPhyRow &P, uint16_t Value, uint16_t R1)
{
    return W(Next(P.X), Value) + W(P.R1, R1) + W(P.R3, 3) + W(P.R3, 0);
}

} // namespace

TEST_F(IeeePhyTest, EachLomModeWritesItsWindowSequenceAndTheStopClearsItsTestRegisters)
{
    struct Row {
        const LomPhyRow *Phy;
        uint32_t Test;
        KEP_STATUS Status;
        WriteList Expected;
    } rows[] = {
        {&kLom1, 1, KEP_SUCCESS, Start10(kLom1) + Pattern(kLom1, 4, 0x05CA)},
        {&kLom1, 9, KEP_SUCCESS, Start10(kLom1) + Pattern(kLom1, 4, 0x05CA)},
        {&kLom1, 2, KEP_SUCCESS, Start10(kLom1) + Pattern(kLom1, 1, 0x002E)},
        {&kLom1, 3, KEP_SUCCESS, Start10(kLom1) + Pattern(kLom1, 3, 0x05CA)},
        {&kLom1, 5, KEP_SUCCESS, Start10(kLom1) + Pattern(kLom1, 1, 0x05CA)},
        {&kLom1, 4, KEP_SUCCESS, Start10(kLom1) + WriteList{{0, 0}}},
        // Register 21 from 0x000C, page 776 register 18 from 0.
        {&kLom1, 6, KEP_SUCCESS, Start10(kLom1) + WriteList{{0, 0}, {21, 0x0004}, {18, 0x0001}, {18, 0x0004}}},
        {&kLom1, 7, KEP_STATUS_NOT_IMPLEMENTED, Start10(kLom1)},
        {&kLom1, 8, KEP_SUCCESS, Start10(kLom1) + WriteList{{0, 0x4000}} + W(kLom1.R3, 0)},
        {&kLom1, 10, KEP_SUCCESS, Common(kLom1) + WriteList{{0, 0x6000}} + W(Next(kLom1.R3), 3)},
        {&kLom1, 11, KEP_SUCCESS, Common(kLom1) + WriteList{{0, 0x6000}, {0, 0x6100}}},
        {&kLom1, 12, KEP_SUCCESS, Common(kLom1) + WriteList{{0, 0x6000}} + W(Next(kLom1.R3), 1)},
        {&kLom1, 13, KEP_SUCCESS, Common(kLom1) + WriteList{{0, 0x6000}, {19, 0x1401 | 0x0400}, {0, 0x6000}}},
        {&kLom1, 14, KEP_SUCCESS, Common(kLom1) + WriteList{{0, 0x6000}, {0, 0x2100}, {18, 0x0604 | 0x0400},
                                                            {18, 0x0600 | 0x0400}}},
        // No LOM mode: nothing written (the 1000BASE-T modes are the
        // dispatch's own).
        {&kLom1, 15, KEP_STATUS_NOT_IMPLEMENTED, {}},
        {&kLom1, 19, KEP_STATUS_NOT_IMPLEMENTED, {}},
        // The family's other identifiers: their own window addresses and values.
        {&kLom2, 1, KEP_SUCCESS, Start10(kLom2) + Pattern(kLom2, 4, 0x05CA)},
        {&kLom2, 10, KEP_SUCCESS, Common(kLom2) + WriteList{{0, 0x6000}} + W(Next(kLom2.R3), 3)},
        {&kLom3, 1, KEP_SUCCESS, Start10(kLom3) + Pattern(kLom3, 4, 0x05CA)},
        {&kLom3, 14, KEP_SUCCESS, Common(kLom3) + WriteList{{0, 0x6000}, {0, 0x2100}, {18, 0x840E}, {18, 0x840A}}},
        {&kLom4, 12, KEP_SUCCESS, Common(kLom4) + WriteList{{0, 0x6000}} + W(Next(kLom4.R3), 1)},
        {&kLom5, 2, KEP_SUCCESS, Start10(kLom5) + Pattern(kLom5, 1, 0x002E)},
        {&kLom5, 10, KEP_SUCCESS, Common(kLom5) + WriteList{{0, 0x6000}} + W(Next(kLom5.R3), 3)},
    };
    for (const Row &row : rows) {
        const LomPhyRow &P = *row.Phy;
        SCOPED_TRACE(testing::Message() << "port " << int(P.Port) << " test " << row.Test);
        BROX_ADAPTER_NODE *node = Open(P.Port);
        ASSERT_NE(nullptr, node);
        IeeePut(node, 0, 0x1140);
        IeeePut(node, 18, 0x0600);
        IeeePut(node, 21, 0x000C);
        ASSERT_EQ(KEP_SUCCESS, KepWritePhyRegister16Ex(VudGetKepAdapterHandle(node), 776, 18, 0));
        SimFw1PhyClearWrites(Device(P.Port));
        IEEE_TEST_RECORD record = IeeeRecordOf(row.Test);
        bool handled = false;
        EXPECT_EQ(row.Status, _IeeeLomPhySetupTest(node, &record, &handled));
        EXPECT_EQ(row.Status == KEP_SUCCESS || row.Test == 7, handled);
        EXPECT_EQ(row.Expected, Writes(P.Port));
        // The stop: the pattern (X+1) and waveform (R3+1) registers back at
        // 0; the identifier-5 PHY clears window address 0 instead.
        SimFw1PhyClearWrites(Device(P.Port));
        EXPECT_EQ(KEP_SUCCESS, IeeeStopTest(node));
        const WriteList stop = &P == &kLom5 ? W(0, 0) + W(0, 0) : W(Next(P.X), 0) + W(Next(P.R3), 0);
        const WriteList writes = Writes(P.Port);
        ASSERT_GE(writes.size(), stop.size());
        EXPECT_EQ(stop, WriteList(writes.end() - static_cast<long>(stop.size()), writes.end()));
        if (&P != &kLom5) {
            EXPECT_EQ(0, WindowRegister(P.Port, Next(P.X)));
            EXPECT_EQ(0, WindowRegister(P.Port, Next(P.R3)));
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(IeeePhyTest, ThePhyRoutinesOfOtherFamiliesAnswerNotImplementedAndWriteNothing)
{
    BROX_ADAPTER_NODE *node = Open(kPhyKyt3);
    ASSERT_NE(nullptr, node);
    SimFw1PhyClearWrites(Device(kPhyKyt3));
    IEEE_TEST_RECORD record = IeeeRecordOf(10);
    bool handled = false;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _IeeeLomPhySetupTest(node, &record, &handled));
    EXPECT_FALSE(handled);
    EXPECT_EQ(WriteList{}, Writes(kPhyKyt3));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}
