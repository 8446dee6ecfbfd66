// Topology nodes, the external PHY's topology-device NVM, PHY firmware
// versions, the QEB PHY and the MAC address of a simulated 100-gigabit
// adapter, through the access layer's operations.
#include <cstring>
#include <string>
#include <vector>

#include "kepadminq.h"
#include "kepeeprom.h"
#include "keplink.h"
#include "kepphynvm.h"
#include "kepregister.h"
#include "sim_fw100_topology.h"
#include "sim_phy.h"
#include "sivo_brought_up.h"
#include "sivo_phy.h"
#include "sivo_port_cmds.h"
#include "sivo_topology.h"

namespace {

constexpr uint16_t kOpcodeGetTopology = 0x06E0;
constexpr uint16_t kOpcodePhyControl = 0x0622;
constexpr uint16_t kOpcodeMacWrite = 0x0108;

// An adapter whose description names an external PHY.
class SivoWithPhy : public SivoBroughtUp {
protected:
    std::string ExtraAdapterKeys() const override { return "external_phy = " + PhyKind() + "\n" + MoreKeys(); }
    virtual std::string PhyKind() const { return "nvr"; }
    virtual std::string MoreKeys() const { return std::string(); }
    SimPhy *Phy() const { return SimPhyFind("port0"); }
};

struct DiscoveryRow {
    const char *phy;
    uint8_t part;
    uint32_t phyKind;
};

class SivoPhyDiscovery : public SivoWithPhy, public ::testing::WithParamInterface<DiscoveryRow> {
protected:
    std::string ExtraAdapterKeys() const override
    {
        return GetParam().phy[0] != '\0' ? SivoWithPhy::ExtraAdapterKeys() : std::string();
    }
    std::string PhyKind() const override { return GetParam().phy; }
};

TEST_P(SivoPhyDiscovery, BringUpRecordsThePortsPhyNodeAndItsOperations)
{
    const DiscoveryRow &row = GetParam();
    EXPECT_EQ(row.part, hw_->phy_node_part_number);
    EXPECT_EQ(row.phyKind, KepGetPhyType(handle_));
    uint32_t part = 0xFF;
    if (row.part == 0) {
        // Without a PHY the node is unknown to the firmware.
        EXPECT_EQ(KEP_STATUS_LINK_TOPOLOGY_UNKNOWN, KepGetTopologyHandle(handle_, kSivoNodePortPhy, 0, 0, 0, &part));
        EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepResetPhy(handle_));
        return;
    }
    ASSERT_EQ(KEP_SUCCESS, KepGetTopologyHandle(handle_, kSivoNodePortPhy, 0, 0, 0, &part));
    EXPECT_EQ(row.part, part);
    EXPECT_EQ(0x0010, hw_->phy_node_handle);
    EXPECT_EQ(0, hw_->phy_node_index);
    // The node at the next index is not there.
    EXPECT_EQ(KEP_STATUS_LINK_TOPOLOGY_UNKNOWN, KepGetTopologyHandle(handle_, kSivoNodePortPhy, 1, 0, 0, &part));
    // Only the QEB PHY gets a reset operation.
    EXPECT_EQ(row.part == kSivoPartQeb ? KEP_SUCCESS : KEP_STATUS_NOT_IMPLEMENTED, KepResetPhy(handle_));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SivoPhyDiscovery,
                         ::testing::Values(DiscoveryRow{"", 0, 0}, DiscoveryRow{"qeb", kSivoPartQeb, 1},
                                           DiscoveryRow{"nvr", kSivoPartTamsker, 2},
                                           DiscoveryRow{"mrvl", kSivoPartPhyDownload, 3}));

TEST_F(SivoWithPhy, TopologyQueriesRefuseBadArgumentsAndStopTheMezzanineSearchOnAMainBoardPhy)
{
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoGetTopologyHandle(handle_, kSivoNodePortPhy, 0, 0, 0, nullptr));
    uint32_t part = 0;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepSivoGetTopologyHandle(nullptr, kSivoNodePortPhy, 0, 0, 0, &part));

    // On a board that may carry a mezzanine, the ID EEPROM query asks for the
    // port's PHY first; a PHY on the main board (bit 9 clear) is the answer.
    hw_->device_id = 0x188A;
    const uint64_t before = SimFwCommandCount(SivoSimDevice(), kOpcodeGetTopology);
    ASSERT_EQ(KEP_SUCCESS, _KepSivoGetTopologyHandle(handle_, kSivoNodeTypeIdEeprom, 3, 0, 1, &part));
    EXPECT_EQ(1u, SimFwCommandCount(SivoSimDevice(), kOpcodeGetTopology) - before);
    EXPECT_EQ(kSivoPartTamsker, part);
    EXPECT_EQ(0x0010, hw_->phy_id_handle);
    hw_->device_id = 0x1592;
}

// The board's PHY ID EEPROM is found at bring-up and written without any
// handle set by hand.
class SivoIdEepromDiscovery : public SivoBroughtUp {
protected:
    std::string ExtraAdapterKeys() const override { return "phy_id_eeprom = yes\n"; }
};

TEST_F(SivoIdEepromDiscovery, BringUpFindsTheIdEepromAndAWriteReadsBack)
{
    EXPECT_TRUE(KepIsPhyIdNvmSupported(handle_));
    EXPECT_EQ(1, hw_->phy_id_found);
    EXPECT_EQ(1, hw_->phy_id_alt_context);
    EXPECT_EQ(4096u, hw_->phy_id_size);
    EXPECT_EQ(0x0041, hw_->phy_id_handle);
    // The ID EEPROM is no PHY node.
    EXPECT_EQ(0, hw_->phy_node_part_number);
    const std::vector<uint8_t> image = {0x43, 0x10, 0x5A, 0xA5};
    ASSERT_EQ(KEP_SUCCESS,
              KepWritePhyIdNvmImage(handle_, const_cast<uint8_t *>(image.data()), 4, nullptr));
    std::vector<uint8_t> back(4);
    ASSERT_EQ(KEP_SUCCESS, KepReadPhyIdNvmImage(handle_, back.data(), 4, nullptr));
    EXPECT_EQ(image, back);
    // Every access switched the PHY debug mode on and off again.
    EXPECT_LE(2u, SimFwCommandCount(SivoSimDevice(), kOpcodePhyControl));
}

TEST_F(SivoBroughtUp, WithoutAnIdEepromBothSearchesFailAndNothingIsSupported)
{
    EXPECT_FALSE(KepIsPhyIdNvmSupported(handle_));
    EXPECT_EQ(0, hw_->phy_id_found);
    EXPECT_EQ(0, hw_->phy_id_supported);
}

// A PHY with its own flash (its version is not verified after programming)
// and the QEB PHY (verified).
class SivoTopologyNvm : public SivoWithPhy, public ::testing::WithParamInterface<const char *> {
protected:
    std::string PhyKind() const override { return GetParam(); }
};

TEST_P(SivoTopologyNvm, ProgrammedNvmReadsBackAsTheFirmwaresImage)
{
    // The image the factory NVM carries for the PHY node; its version at bytes 4-11.
    const std::vector<uint8_t> image = SimFw100BuildPhyModule(hw_->phy_node_part_number, kSimFw100FactoryPhyVersion);
    uint8_t version[kSivoPhyFwVersionSize] = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetPhyFwVersion(handle_, version, kSivoPhyFwVersionSize));
    EXPECT_EQ(std::vector<uint8_t>(8, 0), std::vector<uint8_t>(version, version + 8)) << "erased PHY";

    const uint64_t start = SimClockNow();
    ASSERT_EQ(KEP_SUCCESS, KepProgramTopologyDeviceNvm(handle_));
    EXPECT_EQ(1u, SimFwCommandCount(SivoSimDevice(), SIVO_AQC_OPC_PROG_TOPO_DEV_NVM));
    // The probe and the PHY reset waited at least the reset's 500 ms.
    EXPECT_LE(500ull * 1000000ull, SimClockNow() - start);
    // The PHY's version is read back only where it is verified.
    ASSERT_EQ(KEP_SUCCESS, KepGetPhyFwVersion(handle_, version, kSivoPhyFwVersionSize));
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 4, image.begin() + 12), std::vector<uint8_t>(version, version + 8));

    // 8-byte blocks and a shorter rest, from the start of the device's NVM.
    std::vector<uint8_t> back(37, 0);
    ASSERT_EQ(KEP_SUCCESS, KepReadTopologyDeviceNvm(handle_, back.data(), static_cast<uint32_t>(back.size()), nullptr));
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 37), back);
    // Bytes anywhere in the image, 1 to 8 at a time.
    uint8_t bytes[8] = {};
    ASSERT_EQ(KEP_SUCCESS, KepReadDataFromTopologyDevice(handle_, bytes, 5, 0x123));
    EXPECT_EQ(0, std::memcmp(bytes, &image[0x123], 5));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepReadDataFromTopologyDevice(handle_, bytes, 9, 0));
    // What the PHY holds is the image itself.
    std::vector<uint8_t> held(image.size());
    ASSERT_TRUE(SimPhyReadNvm(Phy(), 0, held.data(), static_cast<uint32_t>(held.size())));
    EXPECT_EQ(image, held);
}

INSTANTIATE_TEST_SUITE_P(Phys, SivoTopologyNvm,
                         ::testing::Values("nvr", "qeb"));

TEST_F(SivoBroughtUp, ProgrammingWithoutAProgrammablePhyIsRefusedBeforeAnyCommand)
{
    EXPECT_EQ(KEP_STATUS_NOT_SUPPORTED_IN_MODE, KepProgramTopologyDeviceNvm(handle_));
    EXPECT_EQ(0u, SimFwCommandCount(SivoSimDevice(), SIVO_AQC_OPC_PROG_TOPO_DEV_NVM));
    uint8_t version[8] = {};
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepGetPhyFwVersion(handle_, version, 4));
}

TEST_F(SivoWithPhy, ImageEntriesOfTheNvmBankGiveVersionsOnlyForProgramming)
{
    struct Row {
        uint8_t part;
        uint32_t selection;
        KEP_STATUS status;
    };
    const Row rows[] = {
        {0, 1, KEP_SUCCESS},                                  // the recorded PHY node's part number
        {kSivoPartTamsker, 1, KEP_SUCCESS},
        {kSivoPartTamsker, 0, KEP_STATUS_LINK_TOPOLOGY_UNKNOWN}, // loading selection found, still refused
        {kSivoPartQeb, 1, KEP_STATUS_LINK_TOPOLOGY_UNKNOWN},     // no entry for that part number
    };
    const std::vector<uint8_t> image = SimFw100BuildPhyModule(kSivoPartTamsker, kSimFw100FactoryPhyVersion);
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "part " << int(row.part) << " selection " << row.selection);
        uint8_t version[8] = {};
        EXPECT_EQ(row.status, KepGetPhyFwVersionFromNvmBank(handle_, version, 8, row.part, row.selection));
        if (row.status == KEP_SUCCESS) {
            EXPECT_EQ(std::vector<uint8_t>(image.begin() + 4, image.begin() + 12),
                      std::vector<uint8_t>(version, version + 8));
        }
    }
    uint8_t versioning = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetPhyFwVersioning(handle_, kSivoPartQeb, &versioning));
    EXPECT_EQ(kSivoPhyVersioningNoEntry, versioning);
    ASSERT_EQ(KEP_SUCCESS, KepGetPhyFwVersioning(handle_, 0, &versioning));
    EXPECT_EQ(0, versioning);
    bool programmable = false;
    ASSERT_EQ(KEP_SUCCESS, KepIsPhyProgrammable(handle_, &programmable));
    EXPECT_TRUE(programmable);
    EXPECT_TRUE(KepCanUpdatePhyFirmware(handle_));
}

class SivoQeb : public SivoWithPhy {
protected:
    std::string PhyKind() const override { return "qeb"; }
};

TEST_F(SivoQeb, ResetFlagsPickTheControlBits)
{
    struct Row {
        uint32_t flags;
        KEP_STATUS status;
        uint16_t value;
    };
    const Row rows[] = {
        {4, KEP_SUCCESS, 0x2000},
        {1, KEP_SUCCESS, 0x4000},
        {3, KEP_SUCCESS, 0xC000},
        {15, KEP_SUCCESS, 0xE000},
        {0, KEP_INVALID_PARAMETER, 0},
        {8, KEP_INVALID_PARAMETER, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.flags);
        SimPhyStore(Phy(), 31, 0xF404, 0x1111);
        const uint64_t writes = SimFwCommandCount(SivoSimDevice(), SIVO_AQC_OPC_WRITE_MDIO);
        EXPECT_EQ(row.status, _KepSivoQebResetPhyEx(handle_, row.flags));
        if (row.status == KEP_SUCCESS) {
            EXPECT_EQ(row.value, SimPhyStored(Phy(), 31, 0xF404));
        } else {
            EXPECT_EQ(writes, SimFwCommandCount(SivoSimDevice(), SIVO_AQC_OPC_WRITE_MDIO));
            EXPECT_EQ(0x1111, SimPhyStored(Phy(), 31, 0xF404));
        }
    }
}

TEST_F(SivoQeb, EepromAccessOpensAndClosesAndRestoresTheSavedRegister)
{
    SimPhyStore(Phy(), 31, 0xF418, 0x0040);
    ASSERT_EQ(KEP_SUCCESS, KepAcquirePhyFlashOwnership(handle_));
    EXPECT_EQ(0x0041, SimPhyStored(Phy(), 31, 0xF418));
    EXPECT_EQ(0x2000, SimPhyStored(Phy(), 31, 0xF404));
    ASSERT_EQ(KEP_SUCCESS, KepReleasePhyFlashOwnership(handle_));
    EXPECT_EQ(0x0040, SimPhyStored(Phy(), 31, 0xF418));
    EXPECT_EQ(0, SimPhyStored(Phy(), 31, 0xF404));
    // A second release finds nothing to give back.
    EXPECT_EQ(KEP_SUCCESS, KepReleasePhyFlashOwnership(handle_));
}

TEST_F(SivoQeb, FirmwareRegisterVersionAsRecordAndText)
{
    SimPhyStore(Phy(), 31, 0, 0x1A2B);
    uint32_t record[kSivoPhyVersionWords] = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetPhyFirmwareVersionEx(handle_, kSivoQebVersionKindRegister, record));
    EXPECT_EQ(0x1A2Bu | kSivoPhyVersionValid, record[0]);
    for (uint32_t word = 1; word < kSivoPhyVersionWords; word++) {
        EXPECT_EQ(0u, record[word] & kSivoPhyVersionValid) << word;
    }
    char text[32] = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetPhyFirmwareVersionExString(handle_, kSivoQebVersionKindRegister, text, sizeof text));
    EXPECT_STREQ("1A2B", text);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepGetPhyFirmwareVersionEx(handle_, 4, record));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoQebGetFirmwareVersionExString(handle_, 3, nullptr, 8));
}

TEST_F(SivoBroughtUp, MacAddressOverTheAdminQueueReadsWhatWasWritten)
{
    uint8_t mac[6] = {};
    ASSERT_EQ(KEP_SUCCESS, KepReadAdapterMacAddress(handle_, mac));
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0xA0, 0xC9, 0x3B, 0x00, 0x00}), std::vector<uint8_t>(mac, mac + 6));

    // The firmware takes the address as b1 b0 b5 b4 b3 b2 and answers it in order.
    uint8_t fresh[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    ASSERT_EQ(KEP_SUCCESS, KepSetMacAddress(handle_, 0, fresh));
    EXPECT_EQ(1u, SimFwCommandCount(SivoSimDevice(), kOpcodeMacWrite));
    ASSERT_EQ(KEP_SUCCESS, KepReadAdapterMacAddress(handle_, mac));
    EXPECT_EQ(std::vector<uint8_t>(fresh, fresh + 6), std::vector<uint8_t>(mac, mac + 6));

    // A group address is refused and changes nothing.
    uint8_t group[6] = {0x01, 0x00, 0x5E, 0x00, 0x00, 0x01};
    EXPECT_EQ(KEP_STATUS_HARDWARE_FAILURE, KepSetMacAddress(handle_, 0, group));
    ASSERT_EQ(KEP_SUCCESS, KepReadAdapterMacAddress(handle_, mac));
    EXPECT_EQ(std::vector<uint8_t>(fresh, fresh + 6), std::vector<uint8_t>(mac, mac + 6));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoReadAdapterMacAddressAq(handle_, nullptr));
}

} // namespace
