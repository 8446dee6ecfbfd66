// The 1-gigabit supported-test list: what the open flags ask for and what
// the MAC id, the medium, the link mode and the PHY offer, in the order
// the list gives them.
#include <initializer_list>

#include "broxfamilyhooks.h"
#include "fumo_hw.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "olvi_d.h"
#include "olvi_d_facts.h"
#include "olvi_d_hwtests.h"
#include "olvi_eeprom.h"
#include "olvi_i.h"
#include "olvi_link.h"

namespace {

// The flash mode in which the EEPROM test is not offered.
constexpr uint32_t kFlashModeWithoutEepromTest = 2;
// The device that also lists external loopback and TDR off copper.
constexpr uint16_t kExternalLoopbackDevice = 0x1D23;
// The EEPROM word whose bits 2-3 enable the manageability (XRQ) test on
// the device that offers it (_BroxOlviIsXrqNvmCheckDevice).
constexpr uint32_t kXrqEepromWord = 0x10;
constexpr uint16_t kXrqEepromBits = 0x000C;
// The shared-code MAC type that also has the Qorvix test.
constexpr uint32_t kQorvixSharedMacType = 21;
// The PHY type with the power-down and link-disconnect tests.
constexpr uint32_t kPowerDownPhyType = 8;

// Offload sets the adapter confirms and the test each admits.
struct OffloadTest {
    uint32_t Offloads;
    uint32_t TestId;
};
constexpr OffloadTest kOffloadTests[] = {
    {0x4000u, BROX_TEST_QUELLBIND},   {0x8000u, BROX_TEST_IPSEC},         {0xA000u, BROX_TEST_IPSEC_TSO},
    {0x10000u, BROX_TEST_TIME_SYNC},  {0x1000000u, BROX_TEST_RSS_OFFLOAD}, {0x40000u, BROX_TEST_TUPLE_OFFLOAD},
};

struct Open {
    bool F29, F30, F31;
};

bool Has(const OLVI_DIAG_MAC_FACTS *Mac, uint32_t Fact) { return (Mac->Facts & Fact) != 0; }

void AddAll(BroxSupportedTestList &List, std::initializer_list<uint32_t> Ids)
{
    for (uint32_t id : Ids) {
        List.Add(id);
    }
}

// The loopback tests of an opening with the test resources.
void AddLoopbackTests(BROX_ADAPTER_NODE *Node, const OLVI_DIAG_MAC_FACTS *Mac, BroxSupportedTestList &List)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const bool copper = KepGetMediaType(handle) == KEP_MEDIA_COPPER;
    const uint32_t linkMode = KepGetLinkMode(handle);
    const bool externalDevice = Node->PciDevice.DeviceId == kExternalLoopbackDevice;
    AddAll(List, {BROX_TEST_NETWORK, BROX_TEST_LINK, BROX_TEST_LOOPBACK, BROX_TEST_EXTENDED_LOOPBACK,
                  BROX_TEST_RX_FILTERS});
    bool external = copper || externalDevice;
    switch (Mac->PhyRule) {
    case OLVI_DIAG_PHY_RULE_COPPER_ONLY:
        List.AddIf(copper, BROX_TEST_PHY_LOOPBACK);
        break;
    case OLVI_DIAG_PHY_RULE_CLIENT:
        List.Add(BROX_TEST_PHY_LOOPBACK);
        external = (copper && Mac->MacId > KEP_MAC_TYPE_1G_6) || externalDevice;
        break;
    case OLVI_DIAG_PHY_RULE_SERVER:
        List.AddIf(linkMode == OLVI_LINK_MODE_COPPER || linkMode == OLVI_LINK_MODE_SERDES ||
                       (linkMode == OLVI_LINK_MODE_SGMII && (_KepOlviIsSfpModulePlugged(handle) || copper)),
                   BROX_TEST_PHY_LOOPBACK);
        break;
    }
    if (external && (!Has(Mac, OLVI_DIAG_EXTERNAL_NEEDS_SGMII) || linkMode == OLVI_LINK_MODE_SGMII)) {
        List.Add(BROX_TEST_EXTERNAL_LOOPBACK);
        List.Add(BROX_TEST_TDR);
    }
    List.AddIf(!Has(Mac, OLVI_DIAG_NO_MAC_LOOPBACK) && (copper || !Has(Mac, OLVI_DIAG_MAC_LOOPBACK_ON_COPPER)),
               BROX_TEST_MAC_LOOPBACK);
}

bool XrqOffered(BROX_ADAPTER_NODE *Node)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepOlviAdapter(Node->AdapterHandle);
    uint16_t word = 0;
    return _BroxOlviIsXrqNvmCheckDevice(adapter->DeviceId) && _KepOlviIsFlashNvmDevice(Node->AdapterHandle) &&
           KepReadEeprom16(Node->AdapterHandle, kXrqEepromWord, &word) == KEP_SUCCESS &&
           (word & kXrqEepromBits) == kXrqEepromBits;
}

// The feature tests of an opening with the test resources.
void AddFeatureTests(BROX_ADAPTER_NODE *Node, const OLVI_DIAG_MAC_FACTS *Mac, BroxSupportedTestList &List)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviAdapter(handle));
    const uint32_t sharedMacType = interface != nullptr ? interface->Hw.mac.type : 0;
    const uint32_t phyType = interface != nullptr ? interface->Hw.phy.type : 0;
    if (Has(Mac, OLVI_DIAG_QORVIX) || sharedMacType == kQorvixSharedMacType) {
        List.Add(BROX_TEST_QORVIX);
        if (Has(Mac, OLVI_DIAG_BCN)) {
            List.Add(BROX_TEST_BCN_CM_TAG_OFFLOAD);
            List.Add(BROX_TEST_BCN_RX_FILTER);
        }
    }
    if (phyType == kPowerDownPhyType) {
        List.Add(BROX_TEST_PHY_POWER_DOWN);
        List.Add(BROX_TEST_PHY_LINK_DISCONNECT);
    }
    for (const OffloadTest &row : kOffloadTests) {
        List.AddIf(KepIsOffloadSupported(handle, row.Offloads), row.TestId);
    }
    if (Has(Mac, OLVI_DIAG_SCTP_WAKE)) {
        AddAll(List, {BROX_TEST_SCTP_CRC_OFFLOAD, BROX_TEST_SCTP_RX_CRC_OFFLOAD, BROX_TEST_WAKE_UP_FILTERS});
    }
}

void AddQavTests(BroxSupportedTestList &List)
{
    AddAll(List, {BROX_TEST_DMAC, BROX_TEST_QAV_BANDWIDTH_1Q, BROX_TEST_QAV_BANDWIDTH_2Q,
                  BROX_TEST_QAV_FETCH_CONST_TIME, BROX_TEST_QAV_PRIORITY});
}

}  // namespace

KEP_STATUS _BroxOlviGetSupportedTests(BROX_ADAPTER_NODE *Node, uint32_t *Count, uint32_t *Ids)
{
    if (Node == nullptr || Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    BroxSupportedTestList list(Count, Ids);
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const Open open = {(Node->InitFlags & BROX_INIT_EEPROM_TESTS) != 0, (Node->InitFlags & BROX_INIT_NVM_TESTS) != 0,
                       (Node->InitFlags & BROX_INIT_TEST_RESOURCES) != 0};
    const OLVI_DIAG_MAC_FACTS *mac = _BroxOlviGetMacFacts(KepGetMacType(handle));
    list.Add(BROX_TEST_REGISTER);
    list.AddIf(!Has(mac, OLVI_DIAG_NO_EEPROM_TEST) && KepGetFlashMode(handle) != kFlashModeWithoutEepromTest &&
                   open.F29,
               BROX_TEST_EEPROM);
    // This family lists the FLASH test where the description holds no window address.
    list.AddIf(_BroxGetFlashWindow(Node) == BROX_FLASH_WINDOW_NONE && open.F30, BROX_TEST_FLASH);
    if (KepIsPhyResetBlocked(handle)) {
        return list.Finish();
    }
    list.AddIf(open.F31 && !Has(mac, OLVI_DIAG_NO_FIFO_TEST), BROX_TEST_FIFO);
    list.Add(BROX_TEST_INTERRUPT);
    if (open.F31) {
        AddLoopbackTests(Node, mac, list);
    }
    list.AddIf(XrqOffered(Node), BROX_TEST_XRQ);
    list.AddIf(Has(mac, OLVI_DIAG_MSIX), BROX_TEST_MSIX_INTERRUPTS);
    if (open.F31 && Has(mac, OLVI_DIAG_OFFLOADS)) {
        AddAll(list, {BROX_TEST_TSO, BROX_TEST_VLAN, BROX_TEST_TX_CHECKSUM_OFFLOAD, BROX_TEST_RX_CHECKSUM_OFFLOAD});
    }
    if (open.F31) {
        AddFeatureTests(Node, mac, list);
    }
    const bool copperLink = KepGetLinkMode(handle) == OLVI_LINK_MODE_COPPER;
    if (Has(mac, OLVI_DIAG_HW_ALARMS)) {
        list.Add(BROX_TEST_HW_ALARMS);
        list.AddIf(open.F31 && copperLink, BROX_TEST_EEE);
        return list.Finish();
    }
    list.AddIf(Has(mac, OLVI_DIAG_EEE) && open.F31 && copperLink, BROX_TEST_EEE);
    if (Has(mac, OLVI_DIAG_SHADOW_RAM)) {
        list.AddIf(open.F29, BROX_TEST_SHADOW_RAM);
        list.AddIf(open.F30, BROX_TEST_NVM_SECURITY);
    }
    if (Has(mac, OLVI_DIAG_QAV) && open.F31) {
        AddQavTests(list);
    }
    return list.Finish();
}
