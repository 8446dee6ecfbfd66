// The sideband SerDes patterns of the 10-gigabit boards that may carry a
// retimer: the register bank writes of both Velquin routines, the
// Thornquay pattern generator and the stop that clears its test bits,
// compared with the sideband writes the emulated MAC took, in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "broxapi.h"
#include "diag_host_session.h"
#include "diag_port_host.h"
#include "ieee.h"
#include "ieee_sideband.h"
#include "kepregister.h"
#include "sim_fw10.h"

namespace {

constexpr uint8_t kJ47x = 0x60;       // single sideband target
constexpr uint8_t kJ47a = 0x61;       // the second pair takes target port 1
constexpr uint8_t kThornquay = 0x62;  // the Thornquay platform's controller
constexpr uint8_t kJ47aFunction3 = 0x63;
constexpr DiagPort kPorts[] = {
    {kJ47x, "j47x", "10g", "0x15AB", "teskn"},
    {kJ47a, "j47a", "10g", "0x15C2", "teskn"},
    {kThornquay, "thornquay", "10g", "0xF0C7", "teskn"},
};

constexpr uint32_t kTargetShift = 28;
constexpr uint32_t kAddressMask = 0x0FFFFFFFu;

struct SidebandWrite {
    uint32_t Target;
    uint32_t Address;
    uint32_t Value;
};

std::string Describe(const std::vector<SidebandWrite> &Writes)
{
    std::string text;
    char line[48];
    for (const SidebandWrite &write : Writes) {
        std::snprintf(line, sizeof line, "%u:%04X=%08X\n", write.Target, write.Address, write.Value);
        text += line;
    }
    return text;
}

// The bank writes every Velquin set-up starts with after its own first
// writes: B bits 6-0, A bit 24 and T bits 8, 4 and 2 cleared (all read 0
// here), the eleven pattern dwords zeroed.
std::vector<SidebandWrite> Clears(uint32_t Bank, uint32_t Target)
{
    std::vector<SidebandWrite> writes = {{Target, Bank + 0xE3C, 0}, {Target, Bank + 0xE08, 0}, {Target, Bank + 0xE50, 0}};
    for (uint32_t i = 0; i < 11; i++) {
        writes.push_back({Target, Bank + 0xEA8 + 4 * i, 0});
    }
    return writes;
}

std::vector<SidebandWrite> Join(std::vector<SidebandWrite> First, const std::vector<SidebandWrite> &Second)
{
    First.insert(First.end(), Second.begin(), Second.end());
    return First;
}

class IeeeSidebandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // And a J47EM_a port on function 3: the odd bank on target port 1.
        const std::string function3 = "\n[adapter j47a3]\nfamily = 10g\nlocation = 0000:63:00.3\ndevice = 0x15C2\n"
                                      "driver = teskn\nproc_listed = yes\nregister_write_log = yes\n";
        ASSERT_TRUE(host_.Start(DiagPortHostText(kPorts, "register_write_log = yes\n") + function3));
    }
    void TearDown() override { host_.Stop(); }
    // The sideband data writes the port took since the last call: the
    // target and address its control register held, and the value.
    std::vector<SidebandWrite> Writes(uint8_t Bus)
    {
        const std::vector<SimFw10RegisterWrite> all = SimFw10RegisterWrites(DiagPortDevice(Bus));
        std::vector<SidebandWrite> writes;
        uint32_t control = 0;
        for (size_t i = 0; i < all.size(); i++) {
            if (all[i].offset == SIM_FW10_KWBX_CONTROL) {
                control = all[i].value;
            } else if (all[i].offset == SIM_FW10_KWBX_DATA && i >= marks_[Bus]) {
                writes.push_back({control >> kTargetShift, control & kAddressMask, all[i].value});
            }
        }
        marks_[Bus] = all.size();
        return writes;
    }
    static IEEE_TEST_RECORD Zeroed() { return IEEE_TEST_RECORD{}; }

    DiagHostSession host_;
    size_t marks_[256] = {};
};

} // namespace

TEST_F(IeeeSidebandTest, TheVelquin73PatternsWriteTheEvenFunctionsBankOnTargetZero)
{
    BROX_ADAPTER_NODE *node = host_.Open(kJ47a);
    ASSERT_NE(nullptr, node);
    const uint32_t bank = 0x4000;
    const std::vector<SidebandWrite> start = {{0, 0x420C, 0x40048400}, {0, 0x4224, 0x00400000}};
    struct Row {
        uint32_t Test;
        std::vector<SidebandWrite> Pattern;  // after the start and the clears
    } rows[] = {
        {55,
         {{0, 0x4E50, 0x2800},
          {0, 0x4EA8, 0x07C1F07C},
          {0, 0x4EAC, 0x1F07C1F0},
          {0, 0x4EB0, 0x7C1F07C1},
          {0, 0x4EB4, 0xF07C1F07},
          {0, 0x4EB8, 0xC1F07C1F},
          {0, 0x4E50, 0x2900}}},
        {56, {{0, 0x4E50, 0x0800}, {0, 0x4EA8, 0xAAAAAAAA}, {0, 0x4E50, 0x0900}}},
        {57, {{0, 0x4E08, 0}, {0, 0x4E3C, 8}, {0, 0x4E08, 0x01000000}}},
        {60, {{0, 0x4E50, 0x1}, {0, 0x4E50, 0x11}, {0, 0x4E08, 0}}},
        {62, {{0, 0x4E50, 0x3}, {0, 0x4E50, 0x13}, {0, 0x4E08, 0}}},
        {58, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Test);
        (void)Writes(kJ47a);
        IEEE_TEST_RECORD record = Zeroed();
        ASSERT_EQ(KEP_SUCCESS, IeeeSetupTest(node, row.Test, &record));
        EXPECT_EQ(Describe(Join(Join(start, Clears(bank, 0)), row.Pattern)), Describe(Writes(kJ47a)));
        // The next set-up starts from cleared registers again.
        ASSERT_EQ(KEP_SUCCESS, KepWriteSidebandBusRegister(node->AdapterHandle, bank + 0xE50, 0, 0));
        ASSERT_EQ(KEP_SUCCESS, KepWriteSidebandBusRegister(node->AdapterHandle, bank + 0xE08, 0, 0));
    }
}

TEST_F(IeeeSidebandTest, TheVelquin73PatternsOfFunction3WriteTheOddBankOnTargetOne)
{
    BROX_ADAPTER_NODE *node = host_.Open(kJ47aFunction3);
    ASSERT_NE(nullptr, node);
    (void)Writes(kJ47aFunction3);
    IEEE_TEST_RECORD record = Zeroed();
    ASSERT_EQ(KEP_SUCCESS, IeeeSetupTest(node, 56, &record));
    const std::vector<SidebandWrite> start = {{1, 0x820C, 0x40048400}, {1, 0x8224, 0x00400000}};
    const std::vector<SidebandWrite> pattern = {{1, 0x8E50, 0x0800}, {1, 0x8EA8, 0xAAAAAAAA}, {1, 0x8E50, 0x0900}};
    EXPECT_EQ(Describe(Join(Join(start, Clears(0x8000, 1)), pattern)), Describe(Writes(kJ47aFunction3)));
}

TEST_F(IeeeSidebandTest, TheThornquayVelquinPatternsResetTheKrLinkFirstAndEndWithBit21)
{
    BROX_ADAPTER_NODE *node = host_.Open(kJ47x);
    ASSERT_NE(nullptr, node);
    const uint32_t bank = 0x4000;
    IEEE_TEST_RECORD record = Zeroed();
    record.LinkMode = 17;
    (void)Writes(kJ47x);
    ASSERT_EQ(KEP_SUCCESS, IeeeSetupTest(node, 57, &record));
    const std::vector<SidebandWrite> kr = {
        {0, 0x420C, 0x40000400}, {0, 0x4224, 0x00400000}, {0, 0x420C, 0xC0000400}, {0, 0x4224, 0x00400000}};
    const std::vector<SidebandWrite> pattern = {
        {0, 0x4E08, 0}, {0, 0x4E3C, 0}, {0, 0x4E3C, 8}, {0, 0x4E08, 0x01000000}, {0, 0x4224, 0x00600000}};
    EXPECT_EQ(Describe(Join(Join(kr, Clears(bank, 0)), pattern)), Describe(Writes(kJ47x)));

    // Without the KR link mode the bank starts with its clears; the PRBS
    // patterns set H bit 8 and L first.
    record = Zeroed();
    ASSERT_EQ(KEP_SUCCESS, KepWriteSidebandBusRegister(node->AdapterHandle, bank + 0x224, 0, 0));
    ASSERT_EQ(KEP_SUCCESS, KepWriteSidebandBusRegister(node->AdapterHandle, bank + 0xE08, 0, 0));
    (void)Writes(kJ47x);
    ASSERT_EQ(KEP_SUCCESS, IeeeSetupTest(node, 59, &record));
    const std::vector<SidebandWrite> prbs = {{0, 0x4264, 0x100}, {0, 0x4294, 0x00120100}, {0, 0x4E50, 0},
                                             {0, 0x4E50, 0x10},  {0, 0x4224, 0x00200000}};
    EXPECT_EQ(Describe(Join(Clears(bank, 0), prbs)), Describe(Writes(kJ47x)));
}

TEST_F(IeeeSidebandTest, TheThornquayGeneratorsPatternsAndTheStopThatClearsItsTestBits)
{
    BROX_ADAPTER_NODE *node = host_.Open(kThornquay);
    ASSERT_NE(nullptr, node);
    KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
    struct Row {
        uint32_t Test;
        std::vector<SidebandWrite> Expected;
    } rows[] = {
        {53, {{2, 0x6C, 1}, {2, 0x100, 0xBF000000}, {2, 0x104, 0x8F000800}, {2, 0x10C, 0xF00003FF}}},
        {54, {{2, 0x6C, 1}, {2, 0x100, 0xAF000000}, {2, 0x104, 0x8F000800}, {2, 0x10C, 0xF00003FF}}},
        {55,
         {{2, 0x6C, 1},
          {2, 0x100, 0x8F000000},
          {2, 0x110, 0x3E0F83E0},
          {2, 0x114, 0x3E0},
          {2, 0x104, 0x8F000800},
          {2, 0x10C, 0xF00003FF}}},
        {56,
         {{2, 0x6C, 1},
          {2, 0x100, 0x8F000000},
          {2, 0x110, 0x2AAAAAAA},
          {2, 0x114, 0x2AA},
          {2, 0x104, 0x8F000800},
          {2, 0x10C, 0xF00003FF}}},
        {60,
         {{2, 0x6C, 1},
          {2, 0x100, 0x8F000000},
          {2, 0x10C, 0xF00000AA},
          {2, 0x10C, 0xF00300AA},
          {2, 0x10C, 0xF00310AA},
          {2, 0x10C, 0xF00330AA},
          {2, 0x10C, 0xF00370AA},
          {2, 0x10C, 0xF003F0AA},
          {2, 0x104, 0x8F000800},
          {2, 0x10C, 0xF003F0AA}}},
        {61, {{2, 0x6C, 1}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Test);
        (void)Writes(kThornquay);
        EXPECT_EQ(KEP_SUCCESS, _IeeeThornquaySidebandPattern(handle, row.Test));
        EXPECT_EQ(Describe(row.Expected), Describe(Writes(kThornquay)));
    }
    // The controller's stop, by its device ID.
    EXPECT_EQ(KEP_SUCCESS, IeeeStopTest(node));
    const std::vector<SidebandWrite> stop = {{2, 0x6C, 0},  {2, 0x10C, 0},      {2, 0x104, 0},
                                             {2, 0x100, 0}, {2, 0x104, 0xF000}, {2, 0x104, 0}};
    EXPECT_EQ(Describe(stop), Describe(Writes(kThornquay)));
}
