// The 40-gigabit supported-test list: what the open flags ask for, what the
// partitioning modes leave and what the device's group offers.
#include <initializer_list>

#include "broxfamilyhooks.h"
#include "dorv_d.h"
#include "dorv_d_facts.h"
#include "kepbringup.h"
#include "kepfunctiontable.h"
#include "kepmactypes.h"

namespace {

// The OEM whose adapters do not run the wake-up filters test.
constexpr uint16_t kWakeUpExcludedSubsystemVendor = 0x103C;

bool InGroup(uint16_t DeviceId, uint32_t Groups) { return (_BroxDorvDeviceGroups(DeviceId) & Groups) != 0; }

// The loopback and offload tests of a port that can be looped back.
void AddLoopbackTests(BROX_ADAPTER_NODE *Node, const DORV_DIAG_FACTS &Facts, BroxSupportedTestList &List)
{
    const bool generation1 = Facts.MacType == KEP_MAC_TYPE_40G_GENERATION_1;
    const bool generation2 = Facts.MacType == KEP_MAC_TYPE_40G_GENERATION_2;
    KEP_DEVICE device = {};
    const bool deviceRead = KepGetDeviceInformation(Node->DeviceLocation, &device) == KEP_SUCCESS;
    List.Add(BROX_TEST_SWITCH_LOOPBACK);
    if (!Facts.NparEnabled) {
        if (generation1) {
            List.Add(BROX_TEST_MAC_LOOPBACK);
            List.Add(BROX_TEST_EXTENDED_LOOPBACK);
        }
        List.AddIf(deviceRead && !InGroup(device.DeviceId, DORV_DIAG_BASE_T_CONTROLLER | DORV_DIAG_GEN2_SFP),
                   BROX_TEST_EXTERNAL_LOOPBACK);
        List.AddIf(InGroup(Facts.DeviceId, DORV_DIAG_BASE_T_QUAD | DORV_DIAG_25G | DORV_DIAG_LATER_BASE_T),
                   BROX_TEST_PHY_LOOPBACK);
        List.AddIf(InGroup(Facts.DeviceId, DORV_DIAG_25G | DORV_DIAG_LATER_BASE_T), BROX_TEST_PCS_PHY_LOOPBACK);
        List.AddIf(InGroup(Facts.DeviceId, DORV_DIAG_25G), BROX_TEST_FIFO);
        List.Add(BROX_TEST_NETWORK);
    }
    List.AddIf(generation1, BROX_TEST_RX_FILTERS);
    List.Add(BROX_TEST_TSO);
    List.Add(BROX_TEST_TX_CHECKSUM_OFFLOAD);
    List.Add(BROX_TEST_RX_CHECKSUM_OFFLOAD);
    List.Add(BROX_TEST_RSS_OFFLOAD);
    List.AddIf(Node->PreferredLoopbackMode != BROX_LOOPBACK_SWITCH && !generation2 && deviceRead &&
                   !InGroup(device.DeviceId, DORV_DIAG_BASE_T_QUAD) &&
                   device.SubsystemVendorId != kWakeUpExcludedSubsystemVendor,
               BROX_TEST_WAKE_UP_FILTERS);
    for (uint32_t id : {BROX_TEST_NVGRE_FILTERING, BROX_TEST_NVGRE_OFFLOAD, BROX_TEST_VXLAN_FILTERING,
                        BROX_TEST_VXLAN_OFFLOAD, BROX_TEST_PORT_VLAN, BROX_TEST_QORVIX, BROX_TEST_VLAN}) {
        List.Add(id);
    }
}

}  // namespace

KEP_STATUS _BroxDorvGetSupportedTests(BROX_ADAPTER_NODE *Node, uint32_t *Count, uint32_t *Ids)
{
    if (Node == nullptr || Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    BroxSupportedTestList list(Count, Ids);
    const uint32_t flags = Node->InitFlags;
    if (KepIsDriverlessMode() && (flags & BROX_INIT_DRIVERLESS_TESTS) == 0) {
        return list.Finish();
    }
    const DORV_DIAG_FACTS facts = _BroxDorvGetFacts(Node);
    const bool testResources = (flags & BROX_INIT_TEST_RESOURCES) != 0;
    const bool nvmTests = (flags & BROX_INIT_NVM_TESTS) != 0;
    const bool eepromTests = (flags & BROX_INIT_EEPROM_TESTS) != 0;
    list.AddIf(eepromTests, BROX_TEST_EEPROM);
    list.Add(BROX_TEST_REGISTER);
    list.AddIf(nvmTests, BROX_TEST_NVM_SECURITY);
    list.AddIf(eepromTests, BROX_TEST_SHADOW_RAM);
    list.AddIf(nvmTests && _BroxGetFlashWindow(Node) == BROX_FLASH_WINDOW_MAPPED, BROX_TEST_FLASH);
    list.AddIf(!facts.NparEnabled && testResources, BROX_TEST_LINK);
    list.Add(BROX_TEST_INTERRUPT);
    const bool loopable = !facts.ParvelMode && !KepIsPhyResetBlocked(Node->AdapterHandle);
    if (loopable && testResources) {
        AddLoopbackTests(Node, facts, list);
    }
    list.AddIf(loopable && !facts.NparEnabled && InGroup(facts.DeviceId, DORV_DIAG_25G), BROX_TEST_HW_ALARMS);
    list.AddIf(facts.MacType == KEP_MAC_TYPE_40G_GENERATION_2 && testResources, BROX_TEST_RDMA);
    return list.Finish();
}
