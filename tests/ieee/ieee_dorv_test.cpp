// The IEEE test modes of 40-gigabit ports: the SerDes window's patterns,
// the lane link mode and the stop, compared with the window, lane-register
// and PHY-debug writes the emulated adapter took, in order.
#include <gtest/gtest.h>

#include <vector>

#include "broxapi.h"
#include "diag_host_session.h"
#include "diag_port_host.h"
#include "ieee.h"
#include "ieee_dorv.h"
#include "kepregister.h"
#include "sim_fw40.h"

namespace {

constexpr uint8_t kDorvBus = 0x50;
constexpr DiagPort kPorts[] = {{kDorvBus, "dorv", "40g", "0x1572", "dorvn"}};

constexpr uint8_t kDebugOff = 0x00;       // the firmware manages the link
constexpr uint8_t kDebugAllLinks = 0x30;  // the test drives every link

SimFw40TestWrite Window(uint32_t Address, uint32_t Value) { return {SIM_FW40_WINDOW, Address, Value}; }
SimFw40TestWrite Lane(uint32_t Lane, uint32_t Value) { return {SIM_FW40_LANE, 0x8C260u + 4 * Lane, Value}; }
SimFw40TestWrite Debug(uint8_t Flags) { return {SIM_FW40_PHY_DEBUG, 0, Flags}; }

// The stop's writes on a port whose window registers read 0 (function 0).
std::vector<SimFw40TestWrite> StopWrites()
{
    std::vector<SimFw40TestWrite> writes = {Window(0x989C, 0), Window(0x9838, 0), Window(0x9808, 0),
                                            Window(0x9838, 0), Window(0x98A0, 0), Window(0xC100, 0)};
    for (uint32_t block = 0; block < 8; block++) {
        writes.push_back(Window(0x1000 * block + 0xA04, 0));
        writes.push_back(Window(0x1000 * block + 0x814, 0));
    }
    writes.push_back(Debug(kDebugOff));
    return writes;
}

std::string Describe(const std::vector<SimFw40TestWrite> &Writes)
{
    std::string text;
    char line[64];
    for (const SimFw40TestWrite &write : Writes) {
        std::snprintf(line, sizeof line, "%u %05X=%08X\n", static_cast<unsigned>(write.kind), write.address,
                      write.value);
        text += line;
    }
    return text;
}

class IeeeDorvTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host_.Start(DiagPortHostText(kPorts, "")));
        node_ = host_.Open(kDorvBus);
        ASSERT_NE(nullptr, node_);
        device_ = DiagPortDevice(kDorvBus);
    }
    void TearDown() override { host_.Stop(); }
    // The writes since the last call.
    std::vector<SimFw40TestWrite> Writes()
    {
        const std::vector<SimFw40TestWrite> all = SimFw40TestWrites(device_);
        std::vector<SimFw40TestWrite> since(all.begin() + static_cast<long>(mark_), all.end());
        mark_ = all.size();
        return since;
    }
    static IEEE_TEST_RECORD Zeroed() { return IEEE_TEST_RECORD{}; }

    DiagHostSession host_;
    BROX_ADAPTER_NODE *node_ = nullptr;
    SimDevice *device_ = nullptr;
    size_t mark_ = 0;
};

} // namespace

TEST_F(IeeeDorvTest, AWindowPatternFollowsTheStopAndTheStopClearsItsControlsAgain)
{
    (void)Writes();
    IEEE_TEST_RECORD record = Zeroed();
    ASSERT_EQ(KEP_SUCCESS, IeeeSetupTest(node_, 55, &record));
    std::vector<SimFw40TestWrite> expected = StopWrites();
    for (uint32_t address = 0x980C; address <= 0x9830; address += 4) {
        expected.push_back(Window(address, 0));
    }
    const std::vector<SimFw40TestWrite> pattern = {
        Window(0xC100, 0),          Window(0x989C, 0x5000),     Window(0x980C, 0x07C1F07C), Window(0x9810, 0x1F07C1F0),
        Window(0x9814, 0x7C1F07C1), Window(0x9818, 0xF07C1F07), Window(0x981C, 0xC1F07C1F), Window(0x9820, 0),
        Window(0x9838, 0x40),       Window(0x98A0, 0),          Window(0x9808, 0xFF),       Window(0x98A0, 1),
        Window(0x9838, 0x40),       Window(0x98A0, 1),
    };
    expected.insert(expected.end(), pattern.begin(), pattern.end());
    EXPECT_EQ(Describe(expected), Describe(Writes()));
    EXPECT_EQ(55u, record.TestNumber);

    ASSERT_EQ(KEP_SUCCESS, IeeeStopTest(node_));
    for (uint32_t address : {0x989Cu, 0x9838u, 0x9808u, 0x98A0u, 0xC100u}) {
        EXPECT_EQ(0u, SimFw40WindowRegister(device_, address)) << std::hex << address;
    }
}

TEST_F(IeeeDorvTest, EachWindowTestWritesItsPatternAfterTheClears)
{
    struct Row {
        uint32_t Test;
        std::vector<SimFw40TestWrite> Expected;  // after the stop, the ten clears and P's clear
    };
    const SimFw40TestWrite kTail[] = {Window(0x9838, 0x40), Window(0x98A0, 0),    Window(0x9808, 0xFF),
                                      Window(0x98A0, 1),    Window(0x9838, 0x40), Window(0x98A0, 1)};
    auto pattern = [&](uint32_t N, std::vector<uint32_t> Words) {
        std::vector<SimFw40TestWrite> writes = {Window(0x989C, N << 12)};
        for (uint32_t i = 0; i < 6; i++) {
            writes.push_back(Window(0x980C + 4 * i, Words[i]));
        }
        writes.insert(writes.end(), std::begin(kTail), std::end(kTail));
        return writes;
    };
    const uint32_t ones = 0xFFFFFFFFu;
    Row rows[] = {
        // P: bit 24 cleared, bits 30-29, then bit 31.
        {53, {Window(0xC100, 0), Window(0xC100, 0x60000000), Window(0xC100, 0xE0000000)}},
        {54, {Window(0xC100, 0), Window(0xC100, 0x40000000), Window(0xC100, 0xC0000000)}},
        {56, pattern(2, {0xAAAAAAAA, 0xAAAAAAAA, 0, 0, 0, 0})},
        {57, pattern(2, {0xFF00FF00, 0xFF00FF00, 0, 0, 0, 0})},
        {59,
         {Window(0x9838, 0x40), Window(0x9838, 0x40), Window(0x9838, 0x41), Window(0x98A0, 1), Window(0x9808, 0xFF),
          Window(0x98A0, 1)}},
        {64, pattern(2, {ones, ones, 0, 0, 0, 0})},
        {65, pattern(2, {0, 0, 0, 0, 0, 0})},
        {66, pattern(5, {0x3F333815, 0x553F3338, 0x15553F33, 0x3815553F, 0x33381555, 0})},
        {67, pattern(5, {0xFAC14FAC, 0x14FAC14F, 0xAC14FAC1, 0x4FAC14FA, 0xC14FAC14, 0})},
        {72, pattern(4, {ones, ones, 0, 0, 0, 0})},
        {73, pattern(8, {ones, ones, ones, ones, 0, 0})},
        {69, {}},
    };
    for (Row &row : rows) {
        SCOPED_TRACE(row.Test);
        (void)Writes();
        IEEE_TEST_RECORD record = Zeroed();
        ASSERT_EQ(KEP_SUCCESS, IeeeSetupTest(node_, row.Test, &record));
        std::vector<SimFw40TestWrite> writes = Writes();
        const size_t prefix = StopWrites().size() + 10 + 1;
        ASSERT_GE(writes.size(), prefix);
        writes.erase(writes.begin(), writes.begin() + static_cast<long>(prefix));
        EXPECT_EQ(Describe(row.Expected), Describe(writes));
        ASSERT_EQ(KEP_SUCCESS, IeeeStopTest(node_));
    }
}

TEST_F(IeeeDorvTest, TheRecordsOwnPatternHasItsLengthAndALengthOfZeroWritesNone)
{
    IEEE_TEST_RECORD record = Zeroed();
    for (uint32_t i = 0; i < 6; i++) {
        record.PatternWords[i] = 0x11111111u * (i + 1);
    }
    record.PatternWordCount = 9;  // at most 6
    (void)Writes();
    ASSERT_EQ(KEP_SUCCESS, IeeeSetupTest(node_, 68, &record));
    EXPECT_EQ(6u << 12, SimFw40WindowRegister(device_, 0x989C));
    EXPECT_EQ(0x66666666u, SimFw40WindowRegister(device_, 0x9820));
    EXPECT_EQ(1u, SimFw40WindowRegister(device_, 0x98A0));

    ASSERT_EQ(KEP_SUCCESS, IeeeStopTest(node_));
    record.PatternWordCount = 0;
    (void)Writes();
    ASSERT_EQ(KEP_SUCCESS, IeeeSetupTest(node_, 68, &record));
    const size_t cleared = StopWrites().size() + 10 + 1;
    EXPECT_EQ(cleared, Writes().size());
    EXPECT_EQ(0u, SimFw40WindowRegister(device_, 0x989C));
    EXPECT_EQ(0u, SimFw40WindowRegister(device_, 0x98A0));
}

TEST_F(IeeeDorvTest, ARecordLinkModeSetsEachLaneAndTheWindowBlocks)
{
    IEEE_TEST_RECORD record = Zeroed();
    record.LinkMode = 16;
    (void)Writes();
    ASSERT_EQ(KEP_SUCCESS, IeeeSetupTest(node_, 58, &record));
    std::vector<SimFw40TestWrite> writes = Writes();
    writes.erase(writes.begin(), writes.begin() + static_cast<long>(StopWrites().size()));
    std::vector<SimFw40TestWrite> expected;
    for (uint32_t lane = 0; lane < 4; lane++) {
        expected.push_back(Debug(kDebugAllLinks));
        expected.push_back(Lane(lane, 0xC0000408u));
        for (uint32_t block = 0; block < 8; block++) {
            expected.push_back(Window(0x1000 * block + 0xA04, 1));
            expected.push_back(Window(block < 4 ? 0xC004 : 0xC00C, 0));
            expected.push_back(Window(0x1000 * block + 0x814, 0x2484));
        }
    }
    writes.resize(expected.size());
    EXPECT_EQ(Describe(expected), Describe(writes));
}

TEST_F(IeeeDorvTest, EachLaneLinkModeChangesTheLaneRegisterAsItsRowSays)
{
    struct Row {
        uint32_t LinkMode;
        KEP_STATUS Status;
        uint32_t LaneValue;   // lane 0 starting from all ones
        uint32_t BlockValue;  // window register 0x814
    } rows[] = {
        {17, KEP_SUCCESS, 0xDC44DCF3, 0x484},   {16, KEP_SUCCESS, 0xD840DCFB, 0x2484},
        {18, KEP_SUCCESS, 0xD840DCF7, 0x1484},  {6, KEP_SUCCESS, 0xD840DBCF, 0x248},
        {12, KEP_SUCCESS, 0xDA42DBDF, 0x4248},  {7, KEP_SUCCESS, 0xD840DBEF, 0x8248},
        {13, KEP_SUCCESS, 0xD941CAFF, 0x40020}, {14, KEP_SUCCESS, 0xD840DABF, 0x20},
        {30, KEP_SUCCESS, 0xD840DDFD, 0x10D90}, {29, KEP_SUCCESS, 0xD840DDFC, 0xD90},
        {32, KEP_SUCCESS, 0xD850DDFF, 0x20B50}, {28, KEP_SUCCESS, 0xD848DDFE, 0x20910},
        {10, KEP_STATUS_NOT_IMPLEMENTED, 0xFFFFFFFF, 0},
        {0, KEP_SUCCESS, 0xFFFFFFFF, 0},
    };
    KEP_ADAPTER_HANDLE handle = node_->AdapterHandle;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.LinkMode);
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, 0x8C260, 0xFFFFFFFFu));
        ASSERT_EQ(KEP_SUCCESS, IeeeStopTest(node_));
        EXPECT_EQ(row.Status, _IeeeSetDorvLaneLinkMode(handle, row.LinkMode, 0));
        uint32_t lane = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(handle, 0x8C260, &lane));
        EXPECT_EQ(row.LaneValue, lane) << std::hex << lane;
        EXPECT_EQ(row.BlockValue, SimFw40WindowRegister(device_, 0x7814));
    }
}

TEST_F(IeeeDorvTest, AWindowFieldKeepsTheBitsOutsideIt)
{
    KEP_ADAPTER_HANDLE handle = node_->AdapterHandle;
    ASSERT_EQ(KEP_SUCCESS, _IeeeWriteKolveyField(handle, 0x9838, 31, 0, 0xA5A5A5A5u));
    ASSERT_EQ(KEP_SUCCESS, _IeeeWriteKolveyField(handle, 0x9838, 15, 8, 0x3C));
    EXPECT_EQ(0xA5A53CA5u, SimFw40WindowRegister(device_, 0x9838));
    uint32_t field = 0;
    ASSERT_EQ(KEP_SUCCESS, _IeeeReadKolveyField(handle, 0x9838, 23, 12, &field));
    EXPECT_EQ(0xA53u, field);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _IeeeWriteKolveyField(nullptr, 0x9838, 0, 0, 1));
}

TEST_F(IeeeDorvTest, CopperTestsWithoutTheVendorsPhyAreRefusedBelow10AndWriteNoWindow)
{
    IEEE_TEST_RECORD record = Zeroed();
    EXPECT_EQ(BROX_STATUS_TEST_MODE_NOT_SUPPORTED, IeeeSetupTest(node_, 3, &record));
    struct Row {
        uint32_t Test;
        bool Succeeds;
    } rows[] = {{12, true}, {16, true}, {40, true}, {25, false}};  // 25: the port has no PHY to write
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Test);
        (void)Writes();
        EXPECT_EQ(row.Succeeds, IeeeSetupTest(node_, row.Test, &record) == KEP_SUCCESS);
        EXPECT_EQ(Describe(StopWrites()), Describe(Writes()));
    }
}

TEST(IeeeDorvWindow, AReadGivesUpAfterTenMismatchingAddressReadBacks)
{
    DiagHostSession host;
    ASSERT_TRUE(host.Start(DiagPortHostText(kPorts, "", "dorv.serdes_window_address_stuck = yes\n")));
    BROX_ADAPTER_NODE *node = host.Open(kDorvBus);
    ASSERT_NE(nullptr, node);
    SimDevice *device = DiagPortDevice(kDorvBus);
    const uint64_t before = SimFw40WindowAddressWrites(device);
    uint32_t value = 1;
    EXPECT_EQ(KEP_SUCCESS, _IeeeReadKolveyField(node->AdapterHandle, 0x9838, 31, 0, &value));
    EXPECT_EQ(10u, SimFw40WindowAddressWrites(device) - before);
    EXPECT_EQ(0u, value);
    host.Stop();
}

// A window write the firmware refuses: the address write's failure ends
// the field write with 0xC86B7024; a field narrower than 32 bits first
// needs the read, whose failure is its own status.
TEST(IeeeDorvWindow, AFailingWindowWriteOrReadEndsTheFieldWrite)
{
    const struct {
        const char *Opcode;
        uint32_t High;
        bool ReadFails;
    } rows[] = {{"0xFF04", 31, false}, {"0xFF04", 7, false}, {"0xFF03", 7, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.Opcode << " bits " << row.High << "-0");
        DiagHostSession host;
        ASSERT_TRUE(host.Start(DiagPortHostText(
            kPorts, "", std::string("dorv.fw_io_error = always\ndorv.fw_fault_opcode = ") + row.Opcode + "\n")));
        BROX_ADAPTER_NODE *node = host.Open(kDorvBus);
        ASSERT_NE(nullptr, node);
        const KEP_STATUS status = _IeeeWriteKolveyField(node->AdapterHandle, 0x9838, row.High, 0, 0x5A);
        if (row.ReadFails) {
            EXPECT_NE(KEP_SUCCESS, status);
            EXPECT_NE(BROX_STATUS_HW_CONFIGURATION_FAILURE, status);
        } else {
            EXPECT_EQ(BROX_STATUS_HW_CONFIGURATION_FAILURE, status);
        }
        EXPECT_EQ(0u, SimFw40WindowRegister(DiagPortDevice(kDorvBus), 0x9838));
        host.Stop();
    }
}
