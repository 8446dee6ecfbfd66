// The 10-gigabit diagnostics' device-ID roles and the facts of an opened
// node they decide by.
#include "tesk_d_facts.h"

#include "broxfamilyhooks.h"

#include "kepfunctiontable.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "tesk_i.h"

namespace {

// clang-format off
constexpr BROX_DEVICE_ID_BITS kRoles[] = {
    {0x1558, TESK_DIAG_QUAD_BASE_T},
    {0x10F8, TESK_DIAG_NO_TIME_SYNC},
    {0x1514, TESK_DIAG_NO_TIME_SYNC},
    {0x1560, TESK_DIAG_EXTRA_PHY_LOOPBACK},
    {0x15D1, TESK_DIAG_EXTRA_PHY_LOOPBACK},
    {0x15AC, TESK_DIAG_VARIANT},
    {0x15AD, TESK_DIAG_VARIANT},
    {0x10C8, TESK_DIAG_ONBOARD_FAN},
    {0x151C, TESK_DIAG_PHY_OVERTEMP},
};
// clang-format on

constexpr uint32_t kFifo = TESK_DIAG_GEN_FIFO_TEST;
constexpr uint32_t kNfs = TESK_DIAG_GEN_NFS_TEST;
constexpr uint32_t kOffloads = TESK_DIAG_GEN_OFFLOAD_TESTS;
constexpr uint32_t kTuple = TESK_DIAG_GEN_TUPLE_TEST;
constexpr uint32_t kBcnTag = TESK_DIAG_GEN_BCN_TAG_TEST;
constexpr uint32_t kIpsec = TESK_DIAG_GEN_IPSEC_TESTS;
constexpr uint32_t kMacLoopback = TESK_DIAG_GEN_PREFERS_MAC_LOOPBACK;
constexpr uint32_t kExternal = TESK_DIAG_GEN_EXTERNAL_LOOPBACK;

// clang-format off
constexpr TESK_DIAG_GENERATION kGenerations[] = {
    {KEP_MAC_TYPE_10G_J21, kNfs, TESK_DIAG_NVM_EARLY},
    {KEP_MAC_TYPE_10G_J23, kFifo | kNfs | kOffloads | kTuple | kBcnTag | kIpsec | TESK_DIAG_GEN_LIST_ENDS_AFTER_OFFLOADS,
     TESK_DIAG_NVM_EARLY},
    {KEP_MAC_TYPE_10G_J46, kFifo | kNfs | kOffloads | kTuple | kBcnTag | kIpsec | kMacLoopback | kExternal,
     TESK_DIAG_NVM_SHADOW_RAM},
    {KEP_MAC_TYPE_10G_J47, kFifo | kOffloads | kBcnTag | kIpsec | kMacLoopback | kExternal, TESK_DIAG_NVM_LATER},
    {KEP_MAC_TYPE_10G_J47EM_X, kFifo | kOffloads | kBcnTag | kMacLoopback | TESK_DIAG_GEN_AUTOLOAD_TEST,
     TESK_DIAG_NVM_LATER},
    {KEP_MAC_TYPE_10G_J47EM_A, kFifo | kOffloads | kMacLoopback | TESK_DIAG_GEN_PHY4_WITHOUT_LATER_PHY_TESTS,
     TESK_DIAG_NVM_LATER},
    {KEP_MAC_TYPE_10G_J63, kFifo | kOffloads | kMacLoopback, TESK_DIAG_NVM_LATER},
};
// clang-format on

constexpr TESK_DIAG_GENERATION kUnknownGeneration = {0, 0, TESK_DIAG_NVM_EARLY};

}  // namespace

const TESK_DIAG_GENERATION *_BroxTeskGetGeneration(uint64_t MacType)
{
    for (const TESK_DIAG_GENERATION &row : kGenerations) {
        if (row.MacType == MacType) {
            return &row;
        }
    }
    return &kUnknownGeneration;
}

uint32_t _BroxTeskDeviceRoles(uint16_t DeviceId) { return _BroxDeviceIdBits(kRoles, DeviceId); }

TESK_DIAG_FACTS _BroxTeskGetFacts(BROX_ADAPTER_NODE *Node)
{
    TESK_DIAG_FACTS facts = {};
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    facts.MacType = KepGetMacType(handle);
    facts.Generation = _BroxTeskGetGeneration(facts.MacType);
    facts.MediaType = KepGetMediaType(handle);
    (void)KepGetSupportedPhysicalLayer(handle, &facts.PhysicalLayers);
    facts.NodeDeviceId = Node->PciDevice.DeviceId;
    const tesk_hw *hw = _KepTeskGetHw(handle);
    if (hw != nullptr) {
        facts.PhyType = hw->phy.type;
        facts.DeviceId = hw->device_id;
        facts.Variant = (_BroxTeskDeviceRoles(hw->device_id) & TESK_DIAG_VARIANT) != 0;
    }
    return facts;
}
