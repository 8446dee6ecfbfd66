// The 40-gigabit port VLAN test through the dispatcher on a simulated
// adapter: every identifier's frame goes out with the main VSI's port VLAN
// tag and comes back through the MAC/VLAN filter of that identifier, the
// moved port VLAN's frame stays out, and the switch is left as it was.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxtestids.h"
#include "debug_capture.h"
#include "dorvdiag_fixture.h"
#include "kepstatus.h"
#include "sim_device.h"
#include "sim_fw40_i.h"
#include "sim_host.h"

namespace {

SimFw40 *FwOf(const DorvDiagAdapter &Adapter)
{
    for (const SimAdapter &adapter : SimHostCurrent().adapters) {
        if (adapter.name == Adapter.Name) {
            return SimFw40Of(SimDeviceOf(adapter));
        }
    }
    return nullptr;
}

constexpr uint32_t kPortVlanFlags = 8;  // VSI context byte of the port VLAN flags
constexpr uint8_t kInsertPortVlan = 0x04;

struct PortVlanCase {
    const char *Name;
    DorvDiagAdapter Adapter;
    const char *Faults;
    KEP_STATUS Status;
    const char *Line;  // the failure's line, or none
};

const PortVlanCase kPortVlanCases[] = {
    {"first generation", kDorvGen1, "", KEP_SUCCESS, nullptr},
    {"second generation", kDorvGen2, "", KEP_SUCCESS, nullptr},
    // The switch sends the frame untagged: it comes back without the identifier.
    {"the port VLAN tags nothing", kDorvGen1, "dorv0.port_vlan_insert_off = yes\n",
     BROX_STATUS_VLAN_PACKET_VALIDATION_FAILED, "Error in VLAN Filtering. VLAN tag is incorrect.\n"},
    // The moved port VLAN's frame, which no filter names, gets through.
    {"the VLAN filter lets every identifier by", kDorvGen1, "dorv0.vlan_filter_off = yes\n",
     BROX_STATUS_UNEXPECTED_PACKET, "Error in VLAN Filtering. Received packet that shouldn't be received.\n"},
    // The first identifier's frame is lost in the loop.
    {"the loop loses the first frame", kDorvGen1, "dorv0.loopback_drop = 1\n",
     BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, "Error in VLAN Filtering.  Packet not received.\n"},
};

TEST_F(DorvDiagTest, ThePortVlanTestSendsEachIdentifierThroughTheSwitchsVlanFiltering)
{
    for (const PortVlanCase &c : kPortVlanCases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(Start(c.Faults));
        BROX_ADAPTER_NODE *node = Open(c.Adapter);
        ASSERT_NE(nullptr, node);
        ASSERT_NE(nullptr, node->Functions.FuncTestPortVlan);
        SimFw40 *fw = FwOf(c.Adapter);
        ASSERT_NE(nullptr, fw);
        const size_t filters = fw->sw.macFilters.size();
        const uint64_t sentBefore = fw->counters.txUnicast;
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(c.Status, Run(node, BROX_TEST_PORT_VLAN));
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find("Entering: _BroxDorvTestPortVlan\n"));
        EXPECT_NE(std::string::npos, text.find("Running VLAN test with disabled VIDs\n"));
        if (c.Line != nullptr) {
            EXPECT_NE(std::string::npos, text.find(c.Line)) << text.substr(0, 4000);
        } else {
            EXPECT_EQ(std::string::npos, text.find("Error")) << text.substr(0, 4000);
            // 4,096 identifiers and the moved port VLAN of every 50th (0, 50, ..., 4050): 82 more frames.
            EXPECT_EQ(4096u + 82u, fw->counters.txUnicast - sentBefore);
        }
        // Every identifier's filter is gone again and no port VLAN is left in force.
        EXPECT_EQ(filters, fw->sw.macFilters.size());
        EXPECT_EQ(0, fw->sw.vsiContext[kPortVlanFlags] & kInsertPortVlan);
        EXPECT_EQ(0, node->TestProgress);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
        TearDown();
    }
}

}  // namespace
