// The KYT, LOM and 0x004D PHYs' host: one adapter a PHY, each with its
// identifier.
#include "ieee_phy_fixture.h"

#include <cstring>
#include <string>

#include "diag_port_host.h"
#include "kepregister.h"
#include "sim_fw1_phy.h"

namespace {

// The second field names the adapter's section in the host text; kPhyIds and the per-port settings
// in HostText find a port by that name, so a renamed row must be renamed there too.
constexpr DiagPort kPorts[] = {
    {kPhyKyt3, "kyt3", "1g", "0x1EF0", "xoln"},     {kPhyKyt, "kyt", "1g", "0x1EF0", "xoln"},
    {kPhyLom1, "lom1", "1g", "0x1E60", "xoln"},     {kPhyLom2, "lom2", "1g", "0x1E53", "xoln"},
    {kPhyLom3, "lom3", "1g", "0x1E70", "xoln"},     {kPhyLom4, "lom4", "1g", "0x1E61", "xoln"},
    {kPhyLom5, "lom5", "1g", "0x1E90", "xoln"},     {kPhy004D, "ath", "1g", "0x1EF0", "xoln"},
    {kPhy004DOther, "ath2", "1g", "0x1EF0", "xoln"},
    {kPhy004DReadFails, "athr", "1g", "0x1EF0", "xoln"}, {kPhy004DWriteFails, "athw", "1g", "0x1EF0", "xoln"},
    {kPhy67C9, "p67c9", "1g", "0x1EF0", "xoln"},     {kPhyStrevan, "stv", "1g", "0x1EF0", "xoln"},
};

// The identifier of each port whose PHY is not its generation's default.
const std::pair<const char *, const char *> kPhyIds[] = {
    {"kyt3", "0x04B10060"}, {"kyt", "0x04B10030"},  {"lom4", "0x04B10210"},
    {"ath", "0x004DD061"},  {"ath2", "0x004D5061"}, {"athr", "0x004DD061"}, {"athw", "0x004DD061"},
    {"p67c9", "0x67C90010"}, {"stv", "0x04B10100"},
};

std::string HostText()
{
    std::string text = DiagPortHostText(kPorts, "media = copper\nregister_write_log = yes\n",
                                        "athr.phy_access_error = 16\nathw.phy_access_error = 29\n");
    // Each identifier goes in right behind its header line, so it belongs to that adapter's
    // section: ath gives "[adapter ath]" followed by "phy_id = 0x004DD061". The closing bracket
    // keeps ath from matching ath2. Every name needs a row in kPorts, since a failed find would
    // wrap the position and insert the line elsewhere.
    for (const auto &[name, id] : kPhyIds) {
        const std::string header = std::string("[adapter ") + name + "]\n";
        text.insert(text.find(header) + header.size(), std::string("phy_id = ") + id + "\n");
    }
    return text;
}

} // namespace

// IeeeTest's own set-up is not called, so the session starts with these ports; if it fails to
// start, the adapter list is not built.
void IeeePhyTest::SetUp()
{
    ASSERT_TRUE(session_.Start(HostText()));
    BroxResetLayerStateForTest();
    ASSERT_EQ(0u, BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, &list_));
}

uint16_t IeeePhyTest::WindowRegister(uint8_t Port, uint32_t Address)
{
    return SimFw1PhyDebugRegister(Device(Port), Address);
}

IEEE_TEST_RECORD IeeeRecordOf(uint32_t Test)
{
    IEEE_TEST_RECORD record;
    std::memset(&record, 0, sizeof record);
    record.TestNumber = Test;
    return record;
}

// Left is a copy, so the caller's sequence stays unchanged.
WriteList operator+(WriteList Left, const WriteList &Right)
{
    Left.insert(Left.end(), Right.begin(), Right.end());
    return Left;
}

// A failed ASSERT returns from this helper only; the calling test runs on.
void IeeePut(BROX_ADAPTER_NODE *Node, uint32_t Register, uint16_t Value)
{
    ASSERT_EQ(KEP_SUCCESS, KepWritePhyRegister16(VudGetKepAdapterHandle(Node), Register, Value));
}
