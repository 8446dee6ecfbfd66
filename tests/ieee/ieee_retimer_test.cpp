// The retimer's test patterns on 40-gigabit boards that may carry one: its
// address found by its answer in register 0, each pattern's register
// writes over the port's I2C lines in order, the retimer boards' stop, and
// the sideband patterns of a board without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "broxapi.h"
#include "device_priv_i.h"
#include "diag_host_session.h"
#include "diag_port_host.h"
#include "ieee.h"
#include "ieee_retimer.h"
#include "kepregister.h"
#include "sim_fw40.h"
#include "sim_phy.h"

namespace {

constexpr uint8_t kRetimerBE = 0x80;     // retimer at 0xBE; its stop goes by the module
constexpr uint8_t kRetimerBoard = 0x81;  // a retimer board (device ID): retimer at 0xB0
constexpr uint8_t kNoRetimer = 0x82;
constexpr DiagPort kPorts[] = {
    {kRetimerBE, "retimer_be", "40g", "0x37D2", "dorvn"},
    {kRetimerBoard, "retimer_board", "40g", "0x37D0", "dorvn"},
    {kNoRetimer, "no_retimer", "40g", "0x37D2", "dorvn"},
};

using Writes = std::vector<std::pair<uint32_t, uint16_t>>;

const Writes kPattern57 = {{0x12B4, 0x0259}, {0x1298, 0x0B84}, {0x1298, 0x0B04}, {0x1892, 0x0022},
                           {0x1896, 0x2000}, {0x1898, 0xFF00}, {0x1899, 0xFF00}, {0x189A, 0x0000},
                           {0x189B, 0x0000}, {0x189C, 0x0001}, {0x1896, 0x2002}, {0x188E, 0x0018},
                           {0x188E, 0x0019}, {0x1892, 0x0022}};
const Writes kPattern59 = {{0x12B4, 0x0259}, {0x1298, 0x0B84}, {0x1298, 0x0B04}, {0x1892, 0x0022}, {0x1896, 0x2040},
                           {0x1896, 0x2041}, {0x188E, 0x0018}, {0x188E, 0x0019}, {0x1892, 0x0022}};
const Writes kPattern62 = {{0x12B4, 0x0259}, {0x1298, 0x0B84}, {0x1298, 0x0B04}, {0x1892, 0x0022}, {0x1896, 0x2000},
                           {0x1896, 0x2001}, {0x188E, 0x0018}, {0x188E, 0x0019}, {0x1892, 0x0022}};

class IeeeRetimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The two retimers: the Cortina-register I2C device on port 0's lines.
        const char *retimerAt[] = {"external_phy = cortina_i2c\nphy_address = 0xBE\nphy_i2c_port = 0\n",
                                   "external_phy = cortina_i2c\nphy_address = 0xB0\nphy_i2c_port = 0\n", ""};
        std::string text = DiagPortHostText(kPorts, 0, "", "");
        for (size_t i = 0; i < sizeof kPorts / sizeof kPorts[0]; i++) {
            const std::string port = DiagPortHostText(&kPorts[i], 1, retimerAt[i], "");
            text += port.substr(port.find("\n[adapter"));
        }
        ASSERT_TRUE(host_.Start(text));
    }
    void TearDown() override { host_.Stop(); }
    // The retimer's I2C writes since the last call.
    Writes Taken(const char *Adapter)
    {
        SimPhy *phy = SimPhyFind(Adapter);
        if (phy == nullptr) {
            return {};
        }
        Writes taken = phy->i2cWrites;
        phy->i2cWrites.clear();
        return taken;
    }
    static IEEE_TEST_RECORD Zeroed() { return IEEE_TEST_RECORD{}; }

    DiagHostSession host_;
};

} // namespace

TEST_F(IeeeRetimerTest, TheRetimersAddressIsTheFirstThatAnswersItsIdentifier)
{
    struct Row {
        uint8_t Bus;
        KEP_STATUS Status;
        uint8_t Address;
    } rows[] = {{kRetimerBE, KEP_SUCCESS, 0xBE}, {kRetimerBoard, KEP_SUCCESS, 0xB0},
                {kNoRetimer, KEP_STATUS_NOT_IMPLEMENTED, 0x55}};
    for (const Row &row : rows) {
        SCOPED_TRACE(static_cast<int>(row.Bus));
        BROX_ADAPTER_NODE *node = host_.Open(row.Bus);
        ASSERT_NE(nullptr, node);
        uint8_t address = 0x55;
        EXPECT_EQ(row.Status, _IeeeGetInPhiAddress(node, &address));
        EXPECT_EQ(row.Address, address);
    }
}

TEST_F(IeeeRetimerTest, EachRetimerPatternWritesItsRegistersInOrder)
{
    BROX_ADAPTER_NODE *node = host_.Open(kRetimerBE);
    ASSERT_NE(nullptr, node);
    struct Row {
        uint32_t Test;
        const Writes *Expected;
    } rows[] = {{57, &kPattern57}, {70, &kPattern57}, {59, &kPattern59}, {62, &kPattern62}, {58, nullptr}};
    SimDevice *device = DiagPortDevice(kRetimerBE);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Test);
        (void)Taken("retimer_be");
        const size_t mark = SimFw40TestWrites(device).size();
        IEEE_TEST_RECORD record = Zeroed();
        ASSERT_EQ(KEP_SUCCESS, IeeeSetupTest(node, row.Test, &record));
        EXPECT_EQ(0xBEu, record.RetimerAddress);
        EXPECT_EQ(row.Expected != nullptr ? *row.Expected : Writes(), Taken("retimer_be"));
        // The set-up turns the PHY debug mode on for this link.
        const std::vector<SimFw40TestWrite> writes = SimFw40TestWrites(device);
        const std::vector<SimFw40TestWrite> since(writes.begin() + static_cast<long>(mark), writes.end());
        EXPECT_NE(since.end(), std::find(since.begin(), since.end(), SimFw40TestWrite{SIM_FW40_PHY_DEBUG, 0, 0x10}));
    }
}

TEST_F(IeeeRetimerTest, TheRetimerBoardsStopReloadsTheRetimerAndHandsTheLinkBack)
{
    BROX_ADAPTER_NODE *node = host_.Open(kRetimerBoard);
    ASSERT_NE(nullptr, node);
    IEEE_TEST_RECORD record = Zeroed();
    ASSERT_EQ(KEP_SUCCESS, IeeeSetupTest(node, 59, &record));
    EXPECT_EQ(0xB0u, record.RetimerAddress);
    EXPECT_EQ(kPattern59, Taken("retimer_board"));
    SimDevice *device = DiagPortDevice(kRetimerBoard);
    const size_t mark = SimFw40TestWrites(device).size();
    ASSERT_EQ(KEP_SUCCESS, IeeeStopTest(node));
    EXPECT_EQ((Writes{{IEEE_RETIMER_STOP_REGISTER, IEEE_RETIMER_STOP_VALUE}}), Taken("retimer_board"));
    // No SerDes window write; the firmware manages the link again at the end.
    const std::vector<SimFw40TestWrite> writes = SimFw40TestWrites(device);
    ASSERT_LT(mark, writes.size());
    for (size_t i = mark; i < writes.size(); i++) {
        EXPECT_EQ(SIM_FW40_PHY_DEBUG, writes[i].kind);
    }
    EXPECT_EQ((SimFw40TestWrite{SIM_FW40_PHY_DEBUG, 0, 0x00}), writes.back());
    // Neither the PHY interface nor the PHY flash is left marked as held.
    EXPECT_EQ(0, _KepGetAdapterStructure(node->AdapterHandle)->ApiState.PhyInterfaceHeld);
    EXPECT_EQ(0, _KepGetAdapterStructure(node->AdapterHandle)->ApiState.PhyFlashOwned);
}

TEST_F(IeeeRetimerTest, WithoutARetimerThe40GigabitBoardTakesTheVelquin73Patterns)
{
    BROX_ADAPTER_NODE *node = host_.Open(kNoRetimer);
    ASSERT_NE(nullptr, node);
    IEEE_TEST_RECORD record = Zeroed();
    ASSERT_EQ(KEP_SUCCESS, IeeeSetupTest(node, 55, &record));
    EXPECT_EQ(0u, record.RetimerAddress);
    // Function 0: the even bank on sideband target port 0.
    struct Register {
        uint32_t Offset;
        uint32_t Value;
    } registers[] = {{0x420C, 0x40048400}, {0x4224, 0x00400000}, {0x4E50, 0x2900},
                     {0x4EA8, 0x07C1F07C}, {0x4EB8, 0xC1F07C1F}, {0x4EBC, 0}};
    for (const Register &reg : registers) {
        uint32_t value = 0xDEADBEEF;
        ASSERT_EQ(KEP_SUCCESS, KepReadSidebandBusRegister(node->AdapterHandle, reg.Offset, 0, &value));
        EXPECT_EQ(reg.Value, value) << std::hex << reg.Offset;
    }
}
