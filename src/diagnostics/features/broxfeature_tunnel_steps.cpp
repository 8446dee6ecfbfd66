// The steps the tunnel tests share: the VXLAN port added and removed
// around a test, and a receive queue given back at the end.
#include "broxdiag_engine.h"
#include "broxfeatures.h"
#include "devicegen_i.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepstatus.h"

namespace {
constexpr uint8_t kVxlanTunnelKind = 0;

// An operation the family does not have counts as done.
bool Done(KEP_STATUS Status) { return Status == KEP_SUCCESS || Status == KEP_STATUS_NOT_IMPLEMENTED; }
} // namespace

KEP_STATUS _BroxAddVxlanTunnel(BROX_ADAPTER_NODE *Node, uint8_t *TunnelIndex)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    if (!Done(KepAddUdpTunnel(handle, BROX_VXLAN_TEST_PORT, kVxlanTunnelKind, TunnelIndex))) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, " KepAddUdpTunnel: Failed to configure UDP tunnel");
        return BROX_STATUS_HW_CONFIGURATION_FAILURE;
    }
    if (!Done(_KepConfigureVxlanUdpPortHandle(handle, BROX_VXLAN_TEST_PORT))) {
        KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE,
                      " _KepConfigureVxlanUdpPortHandle: Failed to configure UDP port for VXLAN");
        return BROX_STATUS_HW_CONFIGURATION_FAILURE;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _BroxRemoveVxlanTunnel(BROX_ADAPTER_NODE *Node, uint8_t TunnelIndex)
{
    return Done(KepDelUdpTunnel(Node->AdapterHandle, TunnelIndex)) ? KEP_SUCCESS
                                                                    : BROX_STATUS_HW_CONFIGURATION_FAILURE;
}

void _BroxReleaseReceiveQueue(BROX_ADAPTER_NODE *Node, uint32_t Queue)
{
    (void)KepFreeReceiveResourcesPerQueue(Node->AdapterHandle, Queue);
    (void)KepDisableReceiveQueue(Node->AdapterHandle, Queue);
}
