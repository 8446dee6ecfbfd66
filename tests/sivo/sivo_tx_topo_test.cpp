// The transmit topology of a DDP package against the simulated firmware:
// the package's topology handed over under the global configuration lock
// and taken by the core reset (the tree is then built over 5 layers), the
// decisions the device's topology state leads to, and malformed topology
// segments refused before anything is sent.
#include <cstring>
#include <string>
#include <vector>

#include "sim_control.h"
#include "sivo_ddp_package.h"
#include "sivo_osdep.h"
#include "sivo_sched_fixture.h"
#include "sivo_sendpolicy.h"
#include "sivo_tx_topo.h"

namespace {

constexpr uint16_t kRequestResource = 0x0008;

// A package with a configuration segment and a topology segment whose one
// buffer holds the given section.
std::vector<uint8_t> TopologyPackage(const std::vector<uint8_t> &TopoBuffer)
{
    const uint8_t format[4] = {1, 0, 0, 0};
    return ddptest::Package({ddptest::ConfigSegment(16, format, {ddptest::Buffer({ddptest::Table(20, 8, 1)})}),
                             ddptest::TopologySegment({TopoBuffer})});
}

std::vector<uint8_t> TopologyData(uint32_t Size)
{
    std::vector<uint8_t> data(Size);
    for (uint32_t i = 0; i < Size; i++) {
        data[i] = static_cast<uint8_t>(0xA0 + i);
    }
    return data;
}

class SivoTxTopo : public SivoSchedPort {
protected:
    bool BuildTree() const override { return false; }
    // A default topology of 7 layers: neither of the two the switch knows.
    std::string ExtraAdapterKeys() const override { return "sched_layers = 7\n"; }
    void SetUp() override
    {
        SivoSchedPort::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(SIVO_SUCCESS, sivo_sched_query_res_alloc(hw_));
        SimFwClearCommandLog(SivoSimDevice());
    }
    SimFw100TxTopo &FwTopo() { return SimFw100Of(SivoSimDevice())->txTopo; }
    // Reads the layer table and builds the port's tree again, as a bring-up
    // after the reset would.
    void RebuildTree()
    {
        sivo_sched_cleanup_all(hw_);
        ASSERT_EQ(SIVO_SUCCESS, sivo_sched_query_res_alloc(hw_));
        ASSERT_EQ(SIVO_SUCCESS, sivo_sched_init_port(pi_));
    }
};

TEST_F(SivoTxTopo, PackageTopologyIsTakenByTheCoreResetAndTheTreeHasFiveLayers)
{
    ASSERT_EQ(7u, hw_->sched_layers);
    ASSERT_NE(0u, hw_->tx_topo_compat);
    const std::vector<uint8_t> data = TopologyData(300);
    const std::vector<uint8_t> pkg = TopologyPackage(ddptest::Buffer({{16, data}}));

    ASSERT_EQ(SIVO_SUCCESS, sivo_apply_pkg_tx_topology(hw_, pkg.data(), static_cast<uint32_t>(pkg.size())));

    // Topology read, lock taken, topology set, in this order.
    std::vector<uint16_t> order;
    for (uint16_t opcode : SimFwCommandOrder(SivoSimDevice())) {
        if (opcode == SIVO_AQC_OPC_GET_TX_TOPO || opcode == kRequestResource || opcode == SIVO_AQC_OPC_SET_TX_TOPO) {
            order.push_back(opcode);
        }
    }
    const std::vector<uint16_t> expected = {SIVO_AQC_OPC_GET_TX_TOPO, kRequestResource, SIVO_AQC_OPC_SET_TX_TOPO};
    EXPECT_EQ(expected, order);
    // The data reached the firmware unchanged and the core reset took it.
    EXPECT_EQ(1u, FwTopo().sets);
    EXPECT_TRUE(FwTopo().fromPackage);
    EXPECT_FALSE(FwTopo().issued);
    EXPECT_EQ(data, FwTopo().data);

    RebuildTree();
    EXPECT_EQ(5u, hw_->sched_layers);
    EXPECT_EQ(2u, hw_->sw_entry_layer);
    EXPECT_EQ(3u, sivo_sched_get_vsi_layer(hw_));
    EXPECT_EQ(3u, sivo_sched_get_qgrp_layer(hw_));
    // Root and class node stay; the firmware's tree never went below layer 4.
    EXPECT_EQ(2u, SivoCountNodes(pi_->sched_root));
    for (const auto &entry : SivoFwSched().elems) {
        EXPECT_LT(entry.second.layer, 5u) << entry.first;
    }

    // The package's topology runs now: nothing to do a second time.
    SimFwClearCommandLog(SivoSimDevice());
    EXPECT_EQ(SIVO_ERR_ALREADY_EXISTS,
              sivo_apply_pkg_tx_topology(hw_, pkg.data(), static_cast<uint32_t>(pkg.size())));
    EXPECT_EQ(0u, SivoFwCount(SIVO_AQC_OPC_SET_TX_TOPO));
    EXPECT_EQ(0u, SivoFwCount(kRequestResource));
}

TEST_F(SivoTxTopo, DeviceStateDecidesWhatIsSet)
{
    const std::vector<uint8_t> good = TopologyPackage(ddptest::Buffer({{16, TopologyData(64)}}));
    const std::vector<uint8_t> garbage(200, 0x5A);
    struct Row {
        const char *name;
        bool fromPackage, issued;
        uint8_t layers;
        bool validPackage;
        sivo_status status;
        uint32_t sets;        // set commands the firmware took
        bool expectPackage;   // what runs after the reset (when set)
        uint64_t minWaitMs;   // the virtual time the call took at least
    };
    const Row rows[] = {
        {"package topology with 5 layers in use", true, false, 5, true, SIVO_ERR_ALREADY_EXISTS, 0, false, 0},
        {"default topology with 9 layers in use", false, false, 9, true, SIVO_ERR_ALREADY_EXISTS, 0, false, 0},
        {"another function issued the change", false, true, 7, true, SIVO_ERR_ALREADY_EXISTS, 0, false, 2000},
        {"package loaded, change issued, 9 layers", true, true, 9, true, SIVO_ERR_ALREADY_EXISTS, 0, false, 2000},
        {"5 layers without package: back to the default, package unread", false, false, 5, false, SIVO_SUCCESS, 1,
         false, 1000},
        {"package flag with 9 layers: the package again", true, false, 9, true, SIVO_SUCCESS, 1, true, 1000},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FwTopo() = SimFw100TxTopo();
        FwTopo().fromPackage = row.fromPackage;
        FwTopo().issued = row.issued;
        hw_->sched_layers = row.layers;
        SimFwClearCommandLog(SivoSimDevice());
        const std::vector<uint8_t> &pkg = row.validPackage ? good : garbage;
        const uint64_t before = SimClockNow();
        EXPECT_EQ(row.status, sivo_apply_pkg_tx_topology(hw_, pkg.data(), static_cast<uint32_t>(pkg.size())));
        EXPECT_GE(SimClockNow() - before, row.minWaitMs * 1000000u);
        EXPECT_EQ(row.sets, FwTopo().sets);
        EXPECT_EQ(row.sets, SivoFwCount(kRequestResource));
        if (row.sets != 0) {
            EXPECT_EQ(row.expectPackage, FwTopo().fromPackage);
            EXPECT_EQ(row.expectPackage ? 5u : 9u, SimFw100SchedLayers(SimFw100Of(SivoSimDevice())));
        }
        // A later test takes the lock again.
        SimFw100Of(SivoSimDevice())->resources[SIM_FW100_RESOURCE_GLOBAL_CONFIG] = SimFw100Resource();
    }
}

TEST_F(SivoTxTopo, MissingInputAndMissingCapabilitySendNothing)
{
    const std::vector<uint8_t> pkg = TopologyPackage(ddptest::Buffer({{16, TopologyData(64)}}));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_apply_pkg_tx_topology(hw_, nullptr, 100));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_apply_pkg_tx_topology(hw_, pkg.data(), 0));
    hw_->tx_topo_compat = 0;
    EXPECT_EQ(SIVO_ERR_NOT_SUPPORTED,
              sivo_apply_pkg_tx_topology(hw_, pkg.data(), static_cast<uint32_t>(pkg.size())));
    EXPECT_TRUE(SimFwCommandOrder(SivoSimDevice()).empty());
}

TEST_F(SivoTxTopo, MalformedTopologySegmentsAreRefusedBeforeTheLock)
{
    const uint8_t format[4] = {1, 0, 0, 0};
    const std::vector<uint8_t> config = ddptest::ConfigSegment(16, format, {ddptest::Buffer({ddptest::Table(20, 8, 1)})});
    std::vector<uint8_t> bad_version = TopologyPackage(ddptest::Buffer({{16, TopologyData(64)}}));
    bad_version[1] = 1;
    // A topology segment that names one buffer but holds none.
    std::vector<uint8_t> truncated = ddptest::Header(32, format, "tx topology");
    truncated.resize(60);
    KepPutLe32(truncated.data() + 52, 1);
    ddptest::Finish(&truncated);
    struct Row {
        const char *name;
        std::vector<uint8_t> pkg;
    };
    const Row rows[] = {
        {"package layout", bad_version},
        {"no topology segment", ddptest::Package({config})},
        {"no buffer", ddptest::Package({config, ddptest::TopologySegment({})})},
        {"buffer without sections", TopologyPackage(ddptest::RawBuffer(16, 12, 64, 0))},
        {"first section of another type", TopologyPackage(ddptest::Buffer({{17, TopologyData(64)}}))},
        {"empty section", TopologyPackage(ddptest::RawBuffer(16, 12, 0))},
        {"section above 4084 bytes", TopologyPackage(ddptest::RawBuffer(16, 8, 4085))},
        {"section past the buffer", TopologyPackage(ddptest::RawBuffer(16, 13, 4084))},
        {"segment shorter than its buffer", ddptest::Package({config, truncated})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SimFwClearCommandLog(SivoSimDevice());
        EXPECT_EQ(SIVO_ERR_CFG, sivo_apply_pkg_tx_topology(hw_, row.pkg.data(), static_cast<uint32_t>(row.pkg.size())));
        EXPECT_EQ(1u, SivoFwCount(SIVO_AQC_OPC_GET_TX_TOPO));
        EXPECT_EQ(0u, SivoFwCount(kRequestResource));
        EXPECT_EQ(0u, SivoFwCount(SIVO_AQC_OPC_SET_TX_TOPO));
        EXPECT_FALSE(FwTopo().issued);
        EXPECT_EQ(7u, SimFw100SchedLayers(SimFw100Of(SivoSimDevice())));
    }
}

TEST_F(SivoTxTopo, SectionFillingTheBufferToItsLastByteIsHandedOver)
{
    const std::vector<uint8_t> buffer = ddptest::RawBuffer(16, 12, 4084);
    const std::vector<uint8_t> pkg = TopologyPackage(buffer);
    ASSERT_EQ(SIVO_SUCCESS, sivo_apply_pkg_tx_topology(hw_, pkg.data(), static_cast<uint32_t>(pkg.size())));
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 12, buffer.end()), FwTopo().data);
}

// The firmware answers every set-topology command "busy".
class SivoTxTopoSetRefused : public SivoTxTopo {
protected:
    std::string ExtraAdapterKeys() const override
    {
        return SivoTxTopo::ExtraAdapterKeys() + "\n[faults]\nport0.fw_fault_opcode = 0x0417\nport0.fw_busy = always\n";
    }
};

TEST_F(SivoTxTopoSetRefused, RefusedSetGivesTheLockBackAndResetsNothing)
{
    const std::vector<uint8_t> pkg = TopologyPackage(ddptest::Buffer({{16, TopologyData(64)}}));
    EXPECT_NE(SIVO_SUCCESS, sivo_apply_pkg_tx_topology(hw_, pkg.data(), static_cast<uint32_t>(pkg.size())));
    EXPECT_EQ(1u, SivoFwCount(kRequestResource));
    EXPECT_LE(1u, SivoFwCount(SIVO_AQC_OPC_SET_TX_TOPO));
    EXPECT_EQ(1u, SivoFwCount(SIVO_AQC_OPC_RELEASE_RES));
    EXPECT_EQ(0u, SimFw100Of(SivoSimDevice())->resources[SIM_FW100_RESOURCE_GLOBAL_CONFIG].holder);
    EXPECT_FALSE(FwTopo().issued);
    EXPECT_EQ(7u, SimFw100SchedLayers(SimFw100Of(SivoSimDevice())));
}

} // namespace
