// The 10-gigabit supported-test list: what the open flags ask for and what
// each MAC generation, PHY and medium offers, in the order the list gives
// them.
#include <initializer_list>

#include "broxfamilyhooks.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepoffload.h"
#include "tesk_d.h"
#include "tesk_d_facts.h"

namespace {

// Physical-layer masks that do not loop back externally on fibre.
constexpr uint64_t kLayerMaskCopperT = 1;
constexpr uint64_t kLayerMaskCopperTx = 2;
// The offload whose support admits the time-sync test.
constexpr uint32_t kTimeSyncOffload = 0x10000u;

struct Flags {
    bool Eeprom, Nvm, TestResources;
};

bool HasRole(uint16_t DeviceId, uint32_t Role) { return (_BroxTeskDeviceRoles(DeviceId) & Role) != 0; }

bool Offers(const TESK_DIAG_FACTS &F, uint32_t Fact) { return (F.Generation->Facts & Fact) != 0; }

void AddAll(BroxSupportedTestList &List, std::initializer_list<uint32_t> Ids)
{
    for (uint32_t id : Ids) {
        List.Add(id);
    }
}

bool ExternalLoopback(const TESK_DIAG_FACTS &F)
{
    const bool fibre = F.MediaType == KEP_MEDIA_FIBER && F.PhysicalLayers != kLayerMaskCopperT &&
                       F.PhysicalLayers != kLayerMaskCopperTx;
    const bool externalPhy = F.PhyType == TESK_DIAG_PHY_FW_COPPER || F.PhyType == TESK_DIAG_PHY_EXTERNAL ||
                             F.PhyType == TESK_DIAG_PHY_EXTERNAL_B;
    return Offers(F, TESK_DIAG_GEN_EXTERNAL_LOOPBACK) || fibre ||
           HasRole(F.NodeDeviceId, TESK_DIAG_QUAD_BASE_T) || externalPhy;
}

// The loopback, link and first offload tests of an opening with the test resources.
void AddBasicTests(const TESK_DIAG_FACTS &F, BroxSupportedTestList &List)
{
    List.Add(BROX_TEST_NETWORK);
    List.Add(BROX_TEST_MAC_LOOPBACK);
    List.AddIf(ExternalLoopback(F), BROX_TEST_EXTERNAL_LOOPBACK);
    List.AddIf(F.MediaType == KEP_MEDIA_COPPER && !F.Variant && F.PhyType != TESK_DIAG_PHY_EXTERNAL,
               BROX_TEST_PHY_LOOPBACK);
    List.AddIf(Offers(F, TESK_DIAG_GEN_FIFO_TEST), BROX_TEST_FIFO);
    AddAll(List, {BROX_TEST_LINK, BROX_TEST_LOOPBACK, BROX_TEST_EXTENDED_LOOPBACK, BROX_TEST_TSO,
                  BROX_TEST_TX_CHECKSUM_OFFLOAD, BROX_TEST_RX_CHECKSUM_OFFLOAD, BROX_TEST_VLAN, BROX_TEST_QORVIX});
    List.AddIf(Offers(F, TESK_DIAG_GEN_NFS_TEST), BROX_TEST_NFS);
    AddAll(List, {BROX_TEST_DCE, BROX_TEST_RX_QUEUES, BROX_TEST_RX_FILTERS});
}

// The offload tests of the second generation and later.
void AddOffloadTests(const TESK_DIAG_FACTS &F, BroxSupportedTestList &List)
{
    List.AddIf(Offers(F, TESK_DIAG_GEN_TUPLE_TEST), BROX_TEST_TUPLE_OFFLOAD);
    List.Add(BROX_TEST_SCTP_CRC_OFFLOAD);
    List.AddIf(Offers(F, TESK_DIAG_GEN_BCN_TAG_TEST), BROX_TEST_BCN_CM_TAG_OFFLOAD);
    AddAll(List, {BROX_TEST_BCN_RX_FILTER, BROX_TEST_RSC_OFFLOAD, BROX_TEST_FCOE_FEATURES});
    if (Offers(F, TESK_DIAG_GEN_IPSEC_TESTS)) {
        AddAll(List, {BROX_TEST_IPSEC, BROX_TEST_IPSEC_TSO, BROX_TEST_QUELLBIND});
    }
    AddAll(List, {BROX_TEST_RSS_OFFLOAD, BROX_TEST_SCTP_RX_CRC_OFFLOAD, BROX_TEST_GORLANCE_OFFLOAD,
                  BROX_TEST_WAKE_UP_FILTERS});
}

// The NVM tests and, with the test resources, the tests of the fourth
// generation and later; false when the list ends here.
bool AddLaterTests(const TESK_DIAG_FACTS &F, const Flags &Open, BroxSupportedTestList &List)
{
    List.AddIf(Open.Eeprom, BROX_TEST_SHADOW_RAM);
    switch (F.Generation->NvmStage) {
    case TESK_DIAG_NVM_EARLY:
        return true;
    case TESK_DIAG_NVM_SHADOW_RAM:
        return Open.TestResources;
    case TESK_DIAG_NVM_LATER:
        break;
    }
    List.AddIf(Open.Nvm, BROX_TEST_NVM_SECURITY);
    if (!Open.TestResources) {
        return false;
    }
    AddAll(List, {BROX_TEST_DMAC, BROX_TEST_NVGRE_FILTERING, BROX_TEST_NVGRE_OFFLOAD, BROX_TEST_VXLAN_FILTERING,
                  BROX_TEST_VXLAN_OFFLOAD});
    if (!(F.PhyType == TESK_DIAG_PHY_J47EM_X && Offers(F, TESK_DIAG_GEN_PHY4_WITHOUT_LATER_PHY_TESTS))) {
        List.AddIf(F.PhyType == TESK_DIAG_PHY_J47EM_X || F.PhyType == TESK_DIAG_PHY_J47EM_A, BROX_TEST_PHY_LOOPBACK);
        List.AddIf(Offers(F, TESK_DIAG_GEN_AUTOLOAD_TEST), BROX_TEST_NVM_AUTOLOAD);
    }
    return true;
}

void AddClosingTests(BROX_ADAPTER_NODE *Node, const TESK_DIAG_FACTS &F, BroxSupportedTestList &List)
{
    List.AddIf(KepIsOffloadSupported(Node->AdapterHandle, kTimeSyncOffload) &&
                   !HasRole(F.NodeDeviceId, TESK_DIAG_NO_TIME_SYNC),
               BROX_TEST_TIME_SYNC);
    List.AddIf(HasRole(F.NodeDeviceId, TESK_DIAG_EXTRA_PHY_LOOPBACK), BROX_TEST_PHY_LOOPBACK);
}

}  // namespace

KEP_STATUS _BroxTeskGetSupportedTests(BROX_ADAPTER_NODE *Node, uint32_t *Count, uint32_t *Ids)
{
    if (Node == nullptr || Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    BroxSupportedTestList list(Count, Ids);
    const Flags open = {(Node->InitFlags & BROX_INIT_EEPROM_TESTS) != 0, (Node->InitFlags & BROX_INIT_NVM_TESTS) != 0,
                        (Node->InitFlags & BROX_INIT_TEST_RESOURCES) != 0};
    if (KepIsPhyResetBlocked(Node->AdapterHandle)) {
        list.AddIf(open.Eeprom, BROX_TEST_EEPROM);
        list.Add(BROX_TEST_REGISTER);
        return list.Finish();
    }
    const TESK_DIAG_FACTS facts = _BroxTeskGetFacts(Node);
    list.AddIf(open.Nvm && _BroxGetFlashWindow(Node) == BROX_FLASH_WINDOW_MAPPED, BROX_TEST_FLASH);
    list.AddIf(open.Eeprom, BROX_TEST_EEPROM);
    list.Add(BROX_TEST_REGISTER);
    list.Add(BROX_TEST_INTERRUPT);
    if (open.TestResources) {
        AddBasicTests(facts, list);
    }
    list.Add(BROX_TEST_MSIX_INTERRUPTS);
    if (open.TestResources && Offers(facts, TESK_DIAG_GEN_OFFLOAD_TESTS)) {
        AddOffloadTests(facts, list);
        if (Offers(facts, TESK_DIAG_GEN_LIST_ENDS_AFTER_OFFLOADS)) {
            AddClosingTests(Node, facts, list);
            return list.Finish();
        }
    }
    if (!open.TestResources && facts.Generation->NvmStage == TESK_DIAG_NVM_EARLY) {
        return list.Finish();
    }
    if (AddLaterTests(facts, open, list)) {
        AddClosingTests(Node, facts, list);
    }
    return list.Finish();
}
