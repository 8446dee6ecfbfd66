// The VLAN loopback over the enabled VLAN identifiers only: filtering on,
// the tag stripped on receive, ten packets of the VLAN packet type through
// the library's loopback test.
#include "broxdiag_engine.h"
#include "broxentries.h"
#include "broxeng_feature.h"
#include "devicegen_i.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kLegacyDescriptors = 0;
constexpr uint64_t kVlanFormat = 0xFF030001u;  // packet type 3, random data
constexpr uint64_t kEnabledIdPackets = 10;
} // namespace

KEP_STATUS _BroxGenericTestVlanEnabledIds(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                          KEP_LINK_SETTINGS * /*Unused*/, int32_t *StopFlag)
{
    if (Node == nullptr || Parameters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (Parameters->DontResetAdapter == 0) {
        (void)KepResetAdapter(handle);
        Parameters->DontResetAdapter = 1;
    }
    (void)KepSetupVlanFiltering(handle, true);
    (void)KepSetTxDescriptorType(handle, kLegacyDescriptors);
    (void)KepSetRxDescriptorType(handle, kLegacyDescriptors);
    Parameters->PacketsToSend = kEnabledIdPackets;
    Parameters->PacketFormat = kVlanFormat;
    Parameters->VlanStrippingEnabled = 1;
    Parameters->VlanFilteringEnabled = 0;
    KepDebugPrint(BROX_DEBUG_ENGINE, "Running VLAN test with enabled VIDs\n");
    const KEP_STATUS result = BroxTestLoopback(Node, nullptr, 0, nullptr, StopFlag, *Parameters);
    KepDebugPrint(BROX_DEBUG_ENGINE, "VLAN Loopback function testing enabled VIDs returned %08x\n", result);
    (void)KepSetupVlanFiltering(handle, false);
    return result;
}
